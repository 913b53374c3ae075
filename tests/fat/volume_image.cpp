// Images made by mkfs.fat, checked by fsck.fat, read by mtools.
#include "volume_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dosdiensten/dos_numbers.h"

namespace fattest {

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Fat12Floppy:
        return "Fat12Floppy";
    case Kind::Fat16:
        return "Fat16";
    case Kind::Fat32:
        return "Fat32";
    case Kind::Fat32Partitioned:
        return "Fat32Partitioned";
    case Kind::Fat16Partitioned:
        break;
    }
    return "Fat16Partitioned";
}

// Returns 0 or a DOS error code. Only reads that succeed are counted, and the sector number is
// widened before the multiplication so that the byte offset cannot wrap at 32 bits.
uint16_t CountingStore::Read(uint32_t sector, uint8_t (&data)[fat::kSectorBytes]) {
    if (sector >= SectorCount())
        return msdos::kSectorNotFound;
    ++reads;
    std::copy_n(bytes_.begin() + static_cast<size_t>(sector) * fat::kSectorBytes, fat::kSectorBytes, data);
    return 0;
}

// A refused write changes neither the bytes nor the count, so once the limit is reached each later
// write is refused too. With writeLimit 2 the first two writes pass and the third gives
// kWriteFault; with 0 none passes.
uint16_t CountingStore::Write(uint32_t sector, const uint8_t (&data)[fat::kSectorBytes]) {
    if (sector >= SectorCount())
        return msdos::kSectorNotFound;
    if (writeLimit >= 0 && writes >= writeLimit)
        return msdos::kWriteFault;
    ++writes;
    std::copy_n(data, fat::kSectorBytes, bytes_.begin() + static_cast<size_t>(sector) * fat::kSectorBytes);
    return 0;
}

namespace {

// Fills the first of the four entries, at byte 446, and the closing mark at 510. Start and count
// are in sectors, low byte first: 2048 becomes 00 08 00 00. The file must exist already, since
// opening it for both reading and writing does not create it.
void WritePartitionTable(const std::string& path, uint8_t type, uint32_t start, uint32_t count) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    uint8_t entry[16] = {0x80, 0x01, 0x01, 0x00, type, 0xFE, 0xFF, 0xFF};
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = static_cast<uint8_t>(start >> (8 * i));
        entry[12 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
    file.seekp(446);
    file.write(reinterpret_cast<const char*>(entry), sizeof entry);
    file.seekp(510);
    file.write("\x55\xAA", 2);
}

// Throws because a constructor cannot use the ASSERT macros; the test framework reports the
// exception, with the tool's own output, as a failure.
void Must(const Output& output, const std::string& what) {
    if (output.status != 0)
        throw std::runtime_error(what + ": " + output.text);
}

} // namespace

// scratch_ is declared before path_, so the directory exists when the path is built from it.
// mkfs.fat counts in blocks of 1024 bytes: 1440 is a floppy of 2880 sectors. At one sector per
// cluster, 34000 blocks give some 66900 clusters, above the 65524 at which FAT16 ends.
Image::Image(Kind kind, const std::string& mkfsOptions) : kind_(kind), path_(scratch_ / "volume.img") {
    std::string options = mkfsOptions.empty() ? "" : mkfsOptions + " ";
    switch (kind) {
    case Kind::Fat12Floppy:
        Must(RunShellCommand("mkfs.fat -C -F 12 " + options + path_ + " 1440"), "mkfs.fat");
        break;
    case Kind::Fat16:
        Must(RunShellCommand("mkfs.fat -C -F 16 " + options + path_ + " 16384"), "mkfs.fat");
        break;
    case Kind::Fat32:
        Must(RunShellCommand("mkfs.fat -C -F 32 -s 1 " + options + path_ + " 34000"), "mkfs.fat");
        break;
    case Kind::Fat32Partitioned:
    case Kind::Fat16Partitioned: {
        bool is32 = kind == Kind::Fat32Partitioned;
        uint32_t start = is32 ? 2048 : 63;
        uint32_t sectors = is32 ? 70000 : 65 * 16 * 63;
        // offset_ is in bytes, for mtools, while --offset and the partition table take sectors: a
        // start of 63 gives 32256. mkfs.fat gets no -C here, as truncate has already made the file
        // and the table must stay in it.
        offset_ = start * 512;
        Must(RunShellCommand("truncate -s " + std::to_string(static_cast<uint64_t>(sectors) * 512) + " " + path_), "truncate");
        WritePartitionTable(path_, is32 ? 0x0C : 0x06, start, sectors - start);
        Must(RunShellCommand(std::string("mkfs.fat ") + (is32 ? "-F 32 -s 1 " : "-F 16 ") + options + "--offset=" +
                   std::to_string(start) + " " + path_ + " " + std::to_string((sectors - start) / 2)),
             "mkfs.fat");
        break;
    }
    }
}

std::string Image::MtoolsImage() const {
    return offset_ == 0 ? path_ : path_ + "@@" + std::to_string(offset_);
}

// Keeps one copy in held_ and hands out another, so that Save can tell what a test has changed.
std::vector<uint8_t> Image::Load() const {
    std::ifstream file(path_, std::ios::binary);
    held_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return held_;
}

// The sizes differ when the content is not known, as after an mtools command, and then the whole
// file is written. Otherwise held_ must equal the file: it is brought up to date with each sector
// written, or the next Save would compare against old bytes.
void Image::Save(const std::vector<uint8_t>& bytes) const {
    if (held_.size() != bytes.size()) {
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        held_ = bytes;
        return;
    }
    // A run changes a few sectors of a volume of many megabytes.
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    for (size_t at = 0; at < bytes.size(); at += fat::kSectorBytes) {
        size_t length = std::min<size_t>(fat::kSectorBytes, bytes.size() - at);
        if (std::equal(bytes.begin() + at, bytes.begin() + at + length, held_.begin() + at))
            continue;
        file.seekp(static_cast<std::streamoff>(at));
        file.write(reinterpret_cast<const char*>(&bytes[at]), static_cast<std::streamsize>(length));
        std::copy_n(bytes.begin() + at, length, held_.begin() + at);
    }
}

std::string Image::Check() const {
    // fsck.fat checks a partition by its own copy: it takes no offset.
    std::string volume = path_;
    // dd counts in sectors of 512 bytes, so an offset of 1048576 skips 2048. The copy is made anew
    // at each check and shows the file as last saved.
    if (offset_ != 0) {
        volume = path_ + ".volume";
        Must(RunShellCommand("dd if=" + path_ + " of=" + volume + " bs=512 skip=" + std::to_string(offset_ / 512) +
                   " status=none"),
             "dd");
    }
    Output output = RunShellCommand("fsck.fat -n " + volume);
    if (output.status == 0)
        return "";
    return output.text;
}

// The command may change the file, so its known content is forgotten first, even for one that only
// reads. The arguments reach the shell as they are: a caller quotes names with blanks.
Output Image::Mtools(const std::string& command, const std::string& arguments) const {
    held_.clear();
    return RunShellCommand(command + " -i '" + MtoolsImage() + "' " + arguments);
}

} // namespace fattest
