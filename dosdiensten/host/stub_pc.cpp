// Placeholder until the host console lands; deleted by it.
#include <unistd.h>
#include "dosdiensten/msdos.h"
#include "dosdiensten/pc.h"
#include "dosdiensten/program.h"
namespace pc {
// A fixed 25 by 80 screen; no terminal is opened, so CloseDisplay has nothing to give back.
ScreenShape OpenDisplay() { return {25, 80}; }
void CloseDisplay() {}
uint8_t AttributeAtCursor() { return 7; }
CellPosition ReadCursor() { return {0, 0}; }
void SetCursor(CellPosition) {}
void PutCells(CellPosition, const uint8_t*, uint8_t, uint8_t) {}
void ScrollUp(uint8_t) {}
void FillScreen(uint8_t) {}
void Beep() {}
void Teletype(uint8_t, uint8_t) {}
void Present() {}
// Enter (character 13, scan code 1Ch) comes back at once on every call, while KeyWaiting stays
// false: code that polls first never gets to read it.
KeyStroke ReadKey() { return {13, 0x1C}; }
bool KeyWaiting() { return false; }
void InstallBreakHandler() {}
void RestoreBreakHandler() {}
} // namespace pc
namespace msdos {
void WriteCharacter(uint8_t) {}
void InstallHandlers() {}
void RestoreHandlers() {}
// Ends at once: no destructors run and no stdio buffers are flushed.
void Terminate(uint8_t code) { _exit(code); }
CodeLocation LocationOf(const void*) { return {0, 0}; }
} // namespace msdos
