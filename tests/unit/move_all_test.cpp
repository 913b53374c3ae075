#include <errno.h>
#include <gtest/gtest.h>

#include <vector>

#include "dosdiensten/host/system/descriptors.h"

namespace {

// A host call's answers in turn: a count moved (errno untouched, as a call that succeeds leaves
// it), or -1 with its errno.
struct Answer {
    ssize_t moved;
    int error;
};

TEST(MoveAll, GoesOnAfterShortCountsAndEintrAndStopsAtAnEndOrAnError) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        size_t moved;
        int error; // errno after a stop short of the count
    } cases[] = {
        {"all at once", {{16, 0}}, 16, 0},
        {"in short pieces", {{5, 0}, {1, 0}, {10, 0}}, 16, 0},
        {"again after EINTR", {{-1, EINTR}, {8, 0}, {-1, EINTR}, {8, 0}}, 16, 0},
        {"the end of a file", {{6, 0}, {0, 0}}, 6, 0},
        {"an error after some", {{9, 0}, {-1, EIO}}, 9, EIO},
        {"an error at once", {{-1, ENOSPC}}, 0, ENOSPC},
    };
    for (const Case& c : cases) {
        size_t call = 0;
        std::vector<size_t> offsets;
        errno = EBADF; // what an earlier call left
        const size_t moved = host::MoveAll(16, [&](size_t done) -> ssize_t {
            offsets.push_back(done);
            const Answer answer = c.answers.at(call++);
            if (answer.moved < 0)
                errno = answer.error;
            return answer.moved;
        });
        EXPECT_EQ(moved, c.moved) << c.what;
        EXPECT_EQ(call, c.answers.size()) << c.what << ": every answer taken, no call after the last";
        if (moved < 16)
            EXPECT_EQ(errno, c.error) << c.what;
        // Each call starts where the bytes moved so far end.
        size_t expected = 0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            EXPECT_EQ(offsets[i], expected) << c.what << ", call " << i;
            if (c.answers[i].moved > 0)
                expected += static_cast<size_t>(c.answers[i].moved);
        }
    }
}

TEST(MoveAll, MovesNothingForNoBytes) {
    bool called = false;
    EXPECT_EQ(host::MoveAll(0, [&](size_t) -> ssize_t {
                  called = true;
                  return 0;
              }),
              0u);
    EXPECT_FALSE(called);
}

} // namespace
