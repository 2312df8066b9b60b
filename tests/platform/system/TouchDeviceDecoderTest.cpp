/*
 * Feeds hand-made evdev events to TouchDeviceDecoder and compares the reports that come out, so no
 * device is needed. Slot, tracking id and position events only change the decoder's state; a
 * SYN_REPORT turns that state into one report, with positions scaled to 0 to 1 and y flipped to
 * grow upward. The last test turns to TouchDevice itself, on a folder that does not exist.
 */
#include "platform/system/TouchDeviceDecoder.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include "platform/foundation/Log.h"
#include "platform/system/TouchDevice.h"

namespace vintrel::system {
namespace {

// The two ranges differ, so mixing up the axes would show: x 250 of 1000 gives 0.25, and y 100 of
// 500 gives 1 - 0.2 = 0.8.
constexpr TouchAxisRange xRange{0, 1000};
constexpr TouchAxisRange yRange{0, 500};

// The time is left at 0 because a report takes its timestamp from the synchronisation event.
TouchDeviceEvent abs(std::uint16_t code, std::int32_t value) { return {EV_ABS, code, value, 0}; }
TouchDeviceEvent syn(double time) { return {EV_SYN, SYN_REPORT, 0, time}; }

std::vector<TouchDeviceReport> decode(TouchDeviceDecoder& decoder, const std::vector<TouchDeviceEvent>& events) {
    std::vector<TouchDeviceReport> reports;
    for (const auto& e : events)
        if (auto report = decoder.feed(e))
            reports.push_back(*report);
    return reports;
}

// Two fingers land, one moves, the first lifts, then the second: as a touchpad reports it.
TEST(TouchDeviceDecoder, SlotProtocolBecomesOneReportPerSynchronisation) {
    TouchDeviceDecoder decoder(xRange, yRange, 5);
    const auto reports = decode(decoder, {
        abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, 40), abs(ABS_MT_POSITION_X, 250), abs(ABS_MT_POSITION_Y, 100),
        {EV_KEY, BTN_TOUCH, 1, 0}, abs(ABS_X, 250), syn(1.0),
        abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 41), abs(ABS_MT_POSITION_X, 750), abs(ABS_MT_POSITION_Y, 400),
        syn(1.01),
        abs(ABS_MT_POSITION_X, 800), syn(1.02),  // slot 1 is still selected
        abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, -1), syn(1.03),
        abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, -1), syn(1.04),
        syn(1.05),
    });
    // The key event and ABS_X leave no trace in the first report. At 1.03 slot 0 is gone while
    // slot 1 keeps its last x, 800 of 1000 = 0.8. A synchronisation with no finger down still
    // gives a report, an empty one.
    const std::vector<TouchDeviceReport> expected{
        {{{40, 0.25, 0.8}}, 1.0},
        {{{40, 0.25, 0.8}, {41, 0.75, 0.2}}, 1.01},
        {{{40, 0.25, 0.8}, {41, 0.8, 0.2}}, 1.02},
        {{{41, 0.8, 0.2}}, 1.03},
        {{}, 1.04},
        {{}, 1.05},
    };
    ASSERT_EQ(reports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(reports[i].timestamp, expected[i].timestamp);
        ASSERT_EQ(reports[i].contacts.size(), expected[i].contacts.size()) << i;
        for (std::size_t k = 0; k < expected[i].contacts.size(); ++k) {
            EXPECT_EQ(reports[i].contacts[k].id, expected[i].contacts[k].id);
            EXPECT_DOUBLE_EQ(reports[i].contacts[k].x, expected[i].contacts[k].x);
            EXPECT_DOUBLE_EQ(reports[i].contacts[k].y, expected[i].contacts[k].y) << "y grows upward";
        }
    }
}

TEST(TouchDeviceDecoder, HostileInputIsIgnoredRatherThanTrusted) {
    // Slots outside the device's range, an empty axis range and a huge slot count.
    TouchDeviceDecoder decoder({100, 100}, {-50, 50}, 1'000'000);
    // Ids 5 and 6 follow a slot number that is out of range and must not land in another slot;
    // only id 7 in slot 2 counts. SYN_DROPPED produces no report of its own.
    const auto reports = decode(decoder, {
        abs(ABS_MT_SLOT, -3), abs(ABS_MT_TRACKING_ID, 5),
        abs(ABS_MT_SLOT, TouchDeviceDecoder::maximumSlots), abs(ABS_MT_TRACKING_ID, 6),
        abs(ABS_MT_SLOT, 2), abs(ABS_MT_TRACKING_ID, 7), abs(ABS_MT_POSITION_X, 100), abs(ABS_MT_POSITION_Y, 0),
        {EV_SYN, SYN_DROPPED, 0, 0},
        syn(2.0),
    });
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].contacts.size(), 1u);
    // The empty x range gives 0 where scaling would divide by zero; y 0 lies midway between -50
    // and 50, hence 0.5.
    EXPECT_EQ(reports[0].contacts[0], (TouchContact{7, 0.0, 0.5}));
}

TEST(TouchDeviceDecoder, FingersDownWhenTheDeviceOpensAreReported) {
    TouchDeviceDecoder decoder(xRange, yRange, 3);
    // Evdev sends only changes, so a finger that is already down has to be put in by hand: slot 1,
    // id 9, raw position 500, 250.
    decoder.preloadSlot(1, 9, 500, 250);
    // The move below names no slot, so the decoder must be told which one the device has selected.
    decoder.selectSlot(1);
    const auto reports = decode(decoder, {abs(ABS_MT_POSITION_X, 1000), syn(3.0)});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].contacts, (std::vector<TouchContact>{{9, 1.0, 0.5}}));
}

TEST(TouchDevice, WithoutATouchpadStartsNothingAndSaysSoOnce) {
    std::vector<std::string> lines;
    foundation::setLogHandler([&](std::string_view line) { lines.emplace_back(line); });
    TouchDevice device(VINTREL_TEST_DATA_DIR "/no-such-input-folder");
    EXPECT_EQ(device.start([](const std::vector<TouchContact>&, double) {}), 0);
    foundation::setLogHandler(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"No touchpad readable through evdev: no input device in " VINTREL_TEST_DATA_DIR
                                              "/no-such-input-folder is a touchpad"});
    EXPECT_FALSE(TouchDevice::isTouchpad("/dev/null"));
}

}  // namespace
}  // namespace vintrel::system
