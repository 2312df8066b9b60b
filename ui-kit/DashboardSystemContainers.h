#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"
#include "ui-kit/DashboardKitSupport.h"

namespace vintrel {

// A titled settings section: the title (when given) above the content, which sits inset 12 on
// a rounded panel of the section colour stretched to the full width.
class DashboardSystemSection : public ui::StackView {
public:
    static std::shared_ptr<DashboardSystemSection> create(std::optional<std::string> title,
                                                          std::shared_ptr<ui::View> content);
    // Null without a title.
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<DashboardFilledStack>& panel() const { return panel_; }

protected:
    explicit DashboardSystemSection(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<DashboardFilledStack> panel_;
};

// The footer bar of an in-panel dialog: its content stretched to the width, inset 20 sideways,
// at least 56 high, on the footer colour under a faint divider.
class DashboardSystemFooter : public DashboardFilledStack {
public:
    static constexpr double minimumHeight = 56;
    static std::shared_ptr<DashboardSystemFooter> create(std::shared_ptr<ui::View> content);
    graphics::Size fittingSize() const override;
    double heightForWidth(double width) const override;

protected:
    explicit DashboardSystemFooter(const graphics::Rect& frame) : DashboardFilledStack(frame) {}
    friend class ui::View;
};

// The one-point line between rows of a section; hidden from accessibility.
class DashboardSystemItemDivider : public ui::View {
public:
    static std::shared_ptr<DashboardSystemItemDivider> create() { return make<DashboardSystemItemDivider>(graphics::Rect{}); }
    graphics::Size intrinsicContentSize() const override { return {-1, 1}; }
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit DashboardSystemItemDivider(const graphics::Rect& frame) : View(frame) { setAccessibilityHidden(true); }
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }
};

}  // namespace vintrel
