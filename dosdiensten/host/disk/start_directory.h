#pragma once

// Where a run starts: DOS_START_DIRECTORY names the current drive and its current directory in DOS
// form ("C:\GROOT\MAP", "C:" for the drive's root), as COMMAND.COM hands them to a program it runs.
// Without it they come from the directory the program was started in (drives.h), which cannot lie
// inside a volume drive. Entered by the work of 0Eh and 3Bh, untraced, before the program's first
// step.

namespace host {

// Nothing where the variable is unset or empty. A drive that does not exist or a path that is no
// directory on it ends the run as a set-up failure (exit 254), with the DOS error's name.
void EnterStartDirectory();

} // namespace host
