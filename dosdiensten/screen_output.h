#pragma once

// Characters shown on the screen at its cursor: bell, back space, line feed and carriage return act,
// every other code is written, the line wraps at once when its last column is filled and the screen
// scrolls at the bottom. The text goes to the screen in runs of cells; the cursor is read once and
// set once.

#include <stdint.h>

#include "dosdiensten/pc.h"

// As every pure unit of the services, it is given the platform as an object of the caller's type,
// here Screen: ReadCursor(), SetCursor(p), PutCells(at, characters, count, attribute),
// ScrollUp(attribute), Beep(), Present(); pc.h behind a thin adapter (console_channel.cpp), or a
// grid (the Linux host's teletype, a test).
template <class Screen>
void ShowCharacters(Screen& screen, pc::ScreenShape shape, const uint8_t* text, uint16_t count,
                    uint8_t attribute) {
    pc::CellPosition cursor = screen.ReadCursor();
    if (cursor.row >= shape.rows)
        cursor.row = shape.rows - 1;
    if (cursor.column >= shape.columns)
        cursor.column = shape.columns - 1;

    auto lineFeed = [&] {
        if (cursor.row + 1 < shape.rows)
            ++cursor.row;
        else
            screen.ScrollUp(attribute);
    };

    uint16_t next = 0;
    while (next < count) {
        switch (text[next]) {
        case pc::kBell:
            screen.Beep();
            ++next;
            break;
        case pc::kBackSpace:
            if (cursor.column > 0)
                --cursor.column;
            ++next;
            break;
        case pc::kLineFeed:
            lineFeed();
            ++next;
            break;
        case pc::kCarriageReturn:
            cursor.column = 0;
            ++next;
            break;
        default: {
            const uint8_t room = shape.columns - cursor.column;
            uint8_t run = 0;
            while (next + run < count && run < room) {
                const uint8_t character = text[next + run];
                if (character == pc::kBell || character == pc::kBackSpace || character == pc::kLineFeed ||
                    character == pc::kCarriageReturn)
                    break;
                ++run;
            }
            screen.PutCells(cursor, text + next, run, attribute);
            next += run;
            if (run == room) {
                cursor.column = 0;
                lineFeed();
            } else {
                cursor.column += run;
            }
        }
        }
    }
    screen.SetCursor(cursor);
    screen.Present();
}
