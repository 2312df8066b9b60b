/*
 * Checks a label for one line of text: update sets text and font, sizeThatFits measures with that
 * font, and setFrame followed by layout carries the frame to the text layer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "expansion/BlockTextLabelView.h"
#include "platform/graphics/TextLine.h"

namespace vintrel {
namespace {

TEST(BlockTextLabelView, FitsItsTextAndCapsTheProposedWidth) {
    auto label = BlockTextLabelView::create();
    EXPECT_EQ(label->textLayer()->string(), "");
    EXPECT_EQ(label->label().fontSize, 13);
    EXPECT_EQ(label->accessibilityRole(), "staticText");
    label->update({"Productivity apps", 17, graphics::FontWeight::semibold(), 0.5});
    const auto font = graphics::Font::system(17, graphics::FontWeight::semibold());
    const double natural = graphics::TextLine("Productivity apps", font).width();
    ASSERT_GT(natural, 40);
    // The natural width is above 40, so the proposal wins; the height stays one line.
    EXPECT_EQ(label->sizeThatFits(40), graphics::Size(40, font.metrics().lineHeight()));
    // With no proposal the width is rounded up to a whole point, so the last glyph has room.
    EXPECT_EQ(label->sizeThatFits(std::nullopt).width, std::ceil(natural));
    EXPECT_EQ(label->textLayer()->opacity(), 0.5);
    EXPECT_EQ(label->accessibilityValue(), "Productivity apps");
    EXPECT_EQ(label->accessibilityLabel(), "Productivity apps") << "readers name a text by its label";

    label->setFrame({0, 0, 120, 22});
    label->layout();
    EXPECT_EQ(label->textLayer()->frame(), graphics::Rect(0, 0, 120, 22));
    EXPECT_EQ(label->textLayer()->contentsScale(), 2);  // no window yet
}

TEST(BlockTextLabelView, ClicksPassThroughToTheViewsBehind) {
    auto behind = ui::View::create({0, 0, 200, 100});
    auto label = BlockTextLabelView::create();
    label->setFrame({0, 0, 200, 100});
    behind->addSubview(label);
    // The label covers this point and lies in front, so the parent is found only because the label
    // declines the hit.
    EXPECT_EQ(behind->hitTest({50, 50}), behind);
}

}  // namespace
}  // namespace vintrel
