#pragma once

// The block interface a volume reads and writes through: sectors of 512 bytes, numbered from 0.
// Each platform gives its own: a file or a device on Linux, memory elsewhere. A failure is a DOS
// critical error number (kReadFault, kWriteFault, kWriteProtected, kDriveNotReady, ...), 0 for none.

#include <stdint.h>

namespace fat {

constexpr uint32_t kSectorBytes = 512;

class BlockStore {
public:
    virtual uint32_t SectorCount() const = 0;
    virtual uint16_t Read(uint32_t sector, uint8_t (&data)[kSectorBytes]) = 0;
    virtual uint16_t Write(uint32_t sector, const uint8_t (&data)[kSectorBytes]) = 0;
    // Everything written so far on the medium itself.
    virtual uint16_t Flush() = 0;

protected:
    ~BlockStore() = default;
};

} // namespace fat
