#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuStylePrivate.h"
#include "platform/ui/QtConversionPrivate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

namespace {

// A symbol image is drawn in black alone, its shape in the alpha: such an image takes the
// colour of the text beside it, as a template does. A picture with colours of its own keeps them.
bool isTemplate(const graphics::Image& image) {
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const graphics::PremultipliedPixel p = image.pixel(x, y);
            if (p.r != 0 || p.g != 0 || p.b != 0) return false;
        }
    return true;
}

QIcon iconOf(const MenuItem& item) {
    if (item.image.isNull()) return {};
    if (!isTemplate(item.image)) return QIcon(detail::pixmapOf(item.image));
    // A template takes the colour of the text it stands beside: plain, on the selection's
    // plate, or dimmed.
    const Appearance appearance = Application::shared().appearance();
    QIcon icon;
    icon.addPixmap(detail::pixmapOf(item.image.tinted(SystemColor::label().resolved(appearance))), QIcon::Normal);
    icon.addPixmap(detail::pixmapOf(item.image.tinted(graphics::Color::white())), QIcon::Active);
    icon.addPixmap(detail::pixmapOf(item.image.tinted(SystemColor::tertiaryLabel().resolved(appearance))), QIcon::Disabled);
    return icon;
}

std::optional<std::size_t> showNativeMenu(const Menu& menu, graphics::Point global, bool highlightsFirstItem) {
    Application::shared();
    if (QGuiApplication::platformName() == "offscreen") return std::nullopt;  // nobody to pick
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        foundation::log("ui: menus need the widgets application; menu not shown");
        return std::nullopt;
    }
    QMenu qmenu;
    detail::styleMenu(qmenu);
    const std::vector<QAction*> actions = detail::addMenuItems(qmenu, menu);
    const graphics::Point topDown = Screen::toTopDown(global);
    if (highlightsFirstItem) {
        // Once the menu shows: a highlight set before would be dropped by its opening.
        const auto first = std::find_if(actions.begin(), actions.end(),
                                        [](const QAction* a) { return !a->isSeparator() && a->isEnabled(); });
        if (first != actions.end()) QTimer::singleShot(0, &qmenu, [&qmenu, action = *first] { qmenu.setActiveAction(action); });
    }
    // exec runs a nested loop: the main queue and timers keep running meanwhile.
    QAction* chosen = qmenu.exec(QPoint(detail::clampedInt(topDown.x), detail::clampedInt(topDown.y)));
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == chosen && chosen != nullptr) return i;
    return std::nullopt;
}

Menu::Presenter& presenter() {
    static Menu::Presenter p;
    return p;
}

}  // namespace

std::vector<QAction*> detail::addMenuItems(QMenu& qmenu, const Menu& menu) {
    std::vector<QAction*> actions;
    for (const auto& item : menu.items()) {
        if (item.separator) {
            actions.push_back(qmenu.addSeparator());
            continue;
        }
        // A title is shown as written: an ampersand in it marks no mnemonic.
        const QString title = QString::fromStdString(item.title).replace(u'&', QStringLiteral("&&"));
        QAction* action = qmenu.addAction(iconOf(item), title);
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        actions.push_back(action);
    }
    return actions;
}

std::optional<std::size_t> Menu::indexOfItem(std::string_view title) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].separator && items_[i].title == title) return i;
    return std::nullopt;
}

bool Menu::performAction(std::size_t index) {
    if (index >= items_.size()) return false;
    const MenuItem& item = items_[index];
    if (item.separator || !item.enabled) return false;
    auto handler = item.handler;  // the handler may change the menu
    if (handler) handler();
    return true;
}

bool Menu::popUp(graphics::Point location, const std::shared_ptr<View>& view, bool highlightsFirstItem) {
    graphics::Point global = location;
    if (view) {
        const graphics::Point inWindow = view->convertPointTo(location, nullptr);
        auto window = view->window();
        global = window ? window->convertPointToScreen(inWindow) : inWindow;
    }
    const auto picked = presenter() ? presenter()(*this, global) : showNativeMenu(*this, global, highlightsFirstItem);
    if (!picked) return false;
    return performAction(*picked);
}

void Menu::popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, const std::shared_ptr<View>& view) {
    if (!menu) return;
    const graphics::Point location = view ? view->convertPointFrom(event.locationInWindow(), nullptr)
                                          : event.locationInWindow();
    menu->popUp(location, view);
}

void Menu::setPresenter(Presenter p) { presenter() = std::move(p); }

}  // namespace vintrel::ui
