// The drives' ends, as they handed them over.
#include "dosdiensten/host/process/drive_ends.h"

namespace host::drive_ends {

namespace {

DriveEnds handed = {nullptr, nullptr};

} // namespace

void HandOver(const DriveEnds& ends) {
    handed = ends;
}

void Close() {
    if (handed.close != nullptr)
        handed.close();
}

void Sync() {
    if (handed.sync != nullptr)
        handed.sync();
}

} // namespace host::drive_ends
