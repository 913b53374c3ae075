/*
 * Runs DOS programs under DOSBox and turns what they leave behind into DosRun values. A DosMachine
 * keeps everything in a scratch directory: a FAT image that becomes drive C: and a host directory
 * that becomes D:. Put stages files on the host and adds them to the image, so it has to come
 * before the run that needs them. RunWith writes the keys of each request to D:, lets KEYRUN.COM
 * run the programs in one DOSBox session and decodes the result files found on D: afterwards.
 * Image, D: and run counter last as long as the machine, so later runs see what earlier ones
 * wrote.
 */
#include "dos_machine.h"

#include "dosdiensten/codepage/cp437.h"

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef DOS_PROGRAM_DIR
#error "DOS_PROGRAM_DIR names the directory of the .COM files"
#endif
#ifndef DOS_SOURCE_DIR
#error "DOS_SOURCE_DIR names the source tree, whose tools/fat-image makes the images"
#endif

namespace dostest {

// A zero year leaves the modification time as the host set it. The attributes are a parameter of
// their own, so a caller can pass others than the entry's. False means that they could not be set;
// the file or directory exists by then.
bool MakeOnHost(const std::string& path, const Entry& entry, unsigned attributes) {
    if (entry.directory)
        testfiles::MakeDirectory(path);
    else
        testfiles::WriteFile(path, entry.content);
    if (entry.year)
        testfiles::SetLocalModificationTime(path, entry.year, entry.month, entry.day, entry.hour,
                                            entry.minute, entry.second);
    return attributes == 0 || testfiles::SetDosAttributes(path, attributes);
}

namespace {

// Counted in sectors of 512 bytes, so the volume starts at byte 63 * 512 = 32256.
constexpr uint32_t partitionStart = 63; // as tools/fat-image makes the hard-disk image
// In seconds, as text for the timeout command. It covers a whole DOSBox session, however many
// requests that holds.
constexpr const char* dosboxTimeout = "30";

// Gives standard output and standard error together. With a status pointer, the caller judges the
// exit code; with nullptr, any code but 0 throws, with the output in the message.
std::string Shell(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen: " + command);
    char buffer[4096];
    size_t n;
    // Reading to the end comes before pclose, which waits for the command: a command blocked on a
    // full pipe would never end.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int result = pclose(pipe);
    // A command killed by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
    const int code = WIFEXITED(result) ? WEXITSTATUS(result) : 128 + WTERMSIG(result);
    if (status)
        *status = code;
    else if (code != 0)
        throw std::runtime_error("failed (" + std::to_string(code) + "): " + command + "\n" + output);
    return output;
}

std::string FatImage() {
    return Quote(std::string(DOS_SOURCE_DIR) + "/tools/fat-image");
}

// Turns "SUB\A.TXT" into "::/SUB/A.TXT"; "::" is the mtools name for the image given with -i.
std::string DosToMtools(const std::string& path) {
    std::string result = "::/";
    for (char c : path)
        result += c == '\\' ? '/' : c;
    return result;
}

DosScreen ScreenFrom(const uint8_t* cells, int rows, int columns, int cursorRow, int cursorColumn) {
    DosScreen screen;
    // The result file has 8000 bytes for a screen, two a cell, so 4000 cells or 50 rows of 80. A
    // larger claimed size gives a screen without rows, not a read past the buffer.
    if (rows * columns > 4000)
        rows = columns = 0;
    for (int row = 0; row < rows; ++row) {
        std::string text;
        for (int column = 0; column < columns; ++column) {
            char utf8[4];
            // A cell is a character byte and then an attribute byte. With 80 columns, row 1 column
            // 2 has its character at (80 + 2) * 2 = 164 and its attribute at 165.
            const size_t n = codepage::EncodeUtf8(codepage::Cp437Glyph(cells[(row * columns + column) * 2]), utf8);
            text.append(utf8, n);
            screen.attributes.push_back(cells[(row * columns + column) * 2 + 1]);
        }
        // Only the text loses its trailing blanks; attributes keeps an element for each cell.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        screen.rows.push_back(text);
    }
    screen.cursorRow = cursorRow;
    screen.cursorColumn = cursorColumn;
    return screen;
}

} // namespace

// Unlike Shell, this leaves standard error alone and ignores the exit code; a failed popen gives
// an empty string.
std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

uint64_t VolumeOffset(DiskLayout layout) {
    return layout == DiskLayout::Floppy ? 0 : uint64_t(partitionStart) * 512;
}

std::string MtoolsVolume(const std::string& image, DiskLayout layout) {
    return layout == DiskLayout::Floppy ? image : image + "@@" + std::to_string(VolumeOffset(layout));
}

// Within single quotes the shell takes everything literally except the quote itself, so that one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Each key is kept in two forms: the BIOS word, with the character in the low byte and the scan
// code in the high byte, and the bytes a terminal sends for it.
Keys& Keys::Add(uint16_t word, std::string terminal) {
    keys_.push_back({word, std::move(terminal)});
    return *this;
}
Keys& Keys::Text(const std::string& text) {
    // The unsigned type matters: a negative char would be sign-extended and overwrite the scan
    // code in the high byte.
    for (unsigned char c : text)
        Add(uint16_t(0x3900 | c), std::string(1, char(c))); // the scan code is not looked at
    return *this;
}
Keys& Keys::Enter() {
    return Add(0x1C0D, "\r");
}
// The two sides differ here: the BIOS gives character 08h, the terminal sends 7Fh.
Keys& Keys::Backspace() {
    return Add(0x0E08, "\x7f");
}
Keys& Keys::Escape() {
    return Add(0x011B, "\x1b");
}
Keys& Keys::Control(char letter) {
    // Keeps the low five bits, so 'C' and 'c' both give 3.
    const uint8_t code = uint8_t(letter & 0x1F);
    return Add(uint16_t(0x1E00 | code), std::string(1, char(code)));
}
Keys& Keys::ArrowUp() {
    return Add(0x4800, "\x1b[A");
}
// F1 gives the word 3B00h and the terminal bytes ESC O P. The ESC O form suits F1 to F4 only;
// terminals commonly send other sequences for higher keys.
Keys& Keys::FunctionKey(int number) {
    return Add(uint16_t((0x3A + number) << 8), std::string("\x1bO") + char('O' + number));
}
// The caller gives both forms and has to see to it that they stand for the same character.
Keys& Keys::Cp437(uint8_t code, const std::string& utf8) {
    return Add(uint16_t(0x3900 | code), utf8);
}
// 0000h is the word the BIOS puts in the keyboard buffer at Ctrl-Break.
Keys& Keys::Break() {
    return Add(0x0000, "");
}

std::string DosScreen::Dump() const {
    std::ostringstream out;
    for (size_t i = 0; i < rows.size(); ++i)
        out << (i < 10 ? " " : "") << i << "|" << rows[i] << "\n";
    out << "cursor " << cursorRow << "," << cursorColumn << "\n";
    return out.str();
}

// image_ and driveD_ are built from scratch_, so the class has to declare scratch_ before them. A
// failing copy or image tool throws, so no half-made machine comes into being.
DosMachine::DosMachine(DiskLayout layout)
    : layout_(layout), image_(scratch_ / "c.img"), driveD_(scratch_ / "d") {
    testfiles::MakeDirectory(driveD_);
    testfiles::MakeDirectory(scratch_ / "home");
    testfiles::MakeDirectory(scratch_ / "c");
    Shell(FatImage() + (layout == DiskLayout::Floppy ? " --floppy " : " ") + Quote(scratch_ / "c") + " " +
              Quote(image_),
          nullptr);
    for (const char* name : {"SCHIJFDE.COM", "DIRLIJST.COM", "TESTBEST.COM", "KEYRUN.COM", "STOPDIV.COM",
                             "STOPSTK.COM", "CRITERR.COM"})
        Shell("cp " + Quote(std::string(DOS_PROGRAM_DIR) + "/" + name) + " " + Quote(driveD_), nullptr);
    // The stream is a temporary: it is closed, and the file complete, at the end of this
    // statement.
    std::ofstream(scratch_ / "dosbox.conf")
        << "[sdl]\nfullscreen=false\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
           "[cpu]\ncore=auto\ncputype=auto\ncycles=max\n"
           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n"
           "[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
           "[midi]\nmpu401=none\nmididevice=none\n"
           "[dos]\nkeyboardlayout=none\n[autoexec]\n";
}

void DosMachine::AddProgram(const std::string& path) {
    Shell("cp " + Quote(path) + " " + Quote(driveD_), nullptr);
}

// The volume as mtools addresses it.
std::string DosMachine::Partition() const {
    return MtoolsVolume(image_, layout_);
}

std::string DosMachine::Mtools(const std::string& command, int* status) const {
    return Shell("MTOOLS_SKIP_CHECK=1 " + command, status);
}

// Each entry first in a host directory of the machine's own, with its time and attributes in
// user.DOSATTRIB, then onto the image by tools/fat-image, in the order given.
void DosMachine::Put(const std::vector<Entry>& entries) {
    const std::string staged = scratch_ / "c";
    std::string names;
    for (const Entry& entry : entries) {
        std::string path = staged + "/";
        for (char c : entry.path)
            path += c == '\\' ? '/' : c;
        if (!MakeOnHost(path, entry, entry.attributes))
            throw std::runtime_error("no user.DOSATTRIB for " + entry.path + " in " + staged);
        // The tool gets names relative to the staging directory, with slashes: "SUB\A.TXT" goes on
        // as "SUB/A.TXT".
        names += " " + Quote(path.substr(staged.size() + 1));
    }
    if (!names.empty())
        Shell(FatImage() + " --add " + Quote(staged) + " " + Quote(image_) + names, nullptr);
}

// The exit code of mdir is the answer. Passing a status pointer keeps Shell from throwing for a
// missing file.
bool DosMachine::ExistsOnC(const std::string& path) const {
    int status = 0;
    Mtools("mdir -a -b -i " + Quote(Partition()) + " " + Quote(DosToMtools(path)), &status);
    return status == 0;
}

// Each call copies to the same host file, and -o lets mcopy overwrite the previous one.
std::optional<std::string> DosMachine::ReadFromC(const std::string& path) const {
    const std::string target = scratch_ / "download";
    int status = 0;
    Mtools("mcopy -o -n -i " + Quote(Partition()) + " " + Quote(DosToMtools(path)) + " " + Quote(target),
           &status);
    if (status != 0)
        return std::nullopt;
    return testfiles::ReadFile(target);
}

std::optional<std::string> DosMachine::ReadFromD(const std::string& name) const {
    return testfiles::ReadFile(driveD_ + "/" + name);
}

// Collects just the digits on the line that ends in "bytes free", since mtools groups them with
// blanks: "1 234 bytes free" gives 1234. Without such a line the result is 0.
uint64_t DosMachine::FreeBytesOnC() const {
    const std::string listing = Mtools("mdir -a -i " + Quote(Partition()) + " ::/");
    const size_t end = listing.find(" bytes free");
    if (end == std::string::npos)
        return 0;
    size_t start = listing.rfind('\n', end);
    std::string digits;
    for (size_t i = start == std::string::npos ? 0 : start; i < end; ++i)
        if (listing[i] >= '0' && listing[i] <= '9')
            digits += listing[i];
    return std::stoull(digits);
}

std::vector<DosRun> DosMachine::Run(const std::vector<RunRequest>& requests) {
    // The requests share one session and its mounts, so the first one decides for all of them
    // whether there is a C:.
    const bool withoutC = !requests.empty() && requests[0].withoutDriveC;
    std::string commands = "-c " + Quote("mount d " + driveD_);
    const std::string mount = layout_ == DiskLayout::Floppy
                                  ? "imgmount c " + image_ + " -t floppy"
                                  : "imgmount c " + image_ + " -t hdd -fs fat -size " + imageGeometry;
    commands += withoutC ? std::string(" -c d:") : " -c " + Quote(mount) + " -c c:";
    return RunWith(scratch_.path(), "dosbox.conf", commands, requests);
}

// Takes dosbox.conf from the given folder. Nothing here mounts C:, although the commands switch to
// it, so the folder's configuration has to provide that drive.
std::vector<DosRun> DosMachine::RunInFolder(const std::string& folder, const std::vector<RunRequest>& requests) {
    return RunWith(folder, "dosbox.conf", "-c " + Quote("mount d " + driveD_) + " -c c:", requests);
}

std::vector<DosRun> DosMachine::RunWith(const std::string& startIn, const std::string& configuration,
                                        std::string commands, const std::vector<RunRequest>& requests) {
    std::vector<std::string> results;
    for (const RunRequest& request : requests) {
        // The counter runs on across calls, so each request has file names of its own, such as
        // K3.BIN and R3.BIN, and an old result cannot pass for a new one.
        const int number = ++runs_;
        const std::string keysName = "K" + std::to_string(number) + ".BIN";
        const std::string resultName = "R" + std::to_string(number) + ".BIN";
        std::string words;
        for (const Keys::Key& key : request.keys.List()) {
            // Low byte first, as the 8086 stores a word: Enter, 1C0Dh, becomes 0D 1C.
            words += char(key.word & 0xFF);
            words += char(key.word >> 8);
        }
        testfiles::WriteFile(driveD_ + "/" + keysName, words);
        const std::string program =
            request.program.find(':') == std::string::npos ? "d:\\" + request.program : request.program;
        std::string line = "d:\\keyrun.com " + program + " d:\\" + keysName + " d:\\" + resultName;
        // The options come before the tail, so a tail without options needs "-" in their place.
        // The tail is appended as it is and has to bring its own leading blank.
        if (!request.options.empty() || !request.tail.empty())
            line += " " + (request.options.empty() ? std::string("-") : request.options);
        line += request.tail;
        if (!request.standardOutputFile.empty())
            line += " > d:\\" + request.standardOutputFile;
        // A variable set here stays set for the later requests of the session.
        for (const auto& [name, value] : request.environment)
            commands += " -c " + Quote("set " + name + "=" + value);
        if (!request.directory.empty())
            commands += " -c " + Quote("cd \\" + request.directory);
        commands += " -c " + Quote(line);
        // Back to the root, so that the next request does not start in this one's directory.
        if (!request.directory.empty())
            commands += " -c " + Quote("cd \\");
        results.push_back(resultName);
    }
    commands += " -c exit";
    int status = 0;
    // The dummy SDL drivers make a display and sound device unnecessary, and HOME points into the
    // scratch directory, away from the user's own DOSBox settings. The status is kept for the
    // failure text instead of thrown.
    const std::string output =
        Shell("cd " + Quote(startIn) +
                  " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" + Quote(scratch_ / "home") +
                  " timeout " + dosboxTimeout + " dosbox -conf " + Quote(configuration) + " " + commands,
              &status);
    std::vector<DosRun> runs;
    for (const std::string& name : results) {
        DosRun run;
        const auto data = ReadFromD(name);
        // 16016 is 8000 bytes of final screen, 16 of figures and 8000 of the screen at the wait. A
        // missing or incomplete file fails its own request only; the others are still decoded.
        if (!data || data->size() != 16016) {
            run.failure =
                "no result from KEYRUN.COM (DOSBox status " + std::to_string(status) + "):\n" + output;
            runs.push_back(run);
            continue;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(data->data());
        run.ran = true;
        // "R1.BIN" without its last three characters plus "REG" names the register file; if that
        // cannot be read, the field stays empty.
        run.registers = ReadFromD(name.substr(0, name.size() - 3) + "REG").value_or("");
        const uint8_t* end = bytes + 8000;
        run.mode = end[12];
        run.columns = end[13];
        run.rows = end[14];
        // Both screens are cut up with the rows and columns read just above, so those have to be
        // set first.
        run.screen = ScreenFrom(bytes, run.rows, run.columns, end[0], end[1]);
        run.exitCode = end[2];
        run.endKind = end[3];
        const unsigned execError = end[4] | end[5] << 8;
        run.keysLeft = end[6] | end[7] << 8;
        run.starved = end[8] != 0;
        run.vectorsChanged = end[11];
        run.waitScreen = ScreenFrom(end + 16, run.rows, run.columns, end[9], end[10]);
        // The other fields are filled in by now, but ran goes back to false, so a test that checks
        // it stops with this message.
        if (execError) {
            run.ran = false;
            run.failure = "4B00h failed with error " + std::to_string(execError);
        }
        runs.push_back(run);
    }
    return runs;
}

} // namespace dostest
