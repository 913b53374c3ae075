// Path expansion and splitting. The input's first byte chooses the current drive and its directory,
// the second the room of the parts FSplit fills; the rest is the path.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "dosdiensten/files_directories.h"
#include "dosdiensten/path_expand.h"
#include "dosdiensten/paths.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {

// Current directories as DOS keeps them: no outer backslashes, at most 63 characters.
const char* const kDirectories[] = {"", "TEST", "TEST\\SUB", "A\\B\\C\\D\\E",
                                    "ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJ"};
uint8_t currentDrive;
const char* currentDirectory;

// Drives A: to D: exist, the current one in the chosen directory, the others at their root.
struct Queries {
    uint8_t CurrentDrive() { return currentDrive; }
    msdos::Status CurrentDirectory(uint8_t drive, char (&directory)[64]) {
        if (drive == 0 || drive > 4)
            return {15};
        strcpy(directory, drive == currentDrive + 1 ? currentDirectory : "");
        return {0};
    }
};

std::string Text(TextView text) {
    return std::string(reinterpret_cast<const char*>(text.characters), text.length);
}

TextView View(const std::string& text) {
    return TextView(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
}

std::string Expand(const std::string& path) {
    Queries queries;
    return Text(ExpandPath(View(path), queries));
}

bool HasDotComponent(const std::string& path) {
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        const std::string component =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (start > 2 && (component == "." || component == ".."))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

std::string Capitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void CheckExpansion(const std::string& path) {
    const std::string expanded = Expand(path);
    FUZZ_CHECK(expanded.size() >= 3 && expanded.size() <= 79 && expanded[1] == ':' && expanded[2] == '\\',
               "%s expands to %s", Printable(path).c_str(), Printable(expanded).c_str());
    FUZZ_CHECK(expanded.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos, "%s expands to %s",
               Printable(path).c_str(), Printable(expanded).c_str());
    if (expanded.size() == 79)
        return; // cut: what is left of the text may end anywhere
    FUZZ_CHECK(!HasDotComponent(expanded), "%s expands to %s", Printable(path).c_str(),
               Printable(expanded).c_str());
    const std::string again = Expand(expanded);
    FUZZ_CHECK(again == expanded, "%s expands to %s, which expands to %s", Printable(path).c_str(),
               Printable(expanded).c_str(), Printable(again).c_str());
    // A full path with nothing to resolve stays as it is, in capitals. (A colon further on is no
    // part of a valid path; one at the end gets a backslash after it, as after a drive.)
    const bool full = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') &&
                      path[1] == ':' && path[2] == '\\';
    if (full && !HasDotComponent(path) && path.size() < 79 && path.find(':', 2) == std::string::npos)
        FUZZ_CHECK(expanded == Capitals(path), "%s expands to %s", Printable(path).c_str(),
                   Printable(expanded).c_str());
}

// A part of FSplit in a string of exactly its room, so that a write beyond it is seen.
struct Part {
    explicit Part(uint8_t room) : counted(1u + room, 0xEE), ref(counted.data(), room) {}
    std::string Text() const { return ::Text(ref.View()); }
    std::vector<uint8_t> counted;
    BoundedStringRef ref;
};

void CheckSplit(const std::string& path, uint8_t rooms) {
    Part directory(67), name(8), extension(4);
    FSplit(View(path), directory.ref, name.ref, extension.ref);
    const std::string d = directory.Text(), n = name.Text(), e = extension.Text();
    FUZZ_CHECK(path.compare(0, d.size(), d) == 0, "%s: directory %s", Printable(path).c_str(),
               Printable(d).c_str());
    FUZZ_CHECK(d.empty() || d.size() == 67 || d.back() == '\\' || d.back() == ':', "%s: directory %s",
               Printable(path).c_str(), Printable(d).c_str());
    FUZZ_CHECK(n.find_first_of(".\\:") == std::string::npos, "%s: name %s", Printable(path).c_str(),
               Printable(n).c_str());
    FUZZ_CHECK(e.empty() || (e[0] == '.' && e.find_first_of("\\:") == std::string::npos), "%s: extension %s",
               Printable(path).c_str(), Printable(e).c_str());
    // Where every part fits its room, the parts are the path.
    if (d.size() < 67 && n.size() < 8 && e.size() < 4)
        FUZZ_CHECK(d + n + e == path, "%s splits into %s %s %s", Printable(path).c_str(),
                   Printable(d).c_str(), Printable(n).c_str(), Printable(e).c_str());

    // Smaller strings than the parts' own maximum get the start of each part.
    Part smallDirectory(1 + rooms % 67), smallName(1 + (rooms >> 3) % 8),
        smallExtension(1 + (rooms >> 6) % 4);
    FSplit(View(path), smallDirectory.ref, smallName.ref, smallExtension.ref);
    FUZZ_CHECK(d.compare(0, smallDirectory.ref.Length(), smallDirectory.Text()) == 0 &&
                   n.compare(0, smallName.ref.Length(), smallName.Text()) == 0 &&
                   e.compare(0, smallExtension.ref.Length(), smallExtension.Text()) == 0,
               "%s splits into %s %s %s in smaller strings", Printable(path).c_str(),
               Printable(smallDirectory.Text()).c_str(), Printable(smallName.Text()).c_str(),
               Printable(smallExtension.Text()).c_str());
}

void CheckDosPath(const std::string& path) {
    const DosPath formed = FormDosPath(View(path));
    const size_t kept = path.size() < 127 ? path.size() : 127;
    FUZZ_CHECK(memcmp(formed.text, path.data(), kept) == 0 && formed.text[kept] == 0, "%s formed as %s",
               Printable(path).c_str(), Printable(formed.text, kept + 1).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 2 + 1024)
        return 0;
    currentDrive = data[0] % 4;
    currentDirectory = kDirectories[(data[0] >> 2) % (sizeof kDirectories / sizeof kDirectories[0])];
    const std::string path(reinterpret_cast<const char*>(data + 2), size - 2);
    CheckExpansion(path);
    CheckSplit(path, data[1]);
    CheckDosPath(path);
    return 0;
}
