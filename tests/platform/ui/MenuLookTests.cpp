#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>

#include "UiTestSupport.h"
#include "platform/ui/MenuStylePrivate.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui::test {
namespace {

using detail::MenuStyle;

QColor expected(const DynamicColor& color, Appearance appearance) {
    const graphics::Color c = color.resolved(appearance);
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The darkest pixel's distance from `background` inside `area`: how much was drawn there.
int inkIn(const QImage& image, const QRect& area, QColor background) {
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            most = std::max({most, std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                             std::abs(c.blue() - background.blue())});
        }
    return most;
}

class MenuLookTest : public UiTest {
protected:
    void TearDown() override {
        Application::shared().setAppearanceForTesting(std::nullopt);
        UiTest::TearDown();
    }
};

// The language menu's shape: a chosen item among others, a separator and a dimmed item, in
// each appearance.
TEST_F(MenuLookTest, AMenuIsARoundedPanelWithACheckMarkBesideTheChosenItem) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        Application::shared().setAppearanceForTesting(appearance);
        QMenu menu;
        detail::styleMenu(menu);
        QAction* chosen = menu.addAction("English");
        chosen->setCheckable(true);
        chosen->setChecked(true);
        QAction* other = menu.addAction("Русский");
        menu.addSeparator();
        menu.addAction("Disabled")->setEnabled(false);
        menu.setActiveAction(other);
        menu.resize(menu.sizeHint());
        const QImage image = menu.grab().toImage();
        const QColor background = expected(SystemColor::windowBackground(), appearance);

        // The design's face and spacing.
        EXPECT_EQ(menu.font().pixelSize(), 14);
        EXPECT_TRUE(menu.font().families().contains("Inter"));
        const QRect chosenRow = menu.actionGeometry(chosen);
        const QRect otherRow = menu.actionGeometry(other);
        EXPECT_EQ(chosenRow.height(), MenuStyle::kItemHeight);
        EXPECT_EQ(chosenRow.top(), MenuStyle::kPanelMargin);
        EXPECT_EQ(chosenRow.left(), MenuStyle::kPanelMargin);

        // The panel in the appearance's window colour, cut round at its corners (no
        // compositing manager here to make a clear corner show what lies beneath).
        EXPECT_TRUE(near(image.pixelColor(menu.width() / 2, 2), background));
        EXPECT_FALSE(menu.mask().isEmpty());
        EXPECT_FALSE(menu.mask().contains(QPoint(0, 0)));
        EXPECT_FALSE(menu.mask().contains(QPoint(menu.width() - 1, menu.height() - 1)));
        EXPECT_TRUE(menu.mask().contains(QPoint(menu.width() / 2, 0)));
        EXPECT_TRUE(menu.mask().contains(QPoint(0, menu.height() / 2)));

        // A check mark in the chosen row's check column, nothing in the other's: no box.
        const QRect checkColumn(chosenRow.left() + MenuStyle::kItemInset, chosenRow.top() + 4, MenuStyle::kCheckColumn - 6,
                                chosenRow.height() - 8);
        EXPECT_GT(inkIn(image, checkColumn, background), 100);
        const QRect emptyColumn = checkColumn.translated(0, otherRow.top() - chosenRow.top());
        // The hovered row stands on the accent's plate, its text white.
        const QColor accent = expected(DynamicColor(SystemColor::accent()), appearance);
        EXPECT_TRUE(near(image.pixelColor(emptyColumn.center()), accent));
        EXPECT_EQ(inkIn(image, emptyColumn, accent), 0);
        // Titles start after the check column.
        const QRect chosenTitle(checkColumn.right() + 4, chosenRow.top() + 4, 30, chosenRow.height() - 8);
        EXPECT_GT(inkIn(image, chosenTitle, background), 100);
    }
}

// A menu that lives on (the tray's) takes the appearance the program has when it opens next:
// styling it again changes nothing until the appearance changes, then draws the other one.
TEST_F(MenuLookTest, AMenuStyledAgainFollowsTheAppearance) {
    Application::shared().setAppearanceForTesting(Appearance::light);
    QMenu menu;
    EXPECT_TRUE(detail::styleMenu(menu));
    const QStyle* light = menu.style();
    EXPECT_FALSE(detail::styleMenu(menu));
    EXPECT_EQ(menu.style(), light);
    Application::shared().setAppearanceForTesting(Appearance::dark);
    EXPECT_TRUE(detail::styleMenu(menu));
    const auto* dark = dynamic_cast<const MenuStyle*>(menu.style());
    ASSERT_NE(dark, nullptr);
    EXPECT_TRUE(dark->isDark());
    EXPECT_EQ(menu.font().pixelSize(), 14);
}

}  // namespace
}  // namespace vintrel::ui::test
