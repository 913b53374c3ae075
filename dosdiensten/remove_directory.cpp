#include "dosdiensten/console.h"
#include "dosdiensten/dos_path.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void RemoveDirectory(TextView path) {
    KeepIoError(msdos::RemoveDirectory(FormDosPath(path).text));
}
