/*
 * Forms paths for the MS-DOS directory calls and turns drive figures into byte counts. Each path
 * is copied into a zero-ended buffer first; failures go to IoError, while the drive queries answer
 * -1 instead.
 */
#include "dosdiensten/files_directories.h"

#include "dosdiensten/console_errors.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

DosPath FormDosPath(TextView path) {
    DosPath formed;
    uint16_t length = path.length < msdos::kDirectoryPathLength ? path.length : msdos::kDirectoryPathLength;
    for (uint16_t i = 0; i < length; ++i)
        formed.text[i] = static_cast<char>(path[i]);
    formed.text[length] = 0;
    return formed;
}

int32_t DriveBytes(const msdos::DriveFigures& figures, uint16_t clusters) {
    if (figures.sectorsPerCluster == msdos::kInvalidDriveSectors)
        return -1;
    // Multiplied as unsigned: two 16-bit words promoted to int can overflow it.
    uint16_t clusterBytes =
        static_cast<uint16_t>(uint32_t{figures.sectorsPerCluster} * figures.bytesPerSector);
    // With 4 sectors of 512 bytes a cluster has 2048 bytes, and 10000 clusters give 20480000.
    return static_cast<int32_t>(static_cast<uint32_t>(clusterBytes) * clusters);
}

void MakeDirectory(TextView path) {
    KeepIoError(msdos::MakeDirectory(FormDosPath(path).text));
}

void ChangeDirectory(TextView path) {
    DosPath formed = FormDosPath(path);
    if (formed.text[0] == 0)
        return;
    // The first character is not zero here, so the second is at least the ending zero and has been
    // set.
    if (formed.text[1] == ':') {
        uint8_t drive = msdos::DriveOfLetter(static_cast<uint8_t>(formed.text[0]));
        msdos::SelectDrive(drive);
        // Asking for the current drive afterwards shows whether the selection took effect; without
        // this check the path could be applied to another drive.
        if (msdos::CurrentDrive() != drive) {
            IoError = msdos::kInvalidDrive;
            return;
        }
        if (formed.text[2] == 0)
            return;
    }
    KeepIoError(msdos::ChangeDirectory(formed.text));
}

void RemoveDirectory(TextView path) {
    KeepIoError(msdos::RemoveDirectory(FormDosPath(path).text));
}

int32_t DriveCapacity(uint8_t drive) {
    msdos::DriveFigures figures = msdos::GetDriveFigures(drive);
    return DriveBytes(figures, figures.totalClusters);
}

int32_t DriveFreeSpace(uint8_t drive) {
    msdos::DriveFigures figures = msdos::GetDriveFigures(drive);
    return DriveBytes(figures, figures.freeClusters);
}
