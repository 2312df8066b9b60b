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
    swipe_.settle();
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
        if (isTrackingGesture_) swipe_.setWheelBurstPage(from);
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
    swipe_.scroll(event.scrollingDeltaX() * unit, event.scrollingDeltaY() * unit, event.timestamp());
    if (swipe_.followsTravel()) {
        renderSearchPage(swipe_.revealedPage());
        setPagesTranslation(swipe_.follow(bounds().width(), numberOfPages_));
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
    swipe_.begin(currentPage_, T + W * static_cast<double>(currentPage_), timestamp);
    isTrackingGesture_ = true;
    setPagesTranslation(T);
    updateEditingHover(std::nullopt, true, false);
}

void ApplicationPagerView::finishGesture(bool cancelled) {
    cancelLegacyGestureEnd();
    if (!isTrackingGesture_) return;
    isTrackingGesture_ = false;
    animateToPage(std::clamp<std::int64_t>(swipe_.finish(cancelled, bounds().width()), 0, numberOfPages_ - 1));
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
    const double from = swipe_.shownTranslation(W);
    const double target = -static_cast<double>(p) * W;
    if (std::abs(target - from) <= 0.5) {
        finishPageAnimation(p);
        return;
    }
    // The spring counts its velocity in whole distances a second.
    const double distance = target - from;
    startPageAnimation(from, p, std::clamp(distance != 0 ? swipe_.velocity() / distance : 0.0, -2.0, 8.0));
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
    swipe_.settle();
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
    swipe_.resetAxis();
}

}  // namespace vintrel
