#pragma once
// The launcher's look for Qt's menus; platform/ui/*.cpp only (it brings in Qt).
#include <QProxyStyle>
#include <vector>

class QAction;
class QMenu;

namespace vintrel::ui {
class Menu;
}

namespace vintrel::ui::detail {

// Draws a QMenu as the launcher draws its popovers: a rounded panel in the window colour of
// the light or dark appearance with a hairline border, items in the interface's face at the
// size of the settings' menu titles, the hovered item on a rounded accent plate, symbol images
// in the text's colour, and a check mark (no box) beside the chosen item. The menu stays Qt's
// own: keyboard navigation, accessibility and placement at the screen's edges are untouched.
// The appearance is read when the style is made.
class MenuStyle : public QProxyStyle {
public:
    MenuStyle();

    // The panel's corner radius and margins, and an item's height and insets, in points.
    static constexpr int kCornerRadius = 10;
    static constexpr int kPanelMargin = 5;
    static constexpr int kItemHeight = 24;
    static constexpr int kSeparatorHeight = 11;
    static constexpr int kItemInset = 10;
    static constexpr int kCheckColumn = 18;
    static constexpr int kIconGap = 7;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void polish(QWidget* widget) override;

    // Whether it draws the dark appearance (else the light one).
    bool isDark() const { return dark_; }

private:
    bool dark_;
};

// Gives `menu` the launcher's look (a MenuStyle the menu owns, its font and palette) in the
// appearance the program has now. Call before the menu is first shown: a menu whose corners
// can be clear (a compositing manager blends windows) asks for a clear background then;
// without one its window is cut to the rounded panel. Called again on a menu that lives on (the
// tray's), it changes nothing unless the appearance changed since. True when it styled the menu.
bool styleMenu(QMenu& menu);

// Adds `menu`'s items to `qmenu` as the launcher shows them: titles as written (an ampersand
// marks no mnemonic), symbol images in the colour of their text, a check beside the chosen
// item, dimmed items disabled. One action per item, separators included, in order.
std::vector<QAction*> addMenuItems(QMenu& qmenu, const Menu& menu);

}  // namespace vintrel::ui::detail
