#pragma once
#include <memory>
#include <string>

#include "platform/ui/VisualEffectView.h"
#include "platform/ui/View.h"

namespace vintrel {

// The message of a refused edit, in red on a capsule of the regular material with a faint
// white outline: a warning triangle and the text, 30 points high. Never takes the mouse.
class EditingErrorBanner : public ui::View {
public:
    static constexpr double height = 30;
    static constexpr double horizontalPadding = 14;
    static constexpr double spacing = 8;
    static constexpr double fontSize = 12;

    static std::shared_ptr<EditingErrorBanner> create(std::string errorMessage);

    const std::string& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::string message);

    graphics::Size intrinsicContentSize() const override;
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void layout() override;

protected:
    explicit EditingErrorBanner(const graphics::Rect& frame) : ui::View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    std::string errorMessage_;
    std::shared_ptr<ui::VisualEffectView> material_;
    std::shared_ptr<ui::View> content_;
};

}  // namespace vintrel
