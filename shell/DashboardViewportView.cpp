/*
 * Stacks a hosted view tree over a backdrop and steers pointer input for removal controls that
 * reach outside their pagers. Pagers register themselves and are held weakly, so users of the list
 * lock each entry and skip the dead ones. overflowControlsEnabled_ decides the routing: while it
 * is on, hitTest() looks for overhanging controls first and hover events go to the pagers; while
 * it is off, hits on those controls are turned over to the hosted view and hover is not forwarded.
 */
#include "shell/DashboardViewportView.h"

#include <algorithm>

#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationPagerInterface.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardRemovalControl.h"

namespace vintrel {

namespace {

// The pager interface is not itself a view, so this is a cross-cast; it gives null for a pager
// that is no view.
ui::View* asView(ApplicationPagerInterface& pager) { return dynamic_cast<ui::View*>(&pager); }

bool isRemovalControl(const ui::View* view) { return dynamic_cast<const DashboardRemovalControl*>(view) != nullptr; }

}  // namespace

// The backdrop is added first so that the hosted view lies above it.
void DashboardViewportView::viewDidCreate() {
    backgroundView_ = DashboardBackgroundView::create();
    addSubview(backgroundView_);
    if (hostedView_) addSubview(hostedView_);
}

void DashboardViewportView::setFullScreenSize(graphics::Size size) {
    fullScreenSize_ = size;
    setNeedsLayout();
}

void DashboardViewportView::dropReleasedPagers() {
    overflowPagers_.erase(std::remove_if(overflowPagers_.begin(), overflowPagers_.end(),
                                         [](const auto& weak) { return weak.expired(); }),
                          overflowPagers_.end());
}

void DashboardViewportView::registerOverflowPager(const std::shared_ptr<ApplicationPagerInterface>& pager) {
    dropReleasedPagers();
    if (!pager) return;
    for (const auto& weak : overflowPagers_)
        if (weak.lock() == pager) return;
    overflowPagers_.push_back(pager);
}

void DashboardViewportView::unregisterOverflowPager(const ApplicationPagerInterface& pager) {
    overflowPagers_.erase(std::remove_if(overflowPagers_.begin(), overflowPagers_.end(),
                                         [&](const auto& weak) {
                                             auto p = weak.lock();
                                             return !p || p.get() == &pager;
                                         }),
                          overflowPagers_.end());
}

void DashboardViewportView::setOverflowControlsEnabled(bool enabled) {
    const bool wasEnabled = overflowControlsEnabled_;
    overflowControlsEnabled_ = enabled;
    // Only the change from on to off resets the hover; switching off twice or switching on leaves
    // the pagers alone.
    if (!wasEnabled || enabled) return;
    for (const auto& weak : overflowPagers_)
        if (auto pager = weak.lock()) pager->updateEditingHover(std::nullopt, false, true);
}

void DashboardViewportView::updateWallpaper(const graphics::Image& image, const ui::Screen& screen,
                                            const DashboardSettings& settings) {
    setFullScreenSize(screen.frame.size);
    backgroundView_->setWallpaper(image, screen.frame.size, {0, 0}, screen.backingScaleFactor);
    backgroundView_->setAppearance(settings);
    backgroundView_->setNeedsLayout();
    backgroundView_->layoutSubtreeIfNeeded();
    setNeedsLayout();
    layoutSubtreeIfNeeded();
}

// Returns strong references, so the pagers stay alive while the caller works through them, even if
// a call makes their owner let go.
std::vector<std::shared_ptr<ApplicationPagerInterface>> DashboardViewportView::pagersInWindow() const {
    std::vector<std::shared_ptr<ApplicationPagerInterface>> result;
    const auto own = window();
    for (const auto& weak : overflowPagers_) {
        auto pager = weak.lock();
        const ui::View* view = pager ? asView(*pager) : nullptr;
        if (view && view->window() == own) result.push_back(std::move(pager));
    }
    return result;
}

std::shared_ptr<ui::View> DashboardViewportView::hitTest(graphics::Point point) {
    if (overflowControlsEnabled_) {
        // The viewport fills its window, so its own space is the window's.
        const graphics::Point windowPoint = convertPointTo(convertPointFrom(point, superview().get()), nullptr);
        auto pagers = pagersInWindow();
        // Goes from the newest registration to the oldest: where controls of two pagers overlap,
        // the one registered last gets the click.
        for (auto it = pagers.rbegin(); it != pagers.rend(); ++it) {
            auto& pager = **it;
            ui::View* view = asView(pager);
            if (!pager.isEditing()) continue;
            // Inside its bounds the pager's own hit testing reaches the badge.
            if (view->bounds().contains(view->convertPointFrom(windowPoint, nullptr))) continue;
            auto parent = view->superview();
            if (!parent) continue;
            // hitTest() takes a point in the superview's space, hence the conversion through the
            // parent. A hit on anything but a removal control is dropped and the next pager is
            // tried, so overhanging content of other kinds does not take clicks here.
            auto hit = view->hitTest(parent->convertPointFrom(windowPoint, nullptr));
            if (isRemovalControl(hit.get())) return hit;
        }
        return View::hitTest(point);
    }
    auto hit = View::hitTest(point);
    if (!hit) return nullptr;
    // A control mounted outside its pager has no pager among its ancestors, so the walk below
    // would miss it; the pager is asked instead.
    for (const auto& weak : overflowPagers_)
        if (auto pager = weak.lock(); pager && pager->ownsMountedRemovalControl(*hit)) return hostedView_;
    // Climbs from the hit view and redirects only when a removal control is met first and a pager
    // above it. A hit on a pager's other content, or on a removal control with no pager above, is
    // returned unchanged.
    bool belowRemovalControl = false;
    for (auto v = hit; v; v = v->superview()) {
        if (!belowRemovalControl) {
            belowRemovalControl = isRemovalControl(v.get());
            if (belowRemovalControl) continue;
        } else if (dynamic_cast<ApplicationPagerInterface*>(v.get())) {
            return hostedView_;
        }
    }
    return hit;
}

void DashboardViewportView::updateTrackingAreas() {
    // This method can run many times; without removing the previous area each run would add
    // another and hover events would arrive repeatedly.
    if (overflowTrackingArea_) removeTrackingArea(overflowTrackingArea_);
    overflowTrackingArea_ = ui::TrackingArea::create(
        {}, ui::TrackingArea::mouseEnteredAndExited | ui::TrackingArea::mouseMoved | ui::TrackingArea::activeInKeyWindow |
                ui::TrackingArea::inVisibleRect,
        std::static_pointer_cast<ui::Responder>(shared_from_this()));
    addTrackingArea(overflowTrackingArea_);
    View::updateTrackingAreas();
}

void DashboardViewportView::forwardHover(const ui::Event& event) {
    if (!overflowControlsEnabled_) return;
    for (auto& pager : pagersInWindow()) pager->updateOverflowRemovalHover(event.locationInWindow());
}

void DashboardViewportView::mouseMoved(const ui::Event& event) { forwardHover(event); }
// Leaving is forwarded with its location too, so the pagers get a last position from which to drop
// a highlight.
void DashboardViewportView::mouseExited(const ui::Event& event) { forwardHover(event); }

void DashboardViewportView::viewDidChangeEffectiveAppearance() {
    View::viewDidChangeEffectiveAppearance();
    if (onEffectiveAppearanceChanged) onEffectiveAppearanceChanged();
}

// Both frames come from fullScreenSize_ and not from bounds(), so resizing this view alone does
// not resize them; setFullScreenSize() does.
void DashboardViewportView::layout() {
    View::layout();
    const graphics::Rect full{{0, 0}, fullScreenSize_};
    backgroundView_->setFrame(full);
    if (hostedView_) hostedView_->setFrame(full);
}

}  // namespace vintrel
