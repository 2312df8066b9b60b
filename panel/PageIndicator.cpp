/*
 * Draws the page dots as plain layers and keeps one accessibility label for the whole row.
 * update() stores the count and the page, rebuilds the layers only when the count changes, and
 * then sets the opacities. The size and the layout are worked out from the layers themselves, so
 * they always agree with what is on screen.
 */
#include "panel/PageIndicator.h"

#include <algorithm>

#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

PageIndicator::PageIndicator(const graphics::Rect& frame) : ui::View(frame) {
    setAccessibilityChildrenIgnored(true);
    setAccessibilityLabel(accessibilityLabelFor(0, 0));
}

// Both numbers are bounded by the count: 0 pages read as "Page 1 of 1", and page index 5 of 3
// pages reads as "Page 3 of 3".
std::string PageIndicator::accessibilityLabelFor(std::int64_t pageCount, std::int64_t currentPage) {
    const std::int64_t count = std::max<std::int64_t>(pageCount, 1);
    const std::int64_t shown = std::min(count, currentPage + 1);
    return L10n::tr("Page %@ of %@", {std::to_string(shown), std::to_string(count)});
}

void PageIndicator::update(std::int64_t pageCount, std::int64_t currentPage) {
    pageCount = std::max<std::int64_t>(pageCount, 0);
    // A repeated value returns here, so a fade already running is not disturbed.
    if (pageCount == pageCount_ && currentPage == currentPage_) return;
    const bool sameDots = pageCount == pageCount_;
    pageCount_ = pageCount;
    currentPage_ = currentPage;
    setAccessibilityLabel(accessibilityLabelFor(pageCount_, currentPage_));
    if (!sameDots) {
        for (auto& dot : dots_) dot->removeFromSuperlayer();
        dots_.clear();
        for (std::int64_t i = 0; i < pageCount_; ++i) {
            auto dot = layers::Layer::create();
            dot->setBackgroundColor(graphics::Color::white());
            dot->setCornerRadius(dotSize / 2);
            layer()->addSublayer(dot);
            dots_.push_back(std::move(dot));
        }
        setNeedsLayout();
    }
    // Freshly built dots take their opacity at once; only dots that were already there fade.
    applyOpacities(sameDots);
}

void PageIndicator::applyOpacities(bool animated) {
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(dots_.size()); ++i) {
        auto& dot = *dots_[static_cast<std::size_t>(i)];
        const double opacity = i == currentPage_ ? currentOpacity : otherOpacity;
        if (dot.opacity() == opacity) continue;
        if (!animated) {
            dot.setOpacity(opacity);
            continue;
        }
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setDuration(0.15);
            context.setTimingFunction(layers::TimingFunction::easeOut());
            ui::ViewAnimator::animateLayerChange(dot, "opacity", [&] { dot.setOpacity(opacity); });
        });
    }
}

// Three dots need 3 * 7 + 2 * 8 = 37 points. Without the check for zero, an empty row would come
// out 8 points narrower than nothing.
graphics::Size PageIndicator::intrinsicContentSize() const {
    const double n = static_cast<double>(dots_.size());
    return {n > 0 ? n * dotSize + (n - 1) * dotSpacing : 0, dotSize};
}

void PageIndicator::layout() {
    const graphics::Size size = intrinsicContentSize();
    // In a width of 100, three dots start at 31.5, then 46.5 and 61.5.
    const double x0 = (bounds().size.width - size.width) / 2;
    const double y = (bounds().size.height - dotSize) / 2;
    for (std::size_t i = 0; i < dots_.size(); ++i)
        dots_[i]->setFrame({x0 + static_cast<double>(i) * (dotSize + dotSpacing), y, dotSize, dotSize});
}

}  // namespace vintrel
