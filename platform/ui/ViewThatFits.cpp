/*
 * Layout walks the candidates in order, stops at the first that fits, and gives it the whole
 * available area. The size reported to the parent is the last candidate's, whichever one is
 * showing.
 */
#include "platform/ui/ViewThatFits.h"

namespace vintrel::ui {

using graphics::Size;

Size ViewThatFits::fittingSize() const {
    if (subviews().empty()) return {};
    return subviews().back()->fittingSize();
}

void ViewThatFits::layout() {
    const Size available = bounds().size;
    std::shared_ptr<View> pick;
    for (const auto& candidate : subviews()) {
        const Size s = candidate->fittingSize();
        // The slack absorbs floating-point rounding: a width of 0.1 + 0.2 still fits 0.3.
        if (s.width <= available.width + 1e-9 && s.height <= available.height + 1e-9) {
            pick = candidate;
            break;
        }
    }
    if (!pick && !subviews().empty()) pick = subviews().back();
    for (const auto& candidate : subviews()) {
        candidate->setHidden(candidate != pick);
        if (candidate == pick) candidate->setFrame({{0, 0}, available});
    }
    chosen_ = pick;
}

}  // namespace vintrel::ui
