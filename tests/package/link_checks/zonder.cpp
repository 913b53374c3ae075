// Neither ProgramMain nor main.
#include "dosdiensten/console.h"

void Begin() {
    WriteText("hallo");
}
