#include <algorithm>
#include <cmath>
#include <utility>

#include "pager/ApplicationPagerView.h"
#include "pager/PagerFrameRate.h"
#include "platform/layers/SpringAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"

namespace vintrel {

namespace {
constexpr double kAxisLockDistance = 4;
constexpr double kRubberBandFactor = 0.18;
constexpr double kLargestOffsetFraction = 0.92;
constexpr double kFlickSpeed = 450;
constexpr double kTurnFraction = 0.1;
constexpr double kVelocitySmoothing = 0.35;
constexpr const char* kPageTransitionKey = "pageTransition";

}  // namespace

double ApplicationPagerView::currentPagesTranslation() const {
    const auto shown = pagesView_->layer()->presentationProperties();
    return pagesView_->frame().minX() + shown.transform.m41;
}

void ApplicationPagerView::setPagesTranslation(double x) {
    layers::ScopedTransaction transaction(true);
    if (isTrackingGesture_ || isAnimatingPage_ || hasActiveItemDrag()) {
        keepPageRastersOnTheWay(NearPageRasters::visibleAt(x, bounds().width(), numberOfPages_));
        pagesView_->layer()->setTransform(graphics::Transform3D::translation(x - pagesView_->frame().minX(), 0));
        positionGlassBackdrops();
    } else {
        synchronizePagesView(x);
    }
}

void ApplicationPagerView::setPagePagingSuppressed(bool suppressed) {
    if (suppressed == isPagePagingSuppressed_) return;
    isPagePagingSuppressed_ = suppressed;
    if (!suppressed) return;
    // A page turn under way is dropped and the strip jumps back to the page it left; the rest
    // of a followed swipe is ignored until a new one begins.
    if (isTrackingGesture_) discardsCurrentScrollGesture_ = true;
    stopPageAnimation();
    displayedOffset_ = gestureStartOffset_ = accumulatedX_ = accumulatedY_ = 0;
    setPagesTranslation(-static_cast<double>(currentPage_) * bounds().width());
    updateEditingHover(std::nullopt, true, false);
}

void ApplicationPagerView::scrollWheel(const ui::Event& event) {
    if (event.momentumPhase() != ui::EventPhase::none) return;  // the spring settles the strip, it never coasts
    const std::uint32_t phase = event.phase();
    const bool noPhase = phase == ui::EventPhase::none;
    if (isPagePagingSuppressed_) {
        if (!noPhase) discardsCurrentScrollGesture_ = true;
        return;
    }
    if (discardsCurrentScrollGesture_) {
        if (noPhase || (phase & ui::EventPhase::began)) {
            discardsCurrentScrollGesture_ = false;
        } else {
            if (phase & (ui::EventPhase::ended | ui::EventPhase::cancelled)) discardsCurrentScrollGesture_ = false;
            return;
        }
    }
    if (hasActiveItemDrag() || blockResize_->isActive()) return;

    // A mouse wheel has no phases: its burst of notches turns one page from the page shown, or
    // from the one a turn under way is heading for, so quick bursts turn page after page.
    auto beginWheelBurst = [&] {
        std::int64_t from = currentPage_;
        if (isAnimatingPage_ && animatedDestinationPageID_)
            for (std::size_t i = 0; i < snapshot_.pages.size(); ++i)
                if (snapshot_.pages[i].id == *animatedDestinationPageID_) from = static_cast<std::int64_t>(i);
        beginGesture(event.timestamp());
        if (isTrackingGesture_) wheelBurstPage_ = from;
    };
    if (phase & ui::EventPhase::began) {
        beginGesture(event.timestamp());
    } else if (isAnimatingPage_) {
        if (!noPhase) return;
        beginWheelBurst();
    } else if (!isTrackingGesture_) {
        if (!noPhase && !(phase & ui::EventPhase::changed)) return;
        if (noPhase) beginWheelBurst();
        else beginGesture(event.timestamp());
    }
    if (!isTrackingGesture_) return;

    // Wheels without phases count in lines; a touchpad's precise deltas are points.
    const double unit = event.hasPreciseScrollingDeltas() ? 1 : kWheelLinePoints;
    const double dx = event.scrollingDeltaX() * unit;
    const double dy = event.scrollingDeltaY() * unit;
    accumulatedX_ += dx;
    accumulatedY_ += dy;
    if (gestureAxis_ == GestureAxis::undetermined && std::abs(accumulatedX_) + std::abs(accumulatedY_) > kAxisLockDistance)
        gestureAxis_ = std::abs(accumulatedY_) < std::abs(accumulatedX_) ? GestureAxis::horizontal : GestureAxis::vertical;
    const double dt = event.timestamp() - lastScrollTimestamp_;
    if (dt > 0.001 && dx != 0) scrollVelocity_ = kVelocitySmoothing * dx / dt + (1 - kVelocitySmoothing) * scrollVelocity_;
    lastScrollTimestamp_ = event.timestamp();
    if (gestureAxis_ == GestureAxis::horizontal && !wheelBurstPage_) {
        renderSearchPage(accumulatedX_ < 0 ? gestureStartPage_ + 1 : gestureStartPage_ - 1);
        displayedOffset_ = rubberBandedOffset(gestureStartOffset_ + accumulatedX_);
        setPagesTranslation(displayedOffset_ - bounds().width() * static_cast<double>(gestureStartPage_));
    }

    if (phase & ui::EventPhase::cancelled) finishGesture(true);
    else if (phase & ui::EventPhase::ended) finishGesture(false);
    else if (noPhase) scheduleLegacyGestureEnd();
}

void ApplicationPagerView::beginGesture(double timestamp) {
    if (isPagePagingSuppressed_) return;
    cancelLegacyGestureEnd();
    refreshGlassBackdrop();
    const double W = bounds().width();
    const double T = currentPagesTranslation();
    layers::ScopedTransaction transaction(true);
    if (isAnimatingPage_) {
        if (W > 0) currentPage_ = std::clamp<std::int64_t>(std::llround(-T / W), 0, numberOfPages_ - 1);
        stopPageAnimation();
    }
    gestureStartPage_ = currentPage_;
    gestureStartOffset_ = displayedOffset_ = T + W * static_cast<double>(currentPage_);
    gestureAxis_ = GestureAxis::undetermined;
    isTrackingGesture_ = true;
    wheelBurstPage_.reset();
    accumulatedX_ = accumulatedY_ = 0;
    scrollVelocity_ = 0;
    lastScrollTimestamp_ = timestamp;
    setPagesTranslation(T);
    updateEditingHover(std::nullopt, true, false);
}

double ApplicationPagerView::rubberBandedOffset(double x) const {
    const bool first = gestureStartPage_ == 0;
    const bool last = gestureStartPage_ == numberOfPages_ - 1;
    const double factor = (x > 0 && first) || (x < 0 && last) ? kRubberBandFactor : 1;
    const double limit = kLargestOffsetFraction * bounds().width();
    return std::clamp(x * factor, -limit, limit);
}

void ApplicationPagerView::finishGesture(bool cancelled) {
    cancelLegacyGestureEnd();
    if (!isTrackingGesture_) return;
    isTrackingGesture_ = false;
    if (const auto from = std::exchange(wheelBurstPage_, std::nullopt)) {
        // Either axis of a wheel turns pages: down or right is the next one.
        const double travel = gestureAxis_ == GestureAxis::horizontal ? accumulatedX_
                              : gestureAxis_ == GestureAxis::vertical ? accumulatedY_
                                                                      : 0;
        std::int64_t page = *from;
        if (!cancelled && travel != 0) page += travel < 0 ? 1 : -1;
        animateToPage(std::clamp<std::int64_t>(page, 0, numberOfPages_ - 1));
        return;
    }
    std::int64_t page = gestureStartPage_;
    const double offset = gestureStartOffset_ + accumulatedX_;
    if (!cancelled && gestureAxis_ == GestureAxis::horizontal &&
        (std::abs(scrollVelocity_) > kFlickSpeed || std::abs(offset) > kTurnFraction * bounds().width()))
        page += offset < 0 ? 1 : -1;
    animateToPage(std::clamp<std::int64_t>(page, 0, numberOfPages_ - 1));
}

void ApplicationPagerView::scheduleLegacyGestureEnd() {
    cancelLegacyGestureEnd();
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    legacyGestureEnd_ = foundation::MainQueue::postAfter(kLegacyGestureEndDelay, [weak] {
        if (auto pager = weak.lock()) {
            pager->legacyGestureEnd_.reset();
            pager->finishGesture(false);
        }
    });
}

void ApplicationPagerView::cancelLegacyGestureEnd() {
    if (legacyGestureEnd_) foundation::MainQueue::cancel(*legacyGestureEnd_);
    legacyGestureEnd_.reset();
}

void ApplicationPagerView::animateToPage(std::int64_t p) {
    const double W = bounds().width();
    const double from = displayedOffset_ - W * static_cast<double>(gestureStartPage_);
    const double target = -static_cast<double>(p) * W;
    if (std::abs(target - from) <= 0.5) {
        finishPageAnimation(p);
        return;
    }
    // The spring counts its velocity in whole distances a second.
    const double distance = target - from;
    startPageAnimation(from, p, std::clamp(distance != 0 ? scrollVelocity_ / distance : 0.0, -2.0, 8.0));
}

void ApplicationPagerView::startPageAnimation(double from, std::int64_t p, double initialVelocity) {
    const double W = bounds().width();
    const double target = -static_cast<double>(p) * W;
    isAnimatingPage_ = true;
    renderSearchPage(p);
    // Every page the strip passes on its way shows: each has its pictures before the first frame.
    const NearPageRasters::Pages leaving = NearPageRasters::visibleAt(from, W, numberOfPages_);
    keepPageRastersOnTheWay({std::min(leaving.first, p), std::max(leaving.last, p)});
    ++pageAnimationGeneration_;
    animatedDestinationPageID_.reset();
    if (p >= 0 && p < static_cast<std::int64_t>(snapshot_.pages.size()))
        animatedDestinationPageID_ = snapshot_.pages[static_cast<std::size_t>(p)].id;

    auto spring = layers::SpringAnimation::create("transform.translation.x", 0.25, 0);
    spring->setInitialVelocity(initialVelocity);
    spring->setDuration(spring->settlingDuration());
    const double frameX = pagesView_->frame().minX();
    spring->setFromValue(layers::AnimationValue(from - frameX));
    spring->setToValue(layers::AnimationValue(target - frameX));
    spring->setDelegate(animationDelegate_);
    spring->setValue("destinationPage", static_cast<double>(p));
    spring->setValue("pageAnimationGeneration", static_cast<double>(pageAnimationGeneration_));
    spring->setPreferredFrameRateRange(pagerFrameRate());
    refreshGlassBackdrop();
    layers::ScopedTransaction transaction(true);
    pagesView_->layer()->setTransform(graphics::Transform3D::translation(target - frameX, 0));
    pagesView_->layer()->addAnimation(spring, kPageTransitionKey);
    mirrorPageAnimation(*spring);
}

void ApplicationPagerView::pageAnimationDidStop(std::int64_t generation, std::int64_t destination, bool finished) {
    if (generation != pageAnimationGeneration_) return;
    if (finished && destination >= 0) finishPageAnimation(destination);
    else isAnimatingPage_ = false;
}

void ApplicationPagerView::finishPageAnimation(std::int64_t p) {
    const auto destinationID = animatedDestinationPageID_;
    animatedDestinationPageID_.reset();
    currentPage_ = std::clamp<std::int64_t>(p, 0, numberOfPages_ - 1);
    isAnimatingPage_ = false;
    gestureAxis_ = GestureAxis::undetermined;
    displayedOffset_ = gestureStartOffset_ = accumulatedX_ = accumulatedY_ = 0;
    if (needsPageRebuild_ && !hasActiveItemDrag()) {
        // Pages may have come or gone while the strip moved: land on the destination's page.
        if (destinationID)
            for (std::size_t i = 0; i < snapshot_.pages.size(); ++i)
                if (snapshot_.pages[i].id == *destinationID) currentPage_ = static_cast<std::int64_t>(i);
        rebuildPages();
        return;
    }
    {
        layers::ScopedTransaction transaction(true);
        pagesView_->layer()->removeAnimation(kPageTransitionKey);
        synchronizePagesView(-static_cast<double>(currentPage_) * bounds().width());
    }
    clearApplicationSelectionOutsideCurrentPage();
    if (callbacks_.onPageChanged) callbacks_.onPageChanged(currentPage_);
    if (hasActiveItemDrag()) {
        // What the drag asked for while the strip moved, then its targeting on the new page.
        if (auto pending = std::move(pendingDragLayoutPages_)) {
            pendingDragLayoutPages_.reset();
            applyDragLayout(*pending, true);
        }
        if (const auto point = latestDragPoint_) {
            updateBlockDrag(*point);
            updateDragEdgePaging(*point);
        }
    }
    editMode_->refreshHover(true, false);
}

void ApplicationPagerView::stopPageAnimation() {
    cancelLegacyGestureEnd();
    ++pageAnimationGeneration_;
    animatedDestinationPageID_.reset();
    pagesView_->layer()->removeAnimation(kPageTransitionKey);
    positionGlassBackdrops();
    isTrackingGesture_ = false;
    isAnimatingPage_ = false;
    gestureAxis_ = GestureAxis::undetermined;
}

}  // namespace vintrel
