#include "shell/CursorPin.h"

#include <gtest/gtest.h>

#include "shell/TouchTestSupport.h"

namespace vintrel {
namespace {

using system::PointerLocation;

// Records what the pin does to the pointer; the "mouse" moves it between frames.
class FakePointer final : public system::Pointer {
public:
    std::optional<PointerLocation> location() override { return readable ? std::optional(position) : std::nullopt; }
    void warp(PointerLocation to) override {
        position = to;
        ++warps;
    }
    void associateWithMouse() override { ++associations; }

    PointerLocation position{100, 100};
    bool readable = true;
    int warps = 0;
    int associations = 0;
};

TEST(CursorPin, HoldsThePointerWhereTheFingersLandedDuringAPinch) {
    FakePointer pointer;
    CursorPin pin;
    const auto fingers = test::hand(0.2);
    pin.update(test::frame(fingers, 10.0), false, pointer);  // fingers land at (100, 100)
    EXPECT_EQ(pointer.warps, 0);

    pointer.position = {130, 90};  // the first finger movements drag the pointer
    pin.update(test::frame(fingers, 10.4), true, pointer);
    EXPECT_EQ(pointer.position, (PointerLocation{100, 100})) << "recognised within a second: back to the landing";

    for (double t : {10.5, 10.6, 12.0}) {
        pointer.position = {140, 80};
        pin.update(test::frame(fingers, t), true, pointer);
        EXPECT_EQ(pointer.position, (PointerLocation{100, 100}));
    }
    EXPECT_EQ(pointer.associations, 0);

    // The pinch ends: the pointer is let go once, and stays free afterwards.
    pin.update(test::frame(fingers, 12.1), false, pointer);
    pin.update(test::frame({}, 12.2), false, pointer);
    EXPECT_EQ(pointer.associations, 1);
    EXPECT_EQ(pin.location, std::nullopt);
}

TEST(CursorPin, ALateRecognitionPinsWhereThePointerIsThen) {
    FakePointer pointer;
    CursorPin pin;
    const auto fingers = test::hand(0.2);
    pin.update(test::frame(fingers, 10.0), false, pointer);
    pointer.position = {300, 200};
    pin.update(test::frame(fingers, 11.2), true, pointer);
    EXPECT_EQ(pin.location, (PointerLocation{300, 200}));

    // Fewer than two fingers end the pin and forget the landing.
    pin.update(test::frame({{1, 0.5, 0.5}}, 11.3), true, pointer);
    EXPECT_EQ(pointer.associations, 1);
    EXPECT_EQ(pin.multiFingerStart, std::nullopt);
}

TEST(CursorPin, AnUnreadablePointerPinsNothing) {
    FakePointer pointer;
    pointer.readable = false;
    CursorPin pin;
    pin.update(test::frame(test::hand(0.2), 1), true, pointer);
    EXPECT_EQ(pin.location, std::nullopt);
    EXPECT_EQ(pointer.warps, 0);
    pin.release(pointer);
    EXPECT_EQ(pointer.associations, 0) << "nothing was pinned, so nothing is released";
}

}  // namespace
}  // namespace vintrel
