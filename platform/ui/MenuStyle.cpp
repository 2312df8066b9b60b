/*
 * Measures and paints popup menus in the application's own colours, leaving whatever it does not
 * handle to Qt's Fusion style. styleMenu gives a menu its own style object, which settles on light
 * or dark when constructed and is replaced when the appearance has changed. Qt then asks
 * sizeFromContents for each item's size and drawControl to paint it. Both walk the same columns
 * (inset, check mark, icon, title, shortcut), so a change to one must be matched in the other or
 * text will be cut or misplaced.
 */
#include "platform/ui/MenuStylePrivate.h"

#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui::detail {

namespace {

// Resolves for the appearance passed in rather than the application's current one, so a menu keeps
// one set of colours for as long as it has its style.
QColor qColor(const DynamicColor& color, bool dark) {
    const graphics::Color c = color.resolved(dark ? Appearance::dark : Appearance::light);
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The interface's face at the size the settings give menu titles.
QFont menuFont() {
    QFont font;
    font.setFamilies({"Inter", "DejaVu Sans", "Noto Color Emoji"});
    font.setPixelSize(14);
    return font;
}

QPainterPath roundedPanel(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, MenuStyle::kCornerRadius, MenuStyle::kCornerRadius);
    return path;
}

// A menu title's own text and its shortcut, which Qt keeps after a tab.
std::pair<QString, QString> titleAndShortcut(const QString& text) {
    // "Open\tCtrl+O" gives "Open" and "Ctrl+O"; without a tab the whole text is the title and the
    // shortcut is empty, which later drops its gap as well.
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0) return {text, {}};
    return {text.left(tab), text.mid(tab + 1)};
}

constexpr int kIconSide = 16;
constexpr int kTextTrailing = 14;
constexpr int kShortcutGap = 24;
constexpr int kSelectionRadius = 5;

}  // namespace

