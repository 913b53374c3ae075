#pragma once

// Drive C: on a scratch directory (TempDrive), with no handles open and no error pending; further
// scratch directories for other drives.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dosdiensten/console.h"
#include "dosdiensten/host/drives.h"
#include "dosdiensten/host/handles.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "temp_drive.h"

class ScratchDirectory {
  public:
    ScratchDirectory() {
        const char* base = getenv("TMPDIR");
        path_ = std::string(base != nullptr ? base : "/var/tmp") + "/dosdiensten-XXXXXX";
        if (mkdtemp(path_.data()) == nullptr)
            ADD_FAILURE() << path_;
    }
    ~ScratchDirectory() {
        nftw(
            path_.c_str(),
            [](const char* entry, const struct stat*, int, struct FTW*) { return ::remove(entry); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Root() const { return path_; }
    std::string Path(const std::string& below) const { return path_ + "/" + below; }

  private:
    std::string path_;
};

inline void WriteHostFile(const std::string& path, const std::string& content) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
}

inline std::string ReadHostFile(const std::string& path) {
    std::string content;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, count);
    fclose(file);
    return content;
}

inline bool HostEntryExists(const std::string& path) {
    struct stat entry;
    return lstat(path.c_str(), &entry) == 0;
}

inline bool IsHostDirectory(const std::string& path) {
    struct stat entry;
    return stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

inline TextView Text(const std::string& text) {
    return TextView(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
}

constexpr uint8_t DriveC = 2, DriveD = 3; // 0 = A:

class OnScratchDrive : public TempDrive {
  protected:
    void SetUp() override {
        host::ResetHandles();
        TempDrive::SetUp();
        IoError = 0;
        LastDosError = 0;
    }
    void TearDown() override {
        host::ResetHandles();
        TempDrive::TearDown();
        IoError = 0;
        LastDosError = 0;
    }
};
