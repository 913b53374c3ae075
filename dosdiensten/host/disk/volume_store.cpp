// A disk image or a block device as a volume drive's block store.
#include "dosdiensten/host/disk/volume_store.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/system/descriptors.h"

namespace host {

// The descriptor and sector count are stored only in the last steps and an earlier store is closed
// first, so after any failure the store reads as not open.
int DeviceStore::Open(const char* path) {
    Close();
    struct stat status;
    if (stat(path, &status) != 0)
        return errno;
    bool device = S_ISBLK(status.st_mode);
    if (!device && !S_ISREG(status.st_mode))
        return ENODEV;
    int flags = O_CLOEXEC | (device ? O_EXCL : 0);
    readOnly_ = false;
    int fd = open(path, O_RDWR | flags);
    // Only a refusal of write access leads to a second try for reading alone. Any other error goes
    // straight to the check below, which reports the errno of the last open tried.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = open(path, O_RDONLY | flags);
        readOnly_ = true;
    }
    if (fd < 0)
        return errno == EBUSY ? EAGAIN : errno; // a device mounted or opened exclusively elsewhere
    fd = AboveStandardHandles(fd);
    if (fd < 0)
        return errno;
    uint64_t bytes = 0;
    if (device) {
        if (ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
            int error = errno;
            close(fd);
            return error;
        }
    } else {
        // The zeroed start and length make the lock cover the whole file, however far it grows,
        // and an OFD lock needs l_pid to be 0. A write lock needs a descriptor open for writing,
        // hence the shared lock on a read-only image.
        struct flock lock = {};
        lock.l_type = readOnly_ ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            int error = errno == EACCES ? EAGAIN : errno;
            close(fd);
            return error;
        }
        // The size comes from the open, locked descriptor and not from the stat above, since the
        // path could have changed in between.
        struct stat opened;
        if (fstat(fd, &opened) != 0) {
            int error = errno;
            close(fd);
            return error;
        }
        bytes = static_cast<uint64_t>(opened.st_size);
    }
    // A partial sector at the end is not counted: an image of 10 sectors and 100 bytes has 10. The
    // cap keeps a larger device from wrapping round to a small 32-bit count.
    uint64_t sectors = bytes / fat::kSectorBytes;
    sectors_ = sectors > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(sectors);
    fd_ = fd;
    return 0;
}

void DeviceStore::Close() {
    if (fd_ >= 0)
        close(fd_); // the lock goes with it
    fd_ = -1;
    sectors_ = 0;
}

uint16_t DeviceStore::Read(uint32_t sector, uint8_t (&data)[fat::kSectorBytes]) {
    if (fd_ < 0)
        return msdos::kDriveNotReady;
    if (sector >= sectors_)
        return msdos::kSectorNotFound;
    // Widened before the multiplication, because the byte offset can exceed 32 bits.
    const off_t at = static_cast<off_t>(sector) * fat::kSectorBytes;
    const size_t moved = MoveAll(fat::kSectorBytes, [&](size_t done) {
        return pread(fd_, data + done, fat::kSectorBytes - done, at + static_cast<off_t>(done));
    });
    if (moved == fat::kSectorBytes)
        return 0;
    return errno == 0 ? msdos::kSectorNotFound : msdos::kReadFault; // 0: the image ends within the sector
}

uint16_t DeviceStore::Write(uint32_t sector, const uint8_t (&data)[fat::kSectorBytes]) {
    if (fd_ < 0)
        return msdos::kDriveNotReady;
    // Tested before the range, so a write past the end of a read-only store reports write
    // protection.
    if (readOnly_)
        return msdos::kWriteProtected;
    if (sector >= sectors_)
        return msdos::kSectorNotFound;
    const off_t at = static_cast<off_t>(sector) * fat::kSectorBytes;
    // After a partial transfer both the buffer and the offset move on by the bytes done; the
    // descriptor's own file position plays no part.
    const size_t moved = MoveAll(fat::kSectorBytes, [&](size_t done) {
        return pwrite(fd_, data + done, fat::kSectorBytes - done, at + static_cast<off_t>(done));
    });
    if (moved == fat::kSectorBytes)
        return 0;
    return errno == EROFS || errno == EPERM ? msdos::kWriteProtected : msdos::kWriteFault;
}

uint16_t DeviceStore::Flush() {
    if (fd_ < 0 || readOnly_)
        return 0;
    // A sync broken off by a signal is started again.
    while (fdatasync(fd_) != 0)
        if (errno != EINTR)
            return errno == EINVAL ? 0 : msdos::kWriteFault; // EINVAL: nothing to sync on this kind of file
    return 0;
}

} // namespace host
