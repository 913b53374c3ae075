// Placeholder until the console lands; deleted by it.
#include "dosdiensten/console.h"
#include "dosdiensten/program.h"
uint16_t IoError;
uint8_t TextAttribute;
volatile bool BreakPending;
void WriteText(TextView, int16_t) {}
void WriteNumber(int32_t, int16_t) {}
void EndLine() {}
void ClearScreen() {}
void WaitForEnter() {}
void NumberToText(int32_t, int16_t, BoundedStringRef destination) { destination.Clear(); }
// Reading clears the error, so a second call gives 0 until another one is set.
uint16_t TakeIoError() { uint16_t e = IoError; IoError = 0; return e; }
// The return address is taken here, in CheckIo itself, so that the location passed on is that of
// its caller.
void CheckIo() { if (IoError) RunTimeStop(IoError, msdos::LocationOf(__builtin_return_address(0))); }
// The location is ignored and the error's low byte becomes the exit code: 106 ends the program
// with 106.
void RunTimeStop(uint16_t error, CodeLocation) { msdos::Terminate(static_cast<uint8_t>(error)); }
void EndProgram(uint16_t exitCode) { msdos::Terminate(static_cast<uint8_t>(exitCode)); }
void StartServices() {}
void StartConsole() {}
void StartRun() { StartServices(); StartConsole(); ProgramMain(); EndProgram(0); }
