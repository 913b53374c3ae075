// A failing check shows the screen of every program still under test, so that it can be read
// without running the test again.

#include "harness/terminal_session.h"

#include <gtest/gtest.h>

#include <iostream>

namespace e2e {
namespace {

class ScreenOnFailure : public testing::EmptyTestEventListener {
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed())
            return;
        std::string message = result.message();
        for (const TerminalSession* session : LiveSessions()) {
            std::string description = session->Describe();
            // A failed wait has the screen in its message already.
            if (message.find(description.substr(0, description.find(')') + 1)) != std::string::npos)
                continue;
            std::cout << description << std::flush;
        }
    }
};

struct Registration {
    Registration() { testing::UnitTest::GetInstance()->listeners().Append(new ScreenOnFailure); }
} registration;

} // namespace
} // namespace e2e
