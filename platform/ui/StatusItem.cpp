#include "platform/ui/StatusItem.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuStylePrivate.h"
#include "platform/ui/QtConversionPrivate.h"

namespace vintrel::ui {

struct StatusItem::Native {
    std::unique_ptr<QSystemTrayIcon> icon;
    std::unique_ptr<QMenu> menu;
};

std::shared_ptr<StatusItem> StatusItem::create(std::string title, graphics::Image image) {
    return std::shared_ptr<StatusItem>(new StatusItem(std::move(title), std::move(image)));
}

StatusItem::StatusItem(std::string title, graphics::Image image)
    : title_(std::move(title)), image_(std::move(image)), native_(std::make_unique<Native>()) {
    Application::shared();
    // The tray icon is a widget-toolkit object; the offscreen platform has no tray at all.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        QGuiApplication::platformName() == "offscreen" || !QSystemTrayIcon::isSystemTrayAvailable()) {
        foundation::log("The desktop has no system tray: the Vintrel menu is not shown; the shortcut and the gesture still work");
        return;
    }
    native_->icon = std::make_unique<QSystemTrayIcon>(QIcon(detail::pixmapOf(image_)));
    native_->icon->setToolTip(QString::fromStdString(title_));
    native_->menu = std::make_unique<QMenu>();
    // The tray's menu is drawn as the context menus are. It lives as long as the program, so
    // each opening takes the appearance the program has then, items and symbols included.
    detail::styleMenu(*native_->menu);
    QObject::connect(native_->menu.get(), &QMenu::aboutToShow, [this] {
        if (detail::styleMenu(*native_->menu)) fillNativeMenu();
    });
    native_->icon->setContextMenu(native_->menu.get());
    // Linux trays expect a left click to act: it opens the same menu the right click does.
    QObject::connect(native_->icon.get(), &QSystemTrayIcon::activated,
                     [menu = native_->menu.get()](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && !menu->isVisible()) menu->popup(QCursor::pos());
                     });
    native_->icon->show();
}

StatusItem::~StatusItem() {
    if (native_->icon) native_->icon->hide();
}

void StatusItem::setTitle(std::string title) {
    title_ = std::move(title);
    if (native_->icon) native_->icon->setToolTip(QString::fromStdString(title_));
}

void StatusItem::setMenu(std::shared_ptr<Menu> menu) {
    menu_ = std::move(menu);
    fillNativeMenu();
}

void StatusItem::fillNativeMenu() {
    if (!native_->menu) return;
    native_->menu->clear();
    if (!menu_) return;
    std::weak_ptr<Menu> weakMenu = menu_;
    const std::vector<QAction*> actions = detail::addMenuItems(*native_->menu, *menu_);
    for (std::size_t index = 0; index < actions.size(); ++index) {
        if (menu_->items()[index].separator) continue;
        // The handler runs once the menu has closed, outside Qt's own dispatch, so it may
        // replace this very menu.
        QObject::connect(actions[index], &QAction::triggered, [weakMenu, index] {
            foundation::MainQueue::post([weakMenu, index] {
                if (auto m = weakMenu.lock()) m->performAction(index);
            });
        });
    }
}

bool StatusItem::isShown() const { return native_->icon && native_->icon->isVisible(); }

}  // namespace vintrel::ui
