#include "dosdiensten/console.h"
#include "dosdiensten/dos_path.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void RemoveDirectory(TextView path) {
    msdos::Status removed = msdos::RemoveDirectory(FormDosPath(path).text);
    if (!removed.Ok())
        IoError = removed.error;
}
