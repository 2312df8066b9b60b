#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Event.h"

namespace vintrel::ui {

class View;

// One entry of a menu: a title with an optional image and a handler, or a separator.
struct MenuItem {
    std::string title;
    graphics::Image image;
    std::function<void()> handler;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    int tag = 0;

    static MenuItem item(std::string title, std::function<void()> handler, graphics::Image image = {}) {
        MenuItem m;
        m.title = std::move(title);
        m.handler = std::move(handler);
        m.image = std::move(image);
        return m;
    }
    static MenuItem separatorItem() {
        MenuItem m;
        m.separator = true;
        m.enabled = false;
        return m;
    }
};

// A context or pop-up menu. Showing one runs until the user picks an item or dismisses it;
// the picked item's handler runs after the menu has closed. Main thread only.
class Menu {
public:
    static std::shared_ptr<Menu> create(std::string title = {}) {
        auto menu = std::make_shared<Menu>();
        menu->title_ = std::move(title);
        return menu;
    }

    const std::string& title() const { return title_; }
    const std::vector<MenuItem>& items() const { return items_; }
    void addItem(MenuItem item) { items_.push_back(std::move(item)); }
    void removeAllItems() { items_.clear(); }
    // Index of the first item with the title, or nothing.
    std::optional<std::size_t> indexOfItem(std::string_view title) const;

    // Shows the menu with its top-left at `location` (in `view`'s bounds space, or global
    // points without a view). True when an item was picked. A menu opened from the keyboard (or
    // by a reader) shows its first item highlighted, as the focus, so that Return picks it and a
    // reader names it.
    bool popUp(graphics::Point location, const std::shared_ptr<View>& view, bool highlightsFirstItem = false);
    // The menu for a right click, at the event's location.
    static void popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, const std::shared_ptr<View>& view);
    // Picks the item at `index` as if the user had: runs its handler when it is enabled and no
    // separator; false otherwise.
    bool performAction(std::size_t index);

    // Who shows menus: returns the picked index or nothing. The default shows a native menu
    // (and picks nothing on a display-less platform); tests install their own.
    using Presenter = std::function<std::optional<std::size_t>(const Menu& menu, graphics::Point globalLocation)>;
    static void setPresenter(Presenter presenter);

private:
    std::string title_;
    std::vector<MenuItem> items_;
};

}  // namespace vintrel::ui
