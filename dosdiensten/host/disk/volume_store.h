#pragma once

// The block store of a volume drive on Linux: a disk image (a regular file) or a block device,
// open for the run and locked against a second writer.

#include <stdint.h>

#include "dosdiensten/fat/block_store.h"

namespace host {

class DeviceStore final : public fat::BlockStore {
public:
    // Opens the file or device for reading and writing (for reading alone where writing is not
    // allowed: every write then fails as write-protected) and locks it: an exclusive OFD lock on a
    // file (a shared one when only read), O_EXCL on a block device, which the kernel refuses while
    // it is mounted or open so elsewhere. 0, or the errno of the failure; EAGAIN when another
    // holds the lock.
    int Open(const char* path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    bool ReadOnly() const { return readOnly_; }
    // The descriptor, for a flush from a signal handler (fdatasync is async-signal-safe).
    int Descriptor() const { return fd_; }

    uint32_t SectorCount() const override { return sectors_; }
    uint16_t Read(uint32_t sector, uint8_t (&data)[fat::kSectorBytes]) override;
    uint16_t Write(uint32_t sector, const uint8_t (&data)[fat::kSectorBytes]) override;
    uint16_t Flush() override;

private:
    int fd_ = -1;
    bool readOnly_ = false;
    uint32_t sectors_ = 0;
};

} // namespace host
