/*
 * Once BreakPending is set, empties the keyboard, shows ^C and ends the run with exit code 255.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"
#include "dosdiensten/pc.h"

void LookAtBreak() {
    if (!BreakPending)
        return;
    BreakPending = false;
    while (pc::KeyWaiting())
        pc::ReadKey();
    static const uint8_t mark[] = {'^', 'C', '\r', '\n'};
    for (uint8_t character : mark)
        pc::Teletype(character, TextAttribute);
    pc::Present();
    EndProgram(255);
}
