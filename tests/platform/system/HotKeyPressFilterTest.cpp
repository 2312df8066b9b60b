#include "platform/system/HotKeyPressFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintrel::system {
namespace {

// Key events of the grabbed key as the server delivers them: 'p' a press, 'r' a release, each
// with its server time.
struct KeyEvent {
    char kind;
    std::uint32_t time;
};

int newPresses(const std::vector<KeyEvent>& events) {
    HotKeyPressFilter filter;
    int count = 0;
    for (const auto& e : events) {
        if (e.kind == 'r')
            filter.released(e.time);
        else if (filter.pressed(e.time))
            ++count;
    }
    return count;
}

TEST(HotKeyPressFilter, CountsPressesOfTheUserNotRepeatsOfTheServer) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> events;
        int presses;
    };
    const Case cases[] = {
        {"OnePress", {{'p', 100}, {'r', 180}}, 1},
        // Recorded from a server holding the chord past its repeat delay.
        {"HeldKeyRepeats",
         {{'p', 4657546}, {'r', 4658209}, {'p', 4658209}, {'r', 4658249}, {'p', 4658249}, {'r', 4658290},
          {'p', 4658290}, {'r', 4658330}},
         1},
        {"TwoQuickPresses", {{'p', 100}, {'r', 150}, {'p', 151}, {'r', 200}}, 2},
        {"HeldThenPressedAgain", {{'p', 100}, {'r', 700}, {'p', 700}, {'r', 740}, {'p', 900}, {'r', 950}}, 2},
        // A press whose release went to someone else (the grab was taken over meanwhile).
        {"PressWithoutRelease", {{'p', 100}, {'p', 300}}, 2},
        {"TimeWrapsAround", {{'p', 0xfffffff0u}, {'r', 5}, {'p', 5}, {'r', 9}, {'p', 20}}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newPresses(c.events), c.presses) << c.name;
}

}  // namespace
}  // namespace vintrel::system
