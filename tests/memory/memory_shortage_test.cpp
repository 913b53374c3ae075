// The MS-DOS functions of the layer with each of their allocations failing in turn, through an
// operator new of this test's own: every call gives error 8 where memory failed it, never lets
// std::bad_alloc out, keeps no descriptor it opened, and works as before once memory is there again.
// With the trace on, the trace's own looks may fail as well: the call then still does its work.
// Before the program's first step a failing allocation ends the run as a set-up failure, 254.

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <string>

#include "dosdiensten/host/process/memory_shortage.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "host/scratch_drive.h"
#include "support/test_names.h"

namespace {

// The allocation that is to fail, counted from the arming; 0: none.
long failAt = 0;
long counted = 0;
bool failed = false;

void* Allocate(size_t size) {
    for (;;) {
        const bool fail = failAt > 0 && ++counted == failAt;
        if (fail)
            failed = true;
        else if (void* block = malloc(size != 0 ? size : 1))
            return block;
        // As the run-time's own operator new: the new-handler where there is one, else bad_alloc.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* block) noexcept {
    free(block);
}
void operator delete[](void* block) noexcept {
    free(block);
}
void operator delete(void* block, size_t) noexcept {
    free(block);
}
void operator delete[](void* block, size_t) noexcept {
    free(block);
}

namespace {

int OpenDescriptors() {
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr)
            ++count;
        closedir(fds);
    }
    return count;
}

// One or a few MS-DOS calls, as a program makes them; the first error met, or 0.
struct Scenario {
    const char* name;
    std::function<uint16_t()> calls;
};

uint16_t EachFound(const char* pattern) {
    if (msdos::Status first = msdos::FindFirst(pattern, Hidden | SystemFile | Directory); !first.Ok())
        return first.Error();
    for (;;)
        if (msdos::Status next = msdos::FindNext(); !next.Ok())
            return next.Error() == msdos::kNoMoreFiles ? 0 : next.Error();
}

uint16_t Closed(msdos::Result<uint16_t> opened) {
    if (!opened.Ok())
        return opened.Error();
    return msdos::CloseHandle(opened.Value()).Error();
}

const Scenario scenarios[] = {
    // Names that stand for themselves, aliases, a link within the drive, a directory.
    {"SearchEveryEntry", [] { return EachFound("*.*"); }},
    {"SearchBelow", [] { return EachFound("SUB\\*.*"); }},
    {"SearchOneAlias", [] { return EachFound("LANGEN~2.TEK"); }},
    {"SearchOneName", [] { return EachFound("SUB\\WEG.TXT"); }},
    {"GetAttributes", [] { return msdos::GetAttributes("SUB\\LANGEN~1.TEK").Error(); }},
    {"SetAttributes", [] { return msdos::SetAttributes("LANGEN~1.TEK", Hidden).Error(); }},
    {"CreateFile", [] { return Closed(msdos::CreateFile("SUB\\NIEUW.TXT", Hidden)); }},
    {"OpenFile", [] { return Closed(msdos::OpenFile("LINK", msdos::kReadWriteAccess)); }},
    {"DeleteFile", [] { return msdos::DeleteFile("SUB\\WEG.TXT").Error(); }},
    {"RenameFile", [] { return msdos::RenameFile("LANGEN~3.TEK", "SUB\\KORT.TXT").Error(); }},
    {"MakeDirectory", [] { return msdos::MakeDirectory("SUB\\NIEUW").Error(); }},
    {"RemoveDirectory", [] { return msdos::RemoveDirectory("LEEG").Error(); }},
    {"ChangeDirectory",
     [] {
         if (msdos::Status changed = msdos::ChangeDirectory("SUB"); !changed.Ok())
             return changed.Error();
         char current[64];
         if (msdos::Status got = msdos::GetCurrentDirectory(0, current); !got.Ok())
             return got.Error();
         return static_cast<uint16_t>(std::string(current) == "SUB" ? 0 : 0xFFFF);
     }},
    // 36h fails in one way only, as for an invalid drive.
    {"DriveFigures",
     [] {
         const bool invalid = msdos::GetDriveFigures(0).sectorsPerCluster == msdos::kInvalidDriveSectors;
         return invalid ? msdos::kNotEnoughMemory : msdos::kNoError;
     }},
};

TEST_CASE_NAMES(Scenario)

class MemoryShortage : public ScratchDrive, public testing::WithParamInterface<std::tuple<Scenario, bool>> {
  protected:
    void SetUp() override {
        // The trace, once opened, stays open for the process; the cases without it turn it off.
        static bool traceOpen = false;
        if (std::get<1>(GetParam()) && !traceOpen) {
            setenv("DOSDIENSTEN_TRACE", (trace_.path() + "/trace").c_str(), 1);
            host::trace::OpenFromEnvironment();
            traceOpen = true;
        }
        host::tracing = std::get<1>(GetParam());
        host::BeginSetUp();
        host::EndSetUp();
        ScratchDrive::SetUp();
    }

