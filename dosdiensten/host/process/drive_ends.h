#pragma once

// What the drives do at the ends of a run that the process layer makes (4Ch, a signal): the volume
// drives hand their functions over as the first of them opens, so that the process layer includes
// nothing of the disk. Until then none is called. Each is safe within a signal handler.

namespace host {

struct DriveEnds {
    void (*close)(); // the end of a run: the volumes' handles closed, their stores flushed
    void (*sync)();  // an end that a signal handler takes: the stores flushed, nothing else
};

namespace drive_ends {

void HandOver(const DriveEnds& ends);

void Close();
void Sync();

} // namespace drive_ends

} // namespace host
