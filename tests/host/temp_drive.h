/*
 * Makes a uniquely named directory for a test, maps it as drive 2 and deletes the tree when the
 * test ends. SetUp fills root, on which the helpers and TearDown depend. Open handles and pending
 * errors are not reset here.
 */
#pragma once

// A real temporary directory mapped as drive C:, current, at its root; removed afterwards.

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <string>

#include "dosdiensten/host/drives.h"

class TempDrive : public ::testing::Test {
  protected:
    void SetUp() override {
        // /tmp is often tmpfs without user.* extended attributes; the build directory's file system
        // usually has them. TMPDIR chooses another.
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/var/tmp") + "/dosdiensten-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer. A
        // pattern beyond 4095 bytes loses X's at its end, and mkdtemp then fails.
        char buffer[4096];
        snprintf(buffer, sizeof buffer, "%s", pattern.c_str());
        ASSERT_NE(mkdtemp(buffer), nullptr) << pattern;
        root = buffer;
        host::MapDrive(2, root.c_str());
        host::SetCurrentDriveNumber(2);
    }

    void TearDown() override {
        // FTW_DEPTH gives a directory after its contents, as remove fails on one that is not
        // empty; FTW_PHYS follows no link, so what a link points to stays. The first failed remove
        // ends the walk.
        nftw(
            root.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
        host::ResetDrives();
    }

    std::string Path(const std::string& below) const { return root + "/" + below; }

    void MakeFile(const std::string& below, size_t size = 0, time_t modified = 0) const {
        FILE* file = fopen(Path(below).c_str(), "w");
        ASSERT_NE(file, nullptr) << below;
        for (size_t i = 0; i < size; ++i)
            fputc('x', file);
        fclose(file);
        // Only after fclose, whose writing of buffered bytes would set the time anew. Zero leaves
        // the time alone.
        if (modified != 0) {
            struct utimbuf times = {modified, modified};
            utime(Path(below).c_str(), &times);
        }
    }

    // Makes one level: for "A/B", "A" must exist already, and an existing name is a failure.
    void MakeDirectory(const std::string& below) const {
        ASSERT_EQ(mkdir(Path(below).c_str(), 0755), 0) << below;
    }

    // Whether this file system keeps user.* extended attributes.
    bool KeepsExtendedAttributes() const {
        std::string probe = Path(".xattr-probe");
        FILE* file = fopen(probe.c_str(), "w");
        if (file == nullptr)
            return false;
        fclose(file);
        bool keeps = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
        unlink(probe.c_str());
        return keeps;
    }

    std::string root;
};

// Belongs in the test body, as GTEST_SKIP returns just from the function around it.
#define REQUIRE_EXTENDED_ATTRIBUTES()                                                                        \
    do {                                                                                                     \
        if (!KeepsExtendedAttributes())                                                                      \
            GTEST_SKIP() << "the file system of " << root << " keeps no user.* extended attributes";         \
    } while (0)