    // A fresh drive each time: the calls change it.
    void MakeEntries() {
        ScratchDrive::TearDown();
        ScratchDrive::SetUp();
        MakeDirectory("SUB");
        MakeDirectory("LEEG");
        for (int i = 0; i < 12; ++i) {
            MakeFile("Lange naam " + std::to_string(i) + ".tekst");
            MakeFile("SUB/Lange naam " + std::to_string(i) + ".tekst");
        }
        MakeFile("SUB/WEG.TXT");
        MakeFile("KORT.TXT");
        ASSERT_EQ(symlink("KORT.TXT", Path("LINK").c_str()), 0);
        ASSERT_EQ(symlink("../KORT.TXT", Path("SUB/TERUG").c_str()), 0);
    }

    // Every slot of the search table holds a listing, each with its descriptor: a search of the
    // calls then takes the place of another's, and a descriptor kept shows as one more.
    void FillSearchSlots() {
        for (int i = 0; i < 40; ++i)
            (void)msdos::FindFirst("*.*", 0);
    }

  private:
    static inline ScratchDirectory trace_;
};

TEST_P(MemoryShortage, EachAllocationThatFailsGivesEightAndNothingEscapes) {
    const Scenario& scenario = std::get<0>(GetParam());
    const bool traced = std::get<1>(GetParam());
    MakeEntries();
    const uint16_t expected = scenario.calls();
    ASSERT_EQ(expected, 0) << "the calls without a shortage";
    bool someFailed = false;
    for (long at = 1;; ++at) {
        SCOPED_TRACE("allocation " + std::to_string(at) + " fails");
        MakeEntries();
        FillSearchSlots();
        const int descriptors = OpenDescriptors();
        uint16_t error = 0;
        bool escaped = false;
        counted = 0;
        failed = false;
        failAt = at;
        try {
            error = scenario.calls();
        } catch (const std::bad_alloc&) {
            escaped = true;
        }
        failAt = 0;
        ASSERT_FALSE(escaped) << "std::bad_alloc left the layer";
        if (!failed)
            break;
        someFailed = true;
        if (traced)
            EXPECT_TRUE(error == msdos::kNotEnoughMemory || error == expected) << error;
        else
            EXPECT_EQ(error, msdos::kNotEnoughMemory);
        if (error == msdos::kNotEnoughMemory) {
            // A call that succeeded may keep what it opened (a current directory); one that failed
            // keeps nothing.
            EXPECT_LE(OpenDescriptors(), descriptors) << "a descriptor kept";
            // Memory there again, the calls as before; a search begins anew.
            MakeEntries();
            EXPECT_EQ(scenario.calls(), expected) << "after the shortage";
        }
        ASSERT_LT(at, 100000);
    }
    if (!traced && std::string(scenario.name) != "DriveFigures")
        EXPECT_TRUE(someFailed) << "the calls allocate nothing: the test shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Calls, MemoryShortage, testing::Combine(testing::ValuesIn(scenarios), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Traced" : "");
                         });

// Before the program's first step there is nothing to fail but the run: the cause on standard
// error, exit 254.
TEST(MemoryShortageAtSetUp, EndsTheRunWith254AndTheCause) {
    EXPECT_EXIT(
        {
            host::BeginSetUp();
            failAt = 1;
            counted = 0;
            std::string* made = new std::string("set-up");
            delete made;
            _exit(0);
        },
        testing::ExitedWithCode(254), "not enough memory to start: Cannot allocate memory");
}

} // namespace
