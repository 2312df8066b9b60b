#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

namespace vintrel::ui {

class Menu;

// The program's item in the desktop's tray (system tray, status notifier): an image, a title
// shown as its tool tip, and a menu that opens from it. Where the desktop has no tray the item
// stays hidden, one line goes to the log, and the rest of the program works as before.
// Main thread only.
class StatusItem {
public:
    static std::shared_ptr<StatusItem> create(std::string title, graphics::Image image);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const graphics::Image& image() const { return image_; }

    // The menu that opens from the item; its entries are read again each time it is set, so
    // set it anew after changing them. Picking an entry runs its handler on the main thread.
    void setMenu(std::shared_ptr<Menu> menu);
    const std::shared_ptr<Menu>& menu() const { return menu_; }

    // Whether the desktop shows the item (false where it has no tray).
    bool isShown() const;

private:
    StatusItem(std::string title, graphics::Image image);
    // Puts the menu's items in the tray's own menu, in the look of the appearance it has.
    void fillNativeMenu();
    struct Native;
    std::string title_;
    graphics::Image image_;
    std::shared_ptr<Menu> menu_;
    std::unique_ptr<Native> native_;
};

}  // namespace vintrel::ui
