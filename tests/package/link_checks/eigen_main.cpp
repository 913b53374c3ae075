// main where ProgramMain belongs: the services would never start.
#include "dosdiensten/console.h"

int main() {
    WriteText("hallo");
    EndLine();
    return 0;
}
