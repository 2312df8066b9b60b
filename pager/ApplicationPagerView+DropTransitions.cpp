/*
 * Answers both kinds of drop, from dragging info or from an application, with no transition and
 * leaves the dragging info untouched. Callers must handle the missing value:
 * performExpandedBlockApplicationDrop returns false on it before asking for the move.
 */
#include "pager/ApplicationPagerView.h"

namespace vintrel {

std::optional<ApplicationPagerView::IncomingDropTransition> ApplicationPagerView::makeIncomingDropTransition(
    const ui::DraggingInfo&, const ApplicationDropDestination&) {
    return std::nullopt;
}

std::optional<ApplicationPagerView::IncomingDropTransition> ApplicationPagerView::makeIncomingDropTransition(
    const AppItem&, std::optional<graphics::Size>, const ApplicationDropDestination&) {
    return std::nullopt;
}

void ApplicationPagerView::configureNativeDropTransition(const IncomingDropTransition&, ui::DraggingInfo&) {}

}  // namespace vintrel
