/*
 * Selects the drive when the formed path names one, then changes the directory; a failure is left
 * in IoError.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/console_errors.h"
#include "dosdiensten/dos_path.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void ChangeDirectory(TextView path) {
    DosPath formed = FormDosPath(path);
    if (formed.text[0] == 0)
        return;
    if (formed.text[1] == ':') {
        // Clearing bit 20h makes the letter a capital: 'c' (63h) becomes 'C' (43h), which is drive
        // 2.
        uint8_t drive = static_cast<uint8_t>((static_cast<uint8_t>(formed.text[0]) & ~0x20) - 'A');
        msdos::SelectDrive(drive);
        if (msdos::CurrentDrive() != drive) {
            IoError = msdos::kInvalidDrive;
            return;
        }
        if (formed.text[2] == 0)
            return;
    }
    KeepIoError(msdos::ChangeDirectory(formed.text));
}
