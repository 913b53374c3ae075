/*
 * Gives a test a fresh directory behind drive C: and resets the process-wide state around it:
 * handles, drive mappings and the two error variables. The path helpers build on root, which is
 * empty until SetUp has run. A derived fixture that overrides SetUp calls this one first, and its
 * TearDown calls this one last, so that its own steps still have the directory.
 */
#pragma once

// The host tests' fixture: a scratch directory mapped as drive C:, current at its root, with no
// handles open and no error pending; removed afterwards with all it holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "dosdiensten/console.h"
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/for_tests.h"
#include "dosdiensten/host/disk/handles.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "support/files.h"

using testfiles::Exists;
using testfiles::IsDirectory;
using testfiles::ReadFile;
using testfiles::ScratchDirectory;
using testfiles::WriteFile;

// The length is cut to 16 bits: a string of 65536 bytes would pass length 0.
inline TextView Text(const std::string& text) {
    return TextView(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
}

constexpr uint8_t DriveC = 2, DriveD = 3; // 0 = A:

class ScratchDrive : public ::testing::Test {
  protected:
    void SetUp() override {
        host::ResetHandles();
        scratch_.emplace();
        root = scratch_->path();
        host::MapDrive(DriveC, root.c_str());
        host::SetCurrentDriveNumber(DriveC);
        IoError = 0;
        LastDosError = 0;
    }

    void TearDown() override {
        host::ResetHandles();
        scratch_.reset();
        host::ResetDrives();
        IoError = 0;
        LastDosError = 0;
    }

    std::string Path(const std::string& below) const { return root + "/" + below; }

    void MakeFile(const std::string& below, size_t size = 0) const {
        WriteFile(Path(below), std::string(size, 'x'));
    }

    void MakeDirectory(const std::string& below) const { testfiles::MakeDirectory(Path(below)); }

    // Whether this file system keeps user.* extended attributes.
    bool KeepsExtendedAttributes() const {
        std::string probe = Path(".xattr-probe");
        WriteFile(probe, "");
        bool keeps = testfiles::SetDosAttributes(probe, 0);
        // Left behind, the probe could turn up in a later search of the root.
        unlink(probe.c_str());
        return keeps;
    }

    std::string root;

  private:
    // Optional, so that the directory lives from SetUp to TearDown and not as long as the fixture
    // object.
    std::optional<ScratchDirectory> scratch_;
};

// For the test body itself: GTEST_SKIP returns from the function it stands in, so in a helper it
// would leave just the helper.
#define REQUIRE_EXTENDED_ATTRIBUTES()                                                                        \
    do {                                                                                                     \
        if (!KeepsExtendedAttributes())                                                                      \
            GTEST_SKIP() << "the file system of " << root << " keeps no user.* extended attributes";         \
    } while (0)
