#pragma once

// The scratch directories and host files that every kind of test sets up and checks afterwards: the
// host tests' drives, the end-to-end scenarios, the DOS machines.

#include <stdint.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testfiles {

// A fresh directory under $TMPDIR (or /var/tmp), removed with all it holds when the object goes.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
void WriteFileOfSize(const std::string& path, size_t size); // a repeating pattern, not zeros
std::optional<std::string> ReadFile(const std::string& path);
void MakeDirectory(const std::string& path);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
std::vector<std::string> Entries(const std::string& directory);                 // sorted, without . and ..
std::vector<std::string> EntriesInDirectoryOrder(const std::string& directory); // as readdir gives them
// A file of this size that takes no room: its content reads as zeros.
void MakeSparseFile(const std::string& path, off_t size);

// What a shell command wrote (standard output and error together) and its exit code, -1 where it
// did not exit or could not be started. It runs with /sbin on PATH (mkfs.fat, fsck.fat) and with
// mtools' check of an image's geometry off.
struct ShellOutput {
    std::string text;
    int status;
};
ShellOutput RunShellCommand(const std::string& command);

// The modification time, given in local time.
void SetLocalModificationTime(const std::string& path, int year, int month, int day, int hour, int minute,
                              int second);
// The DOS attribute word, stored as the text "0x..." in user.DOSATTRIB; false where the file
// system refuses extended attributes.
bool SetDosAttributes(const std::string& path, unsigned attributes);
std::optional<std::string> DosAttributeText(const std::string& path); // nothing when none is stored

// Everything a test can see of a tree, one line per entry (the top one too), sorted, no link followed:
// name, type, mode, size, modification and change times, the content of a file, the target of a link,
// and user.DOSATTRIB. Two snapshots are equal when nothing in the tree changed but access times.
std::vector<std::string> TreeSnapshot(const std::string& directory);

} // namespace testfiles
