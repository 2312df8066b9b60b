// Edit mode's side of the resize handles: the fade that shows a block's handles for the hover,
// and the cursor rectangles over the items and handle zones.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/BlockResizeChrome.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Rect;

namespace {
constexpr const char* kHandleVisibilityKey = "dragResizeVisibility";
}  // namespace

void ApplicationPagerView::setResizeHandlesVisible(bool visible, const HitRect& hit, bool animated) {
    std::vector<std::shared_ptr<layers::Layer>> handles = BlockResizeChrome::resizeHandleLayers(hit.layer);
    for (const auto& layer : hit.supplementaryContentLayers)
        for (auto& handle : BlockResizeChrome::resizeHandleLayers(layer)) handles.push_back(std::move(handle));
    if (hit.glassView)
        for (auto& handle : BlockResizeChrome::resizeHandleLayers(hit.glassView->layer())) handles.push_back(std::move(handle));
    if (handles.empty()) return;
    const double target = visible ? 1 : 0;
    const auto w = window();
    auto screen = w ? w->screen() : std::nullopt;
    if (!screen) screen = ui::Screen::main();
    const double rate = std::max(60.0, screen ? screen->maximumFramesPerSecond : 60.0);
    for (const auto& handle : handles) {
        layers::ScopedTransaction transaction(true);
        const double shown = handle->presentationProperties().opacity;
        handle->removeAnimation(kHandleVisibilityKey);
        handle->setOpacity(target);
        if (!animated || shown == target) continue;
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(shown));
        fade->setToValue(layers::AnimationValue(target));
        fade->setDuration(0.14);
        fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
        fade->setPreferredFrameRateRange(layers::FrameRateRange{60, rate, rate});
        handle->addAnimation(fade, kHandleVisibilityKey);
    }
}

void ApplicationPagerView::addEditModeCursorRects() {
    if (!isEditing_ || currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return;
    // Page rectangles are in page points; the cursor rectangles follow the strip's translation.
    const double dx = currentPagesTranslation() + bounds().width() * static_cast<double>(currentPage_);
    auto add = [&](const Rect& rect, const ui::Cursor& cursor) { addCursorRect(rect.offsetBy(dx, 0), cursor); };
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)]) {
        add(hit.rect, ui::Cursor::arrow());
        if (hit.action.kind() != Action::Case::openBlock) continue;
        if (hit.blockApplicationsAreInteractive)
            for (const auto& target : hit.blockApplicationTargets)
                add(target.transitionNameTarget ? target.rect.unionWith(target.transitionNameTarget->rect) : target.rect,
                    ui::Cursor::arrow());
        // Our window lets the later rectangle win: adding the handles in reverse order lets
        // the first handle of the press order win where zones overlap, as a press decides.
        if (hit.blockIsResizable)
            for (auto handle = kAllBlockResizeHandles.rbegin(); handle != kAllBlockResizeHandles.rend(); ++handle)
                add(BlockResizeChrome::handleZone(*handle, hit.rect), BlockResizeChrome::cursor(*handle));
    }
}

}  // namespace vintrel
