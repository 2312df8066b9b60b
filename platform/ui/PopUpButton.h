#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

namespace vintrel::ui {

// A button showing the selected one of several titles; a click opens the menu of them and
// picking one selects it and sends the action.
class PopUpButton : public Control {
public:
    static std::shared_ptr<PopUpButton> create(std::vector<std::string> titles, const graphics::Rect& frame = {}) {
        auto button = make<PopUpButton>(frame);
        button->setItemTitles(std::move(titles));
        return button;
    }

    const std::vector<std::string>& itemTitles() const { return titles_; }
    // Keeps the selection when its index still exists, else selects the first item.
    void setItemTitles(std::vector<std::string> titles);
    // -1 when there are no items.
    int indexOfSelectedItem() const { return selected_; }
    // Out-of-range indices are ignored.
    void selectItem(int index);
    std::string titleOfSelectedItem() const;
    // The menu a click shows (checked at the selection).
    std::shared_ptr<Menu> menu();

    void mouseDown(const Event& event) override;
    bool accessibilityPerformPress() override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    graphics::Size intrinsicContentSize() const override;

protected:
    explicit PopUpButton(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("popUpButton"); }
    friend class View;

private:
    std::vector<std::string> titles_;
    int selected_ = -1;
};

}  // namespace vintrel::ui
