#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/layers/Layer.h"
#include "platform/ui/View.h"

namespace vintrel {

// The row of page dots under a grid: one 7-point dot per page, 8 points apart, the current
// one brighter; read as one element, "Page 2 of 3". A change of page fades the two dots
// (ease-out, 0.15 s). Main thread only.
class PageIndicator : public ui::View {
public:
    static constexpr double dotSize = 7;
    static constexpr double dotSpacing = 8;
    static constexpr double currentOpacity = 0.95;
    static constexpr double otherOpacity = 0.35;

    static std::shared_ptr<PageIndicator> create() { return make<PageIndicator>(graphics::Rect{}); }

    void update(std::int64_t pageCount, std::int64_t currentPage);
    std::int64_t pageCount() const { return pageCount_; }
    std::int64_t currentPage() const { return currentPage_; }
    const std::vector<std::shared_ptr<layers::Layer>>& dots() const { return dots_; }

    // The label's two numbers: the page shown (1-based, within the count) and the count (at
    // least 1).
    static std::string accessibilityLabelFor(std::int64_t pageCount, std::int64_t currentPage);

    graphics::Size intrinsicContentSize() const override;
    void layout() override;
    // Decoration: never takes the mouse.
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }

protected:
    explicit PageIndicator(const graphics::Rect& frame);
    friend class ui::View;

private:
    void applyOpacities(bool animated);
    std::int64_t pageCount_ = 0;
    std::int64_t currentPage_ = 0;
    std::vector<std::shared_ptr<layers::Layer>> dots_;
};

}  // namespace vintrel