// The proxy takes ownership of the Fusion style handed to it.
MenuStyle::MenuStyle() : QProxyStyle(QStyleFactory::create("Fusion")), dark_(Application::shared().appearance() == Appearance::dark) {}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth: return 0;  // the panel draws its own hairline
    case PM_MenuHMargin:
    case PM_MenuVMargin: return kPanelMargin;
    case PM_MenuDesktopFrameWidth: return 0;
    case PM_SmallIconSize: return kIconSide;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int MenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returned) const {
    switch (hint) {
    case SH_Menu_Mask:
        // Without a compositing manager a clear corner would show black: cut the window.
        if (WindowSystem::hasCompositingManager() || option == nullptr) return 0;
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returned)) {
            // The region is made of whole pixels, so the cut corners have hard edges; returning 1
            // tells Qt that the mask was filled in.
            mask->region = QRegion(roundedPanel(QRectF(option->rect)).toFillPolygon().toPolygon());
            return 1;
        }
        return 0;
    case SH_Menu_FadeOutOnHide:
    case SH_Menu_FlashTriggeredItem: return 0;
    default: return QProxyStyle::styleHint(hint, option, widget, returned);
    }
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    // The cast gives null for an option of another type, and such a request goes to the base
    // style.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || item == nullptr) return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) return {size.width(), kSeparatorHeight};
    const QFontMetrics metrics(item->font);
    const auto [title, shortcut] = titleAndShortcut(item->text);
    // A title 80 wide with a shortcut 50 wide comes to kItemInset + 80 + 14 + 24 + 50, before any
    // check or icon column. Hidden mnemonics are left out of the measure, so a doubled ampersand
    // counts as the single one shown.
    int width = kItemInset + metrics.size(Qt::TextSingleLine | Qt::TextHideMnemonic, title).width() + kTextTrailing;
    // Both columns depend on the menu as a whole, not on this item, so that titles line up whether
    // or not their own item has a mark or an icon.
    if (item->menuHasCheckableItems) width += kCheckColumn;
    if (item->maxIconWidth > 0) width += kIconSide + kIconGap;
    if (!shortcut.isEmpty()) width += kShortcutGap + metrics.horizontalAdvance(shortcut);
    return {width, std::max(kItemHeight, metrics.height() + 6)};
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    switch (element) {
    case PE_PanelMenu: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path; moving the path in by half a pixel puts the
        // hairline on whole pixels and keeps it inside the rectangle.
        const QPainterPath panel = roundedPanel(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->fillPath(panel, qColor(SystemColor::windowBackground(), dark_));
        painter->setPen(QPen(qColor(dark_ ? SystemColor::separator().multipliedAlpha(2) : SystemColor::separator(), dark_), 1));
        painter->drawPath(panel);
        painter->restore();
        return;
    }
    // PE_PanelMenu has already stroked the outline, so a frame here would double it.
    case PE_FrameMenu: return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element == CE_MenuEmptyArea) return;  // the panel is drawn whole, corners included
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || item == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = item->rect;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // The centre is a whole number, so adding a half fills one pixel row: an item 9 high at 0
        // has its centre at 4 and its line at 4.5, covering 4 to 5.
        const double y = r.center().y() + 0.5;
        painter->setPen(QPen(qColor(SystemColor::separator().multipliedAlpha(dark_ ? 1.5 : 1), dark_), 1));
        painter->drawLine(QPointF(r.left() + kItemInset - 2, y), QPointF(r.left() + r.width() - kItemInset + 2, y));
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled item gets no plate even while it is highlighted, and keeps its dimmed text.
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(r), kSelectionRadius, kSelectionRadius);
        painter->fillPath(plate, qColor(SystemColor::accent(), dark_));
    }
    const QColor text = selected   ? QColor(Qt::white)
                        : enabled ? qColor(SystemColor::label(), dark_)
                                  : qColor(SystemColor::tertiaryLabel(), dark_);
    int x = r.left() + kItemInset;
    if (item->menuHasCheckableItems) {
        if (item->checked) {
            // A check mark alone, as a chosen menu item shows it.
            const QPointF c(x + 5.5, r.center().y() + 0.5);
            QPainterPath check;
            check.moveTo(c + QPointF(-4.5, 0.2));
            check.lineTo(c + QPointF(-1.3, 3.4));
            check.lineTo(c + QPointF(4.5, -3.6));
            painter->setPen(QPen(text, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(check);
        }
        // Advances for unchecked items too, matching the width sizeFromContents set aside.
        x += kCheckColumn;
    }
    if (item->maxIconWidth > 0) {
        if (!item->icon.isNull()) {
            // These modes pick among the pixmaps iconOf adds for a template image: label colour,
            // white on the plate, or dimmed.
            const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Active : QIcon::Normal;
            // The added 1 makes up for the centre rounding down: in a row 24 high the centre is
            // 11, so the icon spans 4 to 20 with 4 left on either side.
            item->icon.paint(painter, QRect(x, r.center().y() - kIconSide / 2 + 1, kIconSide, kIconSide), Qt::AlignCenter, mode);
        }
        x += kIconSide + kIconGap;
    }
    const auto [title, shortcut] = titleAndShortcut(item->text);
    painter->setFont(item->font);
    painter->setPen(text);
    // left() + width() is the true right edge, since QRect::right() is one less. With left 0,
    // width 200 and x 30 the text gets 156 and ends 14 short of the edge.
    const QRect textRect(x, r.top(), r.left() + r.width() - kTextTrailing - x, r.height());
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;
    if (!shortcut.isEmpty()) {
        painter->setPen(selected ? text : qColor(SystemColor::secondaryLabel(), dark_));
        painter->drawText(textRect, flags | Qt::AlignRight, shortcut);
        painter->setPen(text);
    }
    painter->drawText(textRect, flags | Qt::AlignLeft, QFontMetrics(item->font).elidedText(title, Qt::ElideRight, textRect.width(), Qt::TextHideMnemonic));
    painter->restore();
}

void MenuStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // Runs when setStyle installs the style, so the window attributes are in place before
    // styleMenu's caller shows the menu.
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        // Clear corners where a compositing manager blends them; else the window is cut.
        if (WindowSystem::hasCompositingManager()) menu->setAttribute(Qt::WA_TranslucentBackground);
        menu->setWindowFlag(Qt::NoDropShadowWindowHint);
    }
}

// Returns false and changes nothing when the menu already has a MenuStyle of the current
// appearance, so it can be called again before each showing; true means a new style was installed.
bool styleMenu(QMenu& menu) {
    auto* current = dynamic_cast<MenuStyle*>(menu.style());
    if (current && current->isDark() == (Application::shared().appearance() == Appearance::dark)) return false;
    auto* style = new MenuStyle;
    // QWidget::setStyle does not take ownership, so without a parent the style would outlive its
    // menu.
    style->setParent(&menu);  // the menu owns its style
    menu.setStyle(style);
    menu.setFont(menuFont());
    // The old style goes only after the menu has switched to the new one, and deletion waits for
    // the event loop in case a call into it is still running.
    if (current) current->deleteLater();
    return true;
}

}  // namespace vintrel::ui::detail
