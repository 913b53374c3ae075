/*
 * Edits one typed line in a buffer and echoes each change. Begin sets the line up, then Key takes
 * every code until it returns true. Erasing only shortens length, so the characters beyond it
 * remain for RecallOne to bring back.
 */
#include "dosdiensten/line_editor.h"

namespace {

constexpr uint8_t kBackSpace = 0x08, kCtrlS = 0x13, kEscape = 0x1B, kCtrlA = 0x01, kCtrlD = 0x04,
                  kCtrlF = 0x06, kEnter = 0x0D, kLineFeed = 0x0A;

} // namespace

void LineEditor::Begin(uint8_t recallFrom) {
    length = 0;
    recallLimit = recallFrom;
}

void LineEditor::EraseLast() {
    --length;
    echo(kBackSpace);
    echo(' ');
    echo(kBackSpace);
}

bool LineEditor::RecallOne() {
    // A control code in the buffer, such as the CR of an earlier line, ends the recall.
    if (length >= recallLimit || length >= maximumLength || buffer[length] < 0x20)
        return false;
    echo(buffer[length++]);
    return true;
}

bool LineEditor::Key(uint8_t code) {
    if (code >= 0x20) {
        if (length < maximumLength) {
            buffer[length++] = code;
            // Typing past the limit raises it and erasing never lowers it: after 5 typed and 3
            // erased, Ctrl-F brings back all 3.
            if (length > recallLimit)
                recallLimit = length;
            echo(code);
        }
        return false;
    }
    switch (code) {
    case kBackSpace:
    case kCtrlS:
        if (length > 0)
            EraseLast();
        break;
    case kEscape:
    case kCtrlA:
        while (length > 0)
            EraseLast();
        break;
    case kCtrlD:
        RecallOne();
        break;
    case kCtrlF:
        while (RecallOne()) {
        }
        break;
    case kEnter:
        echo(kEnter);
        echo(kLineFeed);
        // CR and LF are not counted in length, so the buffer needs two bytes beyond maximumLength.
        buffer[length] = kEnter;
        buffer[length + 1] = kLineFeed;
        return true;
    default: // Ctrl-Z, the other control codes and the extended keys
        break;
    }
    return false;
}
