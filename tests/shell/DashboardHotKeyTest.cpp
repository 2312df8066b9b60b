/*
 * Checks an object that keeps one requested shortcut registered with the system and takes it back
 * when suspended, refused or destroyed. The fake system is shared between the test and the hot
 * key, so its chord can still be read after the hot key is gone. Log lines are collected through a
 * handler that the fixture installs.
 */
#include "shell/DashboardHotKey.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/system/HotKey.h"

namespace vintrel {
namespace {

// Stands in for the display: remembers the one chord it holds and can refuse chords.
class FakeHotKey final : public system::HotKey {
public:
    // The held chord is dropped before the refusal is decided, so a refused registration leaves
    // nothing held.
    int registerChord(std::uint32_t keyCode, std::uint32_t modifierBits, PressHandler onPress) override {
        ++registrations;
        chord.reset();
        handler = nullptr;
        if (refuseWith != registered)
            return refuseWith;
        chord = std::make_pair(keyCode, modifierBits);
        handler = std::move(onPress);
        return registered;
    }
    void unregisterChord() override {
        chord.reset();
        handler = nullptr;
    }
    // Without a registered chord there is no handler, and a press has no effect.
    void press() {
        if (handler)
            handler();
    }

    std::optional<std::pair<std::uint32_t, std::uint32_t>> chord;
    PressHandler handler;
    // The success code means chords are accepted; any other value is returned as the error and
    // nothing is stored.
    int refuseWith = registered;
    int registrations = 0;
};

class DashboardHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::setLogHandler([this](std::string_view line) { logLines.emplace_back(line); });
        hotKey.setOnPress([this] { ++presses; });
    }
    // The handler captures the fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { foundation::setLogHandler(nullptr); }

    std::shared_ptr<FakeHotKey> system = std::make_shared<FakeHotKey>();
    // Declared after the fake because its initializer uses it.
    DashboardHotKey hotKey{system};
    std::vector<std::string> logLines;
    int presses = 0;
    const DashboardShortcut commandShiftL{37, DashboardShortcut::command | DashboardShortcut::shift, "L"};
    const DashboardShortcut controlOptionSpace{49, DashboardShortcut::control | DashboardShortcut::option, " "};
};

TEST_F(DashboardHotKeyTest, RegistersRunsThePressHandlerAndReRegistersOnEveryCall) {
    EXPECT_TRUE(hotKey.configure(commandShiftL));
    // The pair is the key code and the modifier bits: command with shift makes 9, and control with
    // option makes 6 further down.
    EXPECT_EQ(system->chord, std::make_pair(37u, 9u));
    system->press();
    EXPECT_EQ(presses, 1);
    // Asking for the same shortcut again is not skipped: the count rises to 2.
    EXPECT_TRUE(hotKey.configure(commandShiftL));
    EXPECT_EQ(system->registrations, 2);

    EXPECT_TRUE(hotKey.configure(std::nullopt));
    EXPECT_FALSE(hotKey.isRegistered());
    EXPECT_EQ(system->chord, std::nullopt);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(DashboardHotKeyTest, ARefusedShortcutLeavesNoRegistrationAndLogsOnce) {
    ASSERT_TRUE(hotKey.configure(commandShiftL));
    system->refuseWith = system::HotKey::badAccess;
    EXPECT_FALSE(hotKey.configure(controlOptionSpace));
    EXPECT_FALSE(hotKey.isRegistered());
    EXPECT_EQ(system->chord, std::nullopt) << "not even the previous shortcut";
    EXPECT_EQ(logLines, std::vector<std::string>{"Vintrel shortcut Alt+Super+Space could not be registered: 10"});
    // The request survives the refusal although nothing is registered. The 10 that ends the log
    // line is the error code the fake returned.
    EXPECT_EQ(hotKey.requestedShortcut(), controlOptionSpace);
}

TEST_F(DashboardHotKeyTest, SuspendHoldsTheShortcutBackUntilResume) {
    ASSERT_TRUE(hotKey.configure(commandShiftL));
    hotKey.suspend();
    EXPECT_EQ(system->chord, std::nullopt);
    EXPECT_TRUE(hotKey.configure(controlOptionSpace)) << "remembered, not registered";
    EXPECT_EQ(system->chord, std::nullopt);

    // Resuming registers the latest request, key 49, and not key 37, which was held when the
    // suspension began.
    hotKey.resume();
    EXPECT_EQ(system->chord, std::make_pair(49u, 6u));
    const int registrations = system->registrations;
    hotKey.resume();  // not suspended: nothing happens
    EXPECT_EQ(system->registrations, registrations);
}

TEST_F(DashboardHotKeyTest, PressesAfterTheHotKeyIsGoneDoNothing) {
    auto local = std::make_unique<DashboardHotKey>(system);
    int localPresses = 0;
    local->setOnPress([&] { ++localPresses; });
    ASSERT_TRUE(local->configure(commandShiftL));
    // This copy outlives the hot key, so calling it must neither reach the destroyed object nor
    // run the press handler.
    auto handler = system->handler;  // a press already on its way
    local.reset();
    EXPECT_EQ(system->chord, std::nullopt) << "released with the hot key";
    handler();
    EXPECT_EQ(localPresses, 0);
}

}  // namespace
}  // namespace vintrel
