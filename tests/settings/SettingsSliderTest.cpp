#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SettingsComponentTestSupport.h"
#include "settings/GlassSlider.h"
#include "settings/SettingsSlider.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::test {
namespace {

using ui::Binding;

class SettingsSliderTest : public SettingsComponentTest {
protected:
    // The window point of `value` on `slider`'s track: the knob's centre travels from 8 points
    // in to 8 points before the end.
    static graphics::Point pointOf(const ui::Slider& slider, double value) {
        const double fraction = (value - slider.minValue()) / (slider.maxValue() - slider.minValue());
        return along(slider, 8 + fraction * (slider.bounds().size.width - 16));
    }
};

// What both sliders show beside the knob and say to an accessibility reader, for the values
// worth telling apart: halves round away from zero, per cent has no blank, the knob snaps.
TEST_F(SettingsSliderTest, ValueTextsRoundHalvesAwayFromZero) {
    struct Case {
        const char* what;
        bool glass;
        double value;
        SettingsSliderRange range;
        SettingsSliderUnit unit;
        std::string shown, spoken;
        double knob;
    };
    const SettingsSliderUnit pt = SettingsSliderUnit::points(), percent = SettingsSliderUnit::percent();
    const Case cases[] = {
        {"a half rounds up", false, 12.5, {10, 22}, pt, "13 pt", "13 points", 13},
        {"just below a half rounds down", false, 12.49, {10, 22}, pt, "12 pt", "12 points", 12},
        {"a negative half rounds away from zero (the knob counts from -20)", false, -12.5, {-20, 0}, pt, "-13 pt", "-13 points", -12},
        {"per cent keeps its blank", false, 92, {20, 100}, percent, "92 %", "92 percent", 92},
        {"glass 0.8", true, 0.8, {0, 1}, {}, "80%", "80%", 0.8},
        {"glass 0.17", true, 0.17, {0, 1}, {}, "17%", "17%", 0.17},
        {"glass at 0", true, 0, {0, 1}, {}, "0%", "0%", 0},
        {"glass at 1", true, 1, {0, 1}, {}, "100%", "100%", 1},
        {"glass half a per cent", true, 0.125, {0, 1}, {}, "13%", "13%", 0.13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedBinding<double> value(c.value);
        std::shared_ptr<ui::View> view;
        std::shared_ptr<ui::Slider> slider;
        std::string shown;
        if (c.glass) {
            auto glass = GlassSlider::create({.title = "Darkness", .value = value.binding(), .range = c.range});
            shown = glass->percentLabel()->stringValue();
            slider = glass->slider();
            view = glass;
        } else {
            auto plain = SettingsSlider::create(
                {.title = "Icon size", .value = value.binding(), .range = c.range, .unit = c.unit});
            shown = plain->valueLabel()->stringValue();
            slider = plain->slider();
            view = plain;
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(slider->accessibilityValue(), c.spoken);
        EXPECT_EQ(slider->accessibilityLabel(), c.glass ? "Darkness" : "Icon size");
        EXPECT_DOUBLE_EQ(slider->doubleValue(), c.knob);
        EXPECT_TRUE(value.writes->empty()) << "showing a value writes nothing";
    }
}

// A drag writes each whole step it passes, once, in order; the bound value changed elsewhere
// moves the knob without a write; so does a range change, which also never strands the knob at
// a bound that rose and fell again.
TEST_F(SettingsSliderTest, DragsWriteEveryStepAndOutsideChangesWriteNothing) {
    RecordedBinding<double> inset(10);
    auto row = show(SettingsSlider::create({.title = "Content inset",
                                            .value = inset.binding(),
                                            .range = {0, 24},
                                            .unit = SettingsSliderUnit::points()}),
                    {20, 20, 400, 60});
    const ui::Slider& slider = *row->slider();
    harness->mouseDown(pointOf(slider, 10));
    for (double v = 10.25; v <= 20.1; v += 0.25) harness->mouseDragged(pointOf(slider, v));
    harness->mouseUp(pointOf(slider, 20));
    EXPECT_EQ(*inset.writes, (std::vector<double>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(row->valueLabel()->stringValue(), "20 pt");
    EXPECT_EQ(slider.accessibilityValue(), "20 points");

    inset.writes->clear();
    inset.outside.set(12);  // an undo
    EXPECT_EQ(slider.doubleValue(), 12);
    EXPECT_EQ(row->valueLabel()->stringValue(), "12 pt");
    row->setRange({15, 24});
    EXPECT_EQ(slider.doubleValue(), 15);
    EXPECT_EQ(slider.minValue(), 15);
    EXPECT_EQ(row->valueLabel()->stringValue(), "12 pt");
    row->setRange({0, 24});
    EXPECT_EQ(slider.doubleValue(), 12);
    EXPECT_TRUE(inset.writes->empty());

    // Beyond either end the slider writes its bound, never a value outside the range.
    row->setRange({15, 24});
    harness->mouseDown(pointOf(slider, 20));
    harness->mouseDragged(pointOf(slider, 40));
    harness->mouseDragged(pointOf(slider, -40));
    harness->mouseUp(pointOf(slider, -40));
    EXPECT_EQ(*inset.writes, (std::vector<double>{20, 24, 15}));
}

// Hundredths land on the decimal values themselves (17 steps are 0.17, not a neighbour of it),
// so what a drag stores compares equal to the same value typed into a document.
TEST_F(SettingsSliderTest, GlassDragsWriteWholeHundredths) {
    RecordedBinding<double> darkness(0.45);
    auto row = show(GlassSlider::create({.title = "Darkness", .value = darkness.binding(), .range = {0, 0.8}}),
                    {20, 20, 500, 30});
    const ui::Slider& slider = *row->slider();
    EXPECT_EQ(row->titleLabel()->frame().size.width, 165);
    EXPECT_EQ(row->percentLabel()->frame().size.width, 38);
    EXPECT_EQ(row->percentLabel()->frame().maxX(), 500);
    harness->mouseDown(pointOf(slider, 0.45));
    for (double v = 0.45; v >= 0.1; v -= 0.004) harness->mouseDragged(pointOf(slider, v));
    harness->mouseDragged(pointOf(slider, 0.17));
    harness->mouseDragged(pointOf(slider, 2));
    harness->mouseUp(pointOf(slider, 2));
    ASSERT_GT(darkness.writes->size(), 30u);
    for (double v : *darkness.writes) EXPECT_EQ(v, std::round(v * 100) / 100) << v;
    EXPECT_EQ(darkness.writes->at(darkness.writes->size() - 2), 0.17);
    EXPECT_EQ(darkness.writes->back(), 0.8);
    EXPECT_EQ(row->percentLabel()->stringValue(), "80%");
}

// The slider over 0 to 160 by 1 draws the plain track: no row of marks along its edge, and
// the value text sits at the trailing end above it.
TEST_F(SettingsSliderTest, TheTrackCarriesNoTickMarks) {
    RecordedBinding<double> top(20);
    auto row = show(SettingsSlider::create({.title = "Top inset",
                                            .value = top.binding(),
                                            .range = {0, 160},
                                            .unit = SettingsSliderUnit::points()}),
                    {20, 20, 400, 60});
    EXPECT_EQ(row->valueLabel()->frame().maxX(), 400);
    EXPECT_EQ(row->slider()->frame().size.width, 400);
    const graphics::Image image = row->slider()->cacheDisplay(row->slider()->bounds());
    ASSERT_FALSE(image.isNull());
    // Marks would stand in the bottom row; the knob (16 points) and the track stay clear of it.
    ASSERT_EQ(image.pixelHeight(), 20);
    int marked = 0;
    for (int y : {0, image.pixelHeight() - 1})
        for (int x = 0; x < image.pixelWidth(); ++x) marked += image.pixel(x, y).a != 0;
    EXPECT_EQ(marked, 0);
}

TEST_F(SettingsSliderTest, UnitsFollowTheLanguageChosenWhenTheyAreMade) {
    DashboardLocalization::shared().setPreference("ru");
    const SettingsSliderUnit pt = SettingsSliderUnit::points(), percent = SettingsSliderUnit::percent();
    EXPECT_EQ(pt.shown, "пт");
    EXPECT_EQ(pt.spoken, "пунктов");
    EXPECT_EQ(percent.shown, "%");
    EXPECT_EQ(percent.spoken, "процентов");
}

}  // namespace
}  // namespace vintrel::test
