// The pager's side of edit mode: the host its chrome asks, the pointer it routes there, and
// whether an edit must wait for an interaction to end.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/EditModeChrome.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;

// ---- What edit mode's chrome may ask

class ApplicationPagerView::Parts::EditModeHost final : public EditModeChrome::Host {
public:
    // The host keeps a plain reference, so the pager has to outlive the chrome that owns the host.
    explicit EditModeHost(ApplicationPagerView& pager) : pager_(pager) {}

    ui::View& view() override { return pager_; }
    const ui::View& view() const override { return pager_; }
    std::shared_ptr<ui::View> sharedView() override { return pager_.sharedAs<ui::View>(); }
    bool isEditing() const override { return pager_.isEditing_; }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    // Asks the paging part for the translation shown at the moment, which during a page turn can
    // differ from the one the current page rests at.
    double currentPagesTranslation() const override { return pager_.parts_->paging->shownTranslation(); }
    const std::vector<std::vector<HitRect>>& pageHitRects() const override { return pager_.pageHitRects_; }
    const std::optional<BlockID>& hiddenBlockID() const override { return pager_.hiddenBlockID_; }
    const std::shared_ptr<ui::View>& glassPagesView() const override { return pager_.glassPagesView_; }
    const HitRect* hitAt(Point point) const override { return pager_.hitAt(point); }
    const DashboardBlockSnapshot* blockAt(std::int64_t pageIndex, const PlacementID& placement) const override {
        return pager_.blockAt(pageIndex, placement);
    }
    bool applicationTargetContains(const CompactBlockApplicationTarget& target, Point point) const override {
        return ApplicationPagerView::applicationTargetContains(target, point);
    }
    bool hasActiveItemDrag() const override { return pager_.hasActiveItemDrag(); }
    bool isInteractionBusy() const override { return pager_.isEditingInteractionBusy(); }
    const std::function<bool(const DashboardRemovalTarget&)>& onRemove() const override { return pager_.owner_.onRemove; }
    // The owner's callback is optional; without one the action is dropped.
    void reportContextAction(const DashboardContextAction& action) override {
        if (pager_.owner_.onContextAction) pager_.owner_.onContextAction(action);
    }
    void animatePlacementLayer(layers::Layer& layer, Point from) override { pager_.animatePlacementLayer(layer, from); }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<EditModeChrome> ApplicationPagerView::Parts::makeEditModeChrome(ApplicationPagerView& pager) {
    return EditModeChrome::create(std::make_unique<EditModeHost>(pager));
}

// Any one of an item drag, a block resize or moving pages is enough to count as busy. The chrome
// gets the same answer through its host.
bool ApplicationPagerView::isEditingInteractionBusy() const {
    return hasActiveItemDrag() || parts_->blockResize->isActive() || parts_->paging->isMoving();
}

// ---- The pointer

void ApplicationPagerView::updateTrackingAreas() {
    View::updateTrackingAreas();
    // The previous area is taken off before a new one is added; otherwise areas would pile up with
    // each update and one pointer move would be reported several times.
    if (hoverTrackingArea_) removeTrackingArea(hoverTrackingArea_);
    // The rectangle can stay empty because inVisibleRect ties the area to the visible part of the
    // view. Events arrive only while the window is key.
    hoverTrackingArea_ = ui::TrackingArea::create(
        {}, ui::TrackingArea::mouseEnteredAndExited | ui::TrackingArea::mouseMoved | ui::TrackingArea::activeInKeyWindow |
                ui::TrackingArea::inVisibleRect,
        sharedAs<ui::Responder>());
    addTrackingArea(hoverTrackingArea_);
}

// Event locations are in window coordinates, and a null view in the conversion stands for the
// window. Entering, moving and leaving all pass through the same hover update, so they cannot
// disagree about the coordinates.
void ApplicationPagerView::mouseEntered(const ui::Event& event) {
    updateEditingHover(convertPointFrom(event.locationInWindow(), nullptr), true, false);
}
void ApplicationPagerView::mouseMoved(const ui::Event& event) {
    updateEditingHover(convertPointFrom(event.locationInWindow(), nullptr), true, false);
}
// Leaving passes the real location and not an empty one; the empty point is what
// beginIncomingApplicationDrag uses to clear the hover.
void ApplicationPagerView::mouseExited(const ui::Event& event) {
    updateEditingHover(convertPointFrom(event.locationInWindow(), nullptr), true, false);
}

}  // namespace vintrel
