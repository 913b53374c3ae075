/*
 * Blanks the screen, homes the cursor and then presents the result.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/pc.h"

void ClearScreen() {
    pc::FillScreen(TextAttribute);
    pc::SetCursor({0, 0});
    pc::Present();
}
