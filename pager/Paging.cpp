// The strip's turns: a followed swipe of a touchpad, a wheel or the mouse, the spring that
// settles it on a page, and the rasters the pages near the shown one keep.
#include "pager/Paging.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pager/PagerFrameRate.h"
#include "platform/layers/Animation.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/SpringAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

namespace vintrel {

namespace {

constexpr const char* kPageTransitionKey = "pageTransition";

// Hears the end of page turns for a paging it does not keep alive.
class PageTurnDelegate : public layers::AnimationDelegate {
public:
    explicit PageTurnDelegate(std::weak_ptr<Paging> paging) : paging_(std::move(paging)) {}
    void animationDidStop(const layers::Animation& animation, bool finished) override {
        auto paging = paging_.lock();
        if (!paging) return;
        const auto generation = animation.numberValue("pageAnimationGeneration");
        const auto destination = animation.numberValue("destinationPage");
        // startTurn() stores both numbers on the spring. Without a generation the stop cannot be
        // matched to a turn and is ignored; without a destination, -1 makes turnDidStop() treat
        // the turn as unfinished.
        if (!generation) return;
        paging->turnDidStop(static_cast<std::int64_t>(*generation),
                            destination ? static_cast<std::int64_t>(*destination) : -1, finished);
    }

private:
    std::weak_ptr<Paging> paging_;
};

}  // namespace

std::shared_ptr<Paging> Paging::create(std::unique_ptr<Host> host) {
    auto paging = std::make_shared<Paging>(std::move(host));
    // Made here and not in the constructor, because a weak pointer to the paging needs the shared
    // pointer to exist first.
    paging->animationDelegate_ = std::make_shared<PageTurnDelegate>(paging);
    // The light along an edge the pointer rests at during a drag: brightest at its middle.
    auto light = layers::GradientLayer::create();
    light->setName("dragPageEdgeIndicator");
    light->setOpacity(0);
    light->setStartPoint({0.5, 0});
    light->setEndPoint({0.5, 1});
    light->setColors({graphics::Color::white(1, 0.03), graphics::Color::white(1, 0.3), graphics::Color::white(1, 0.03)});
    paging->edgeIndicatorLayer_ = std::move(light);
    return paging;
}

Paging::~Paging() {
    if (legacyGestureEnd_) foundation::MainQueue::cancel(*legacyGestureEnd_);
}

double Paging::width() const { return host().view().bounds().width(); }

// ---- The strip and its turns

double Paging::shownTranslation() const {
    const ui::View& strip = host().strip();
    const auto shown = strip.layer()->presentationProperties();
    // The presentation transform holds the position on screen in the middle of a spring, whereas
    // the model transform already holds the spring's target.
    return strip.frame().minX() + shown.transform.m41;
}

void Paging::setTranslation(double x) {
    layers::ScopedTransaction transaction(true);
    if (isMoving() || host().hasActiveItemDrag()) {
        keepRastersOnTheWay(NearPageRasters::visibleAt(x, width(), host().pageCount()));
        ui::View& strip = host().strip();
        // The transform comes on top of the strip's frame, so the frame's origin is taken off:
        // with the frame at -1000, a translation of -1050 needs a transform of -50.
        strip.layer()->setTransform(graphics::Transform3D::translation(x - strip.frame().minX(), 0));
        host().positionGlassBackdrops();
    } else {
        host().restStrip(x);
    }
}

void Paging::setPagingSuppressed(bool suppressed) {
    if (suppressed == isPagePagingSuppressed_) return;
    isPagePagingSuppressed_ = suppressed;
    if (!suppressed) return;
    // A page turn under way is dropped and the strip jumps back to the page it left; the rest
    // of a followed swipe is ignored until a new one begins.
    if (isTrackingGesture_) discardsCurrentScrollGesture_ = true;
    stopTurn();
    // Clears the travel as well, which stopTurn() leaves in place.
    swipe_.settle();
    setTranslation(-static_cast<double>(host().currentPage()) * width());
    host().hideEditingHover();
}

void Paging::scroll(const ui::Event& event) {
    if (event.momentumPhase() != ui::EventPhase::none) return;  // the spring settles the strip, it never coasts
    const std::uint32_t phase = event.phase();
    const bool noPhase = phase == ui::EventPhase::none;
    if (isPagePagingSuppressed_) {
        // Marks a touchpad gesture seen during suppression, so that its remaining events do not
        // start a swipe halfway once paging is allowed again.
        if (!noPhase) discardsCurrentScrollGesture_ = true;
        return;
    }
    if (discardsCurrentScrollGesture_) {
        if (noPhase || (phase & ui::EventPhase::began)) {
            discardsCurrentScrollGesture_ = false;
        } else {
            // The closing event is swallowed too, but it lifts the mark for the gesture that
            // follows.
            if (phase & (ui::EventPhase::ended | ui::EventPhase::cancelled)) discardsCurrentScrollGesture_ = false;
            return;
        }
    }
    if (host().hasActiveItemDrag() || host().isResizingBlock()) return;

    // A mouse wheel has no phases: its burst of notches turns one page from the page shown, or
    // from the one a turn under way is heading for, so quick bursts turn page after page.
    auto beginWheelBurst = [&] {
        // Worked out before beginGesture(), which stops the turn and forgets its destination. With
        // a turn from page 2 to 3 under way, the next burst counts from 3.
        std::int64_t from = host().currentPage();
        if (isAnimatingPage_ && animatedDestinationPageID_)
            if (const auto index = host().pageIndex(*animatedDestinationPageID_)) from = *index;
        beginGesture(event.timestamp());
        // Must come after beginGesture(), since the swipe's begin() clears the burst page.
        if (isTrackingGesture_) swipe_.setWheelBurstPage(from);
    };
    if (phase & ui::EventPhase::began) {
        beginGesture(event.timestamp());
    } else if (isAnimatingPage_) {
        // Phased events that arrive during a turn without a "began" belong to a gesture already
        // finished, and must not catch the strip.
        if (!noPhase) return;
        beginWheelBurst();
    } else if (!isTrackingGesture_) {
        // An end or a cancellation with no swipe being tracked has nothing to finish.
        if (!noPhase && !(phase & ui::EventPhase::changed)) return;
        if (noPhase) beginWheelBurst();
        else beginGesture(event.timestamp());
    }
    if (!isTrackingGesture_) return;

    // Wheels without phases count in lines; a touchpad's precise deltas are points.
    const double unit = event.hasPreciseScrollingDeltas() ? 1 : kWheelLinePoints;
    swipe_.scroll(event.scrollingDeltaX() * unit, event.scrollingDeltaY() * unit, event.timestamp());
    if (swipe_.followsTravel()) {
        host().renderSearchPage(swipe_.revealedPage());
        setTranslation(swipe_.follow(width(), host().pageCount()));
    }

    if (phase & ui::EventPhase::cancelled) finishGesture(true);
    else if (phase & ui::EventPhase::ended) finishGesture(false);
    else if (noPhase) scheduleLegacyGestureEnd();
}

void Paging::beginGesture(double timestamp) {
    if (isPagePagingSuppressed_) return;
    cancelLegacyGestureEnd();
    host().refreshGlassBackdrop();
    const double W = width();
    // Read before stopTurn() removes the spring, because after that the strip reports the turn's
    // target instead of the place where it was caught.
    const double T = shownTranslation();
    layers::ScopedTransaction transaction(true);
    if (isAnimatingPage_) {
        // The page nearest to the caught strip becomes current: at -1300 with a width of 1000, 1.3
        // rounds to page 1.
        if (W > 0) host().setCurrentPage(std::clamp<std::int64_t>(std::llround(-T / W), 0, host().pageCount() - 1));
        stopTurn();
    }
    const std::int64_t current = host().currentPage();
    // The swipe starts from the strip's distance to that page's rest, here -1300 + 1000 = -300, so
    // the pages do not jump under the fingers.
    swipe_.begin(current, T + W * static_cast<double>(current), timestamp);
    isTrackingGesture_ = true;
    // Puts the strip back at the caught position, as the layer's own transform still holds the
    // target of the stopped turn.
    setTranslation(T);
    host().hideEditingHover();
}

void Paging::finishGesture(bool cancelled) {
    cancelLegacyGestureEnd();
    if (!isTrackingGesture_) return;
    isTrackingGesture_ = false;
    // The swipe may answer one page too far: pulling right on page 0 gives -1, which is clamped to
    // 0 and springs back. The clamp needs at least one page.
    animateToPage(std::clamp<std::int64_t>(swipe_.finish(cancelled, width()), 0, host().pageCount() - 1));
}

// Events without phases never announce an end, so each one restarts this timer and the burst ends
// when they pause.
void Paging::scheduleLegacyGestureEnd() {
    cancelLegacyGestureEnd();
    std::weak_ptr<Paging> weak = weak_from_this();
    legacyGestureEnd_ = foundation::MainQueue::postAfter(kLegacyGestureEndDelay, [weak] {
        if (auto paging = weak.lock()) {
            paging->legacyGestureEnd_.reset();
            paging->finishGesture(false);
        }
    });
}

void Paging::cancelLegacyGestureEnd() {
    if (legacyGestureEnd_) foundation::MainQueue::cancel(*legacyGestureEnd_);
    legacyGestureEnd_.reset();
}

void Paging::animateToPage(std::int64_t p) {
    const double W = width();
    const double from = swipe_.shownTranslation(W);
    const double target = -static_cast<double>(p) * W;
    // Within half a point of its rest there is nothing worth animating, so the turn is completed
    // directly.
    if (std::abs(target - from) <= 0.5) {
        finishTurn(p);
        return;
    }
    // The spring counts its velocity in whole distances a second.
    const double distance = target - from;
    // From -200 to a target of -1000 the distance is -800, so a speed of -600 points a second
    // becomes 0.75. A negative result means the strip was moving away from the target; the clamp
    // bounds both cases.
    startTurn(from, p, std::clamp(distance != 0 ? swipe_.velocity() / distance : 0.0, -2.0, 8.0));
}

void Paging::startTurn(double from, std::int64_t p, double initialVelocity) {
    const double W = width();
    const double target = -static_cast<double>(p) * W;
    isAnimatingPage_ = true;
    host().renderSearchPage(p);
    // Every page the strip passes on its way shows: each has its pictures before the first frame.
    const NearPageRasters::Pages leaving = NearPageRasters::visibleAt(from, W, host().pageCount());
    keepRastersOnTheWay({std::min(leaving.first, p), std::max(leaving.last, p)});
    // Raised so that the stop of an earlier spring, which carries a lower number, is ignored by
    // turnDidStop().
    ++pageAnimationGeneration_;
    // Kept as an identifier and not as an index, so scroll() can ask the host for the page's
    // present index.
    animatedDestinationPageID_ = host().pageID(p);

    auto spring = layers::SpringAnimation::create("transform.translation.x", 0.25, 0);
    spring->setInitialVelocity(initialVelocity);
    // The spring runs for as long as it needs to settle, so it is not cut off while still moving.
    spring->setDuration(spring->settlingDuration());
    ui::View& strip = host().strip();
    const double frameX = strip.frame().minX();
    spring->setFromValue(layers::AnimationValue(from - frameX));
    spring->setToValue(layers::AnimationValue(target - frameX));
    spring->setDelegate(animationDelegate_);
    spring->setValue("destinationPage", static_cast<double>(p));
    spring->setValue("pageAnimationGeneration", static_cast<double>(pageAnimationGeneration_));
    spring->setPreferredFrameRateRange(pagerFrameRate());
    host().refreshGlassBackdrop();
    layers::ScopedTransaction transaction(true);
    // The layer takes the target at once while the spring plays over it, so the strip stays there
    // when the animation goes.
    strip.layer()->setTransform(graphics::Transform3D::translation(target - frameX, 0));
    strip.layer()->addAnimation(spring, kPageTransitionKey);
    host().mirrorPageTurn(*spring);
}

void Paging::turnDidStop(std::int64_t generation, std::int64_t destination, bool finished) {
    if (generation != pageAnimationGeneration_) return;
    // An interrupted turn only drops the flag; the current page and the strip are left as they
    // are.
    if (finished && destination >= 0) finishTurn(destination);
    else isAnimatingPage_ = false;
}

void Paging::finishTurn(std::int64_t p) {
    // Copied first because the member is reset before the host needs the identifier for its
    // rebuild.
    const auto destinationID = animatedDestinationPageID_;
    animatedDestinationPageID_.reset();
    host().setCurrentPage(std::clamp<std::int64_t>(p, 0, host().pageCount() - 1));
    isAnimatingPage_ = false;
    swipe_.settle();
    // When the host answers true, the steps below are left out, including didSettleOnPage().
    if (host().rebuildAfterTurn(destinationID)) return;
    {
        layers::ScopedTransaction transaction(true);
        // The spring goes before the strip is laid to rest, otherwise it could still cover the
        // resting position.
        host().strip().layer()->removeAnimation(kPageTransitionKey);
        host().restStrip(-static_cast<double>(host().currentPage()) * width());
    }
    host().didSettleOnPage();
}

void Paging::stopTurn() {
    cancelLegacyGestureEnd();
    // Raised before the animation is removed, so that its stop callback is already outdated and
    // cannot finish the turn. The current page is not changed here; beginGesture() sets it
    // beforehand.
    ++pageAnimationGeneration_;
    animatedDestinationPageID_.reset();
    host().strip().layer()->removeAnimation(kPageTransitionKey);
    host().positionGlassBackdrops();
    isTrackingGesture_ = false;
    isAnimatingPage_ = false;
    swipe_.resetAxis();
}

void Paging::endPresentation() {
    stopTurn();
    discardsCurrentScrollGesture_ = false;
}

// ---- Mouse paging

void Paging::press(graphics::Point point, double timestamp) {
    mouseDownLocation_ = lastMouseLocation_ = point;
    lastMouseTimestamp_ = timestamp;
    isMousePaging_ = false;
}

void Paging::forgetPress() {
    mouseDownLocation_.reset();
    lastMouseLocation_.reset();
}

void Paging::followMouse(graphics::Point point, double timestamp) {
    if (!mouseDownLocation_) return;
    const double dx = point.x - mouseDownLocation_->x;
    const double dy = point.y - mouseDownLocation_->y;
    // Paging starts once the drag has passed the threshold and is more horizontal than vertical;
    // until then the movement changes nothing here.
    if (!isPagePagingSuppressed_ && !isMousePaging_ && std::abs(dy) < std::abs(dx) && std::abs(dx) > kDragThreshold) {
        beginGesture(timestamp);
        // Must follow beginGesture(), which resets the axis.
        swipe_.lockHorizontal();
        isMousePaging_ = isTrackingGesture_;
    }
    if (!isMousePaging_) return;
    const double dt = timestamp - lastMouseTimestamp_;
    if (lastMouseLocation_ && dt > 0.001) swipe_.smoothMouseVelocity((point.x - lastMouseLocation_->x) / dt);
    lastMouseLocation_ = point;
    lastMouseTimestamp_ = timestamp;
    // Measured from the press and so replaced, not added: a press at 500 followed by moves to 470
    // and 440 gives -30 and then -60.
    swipe_.setHorizontalTravel(dx);
    host().renderSearchPage(swipe_.revealedPage());
    setTranslation(swipe_.follow(width(), host().pageCount()));
}

// True tells the caller that the drag had become a page swipe, which this call has ended.
bool Paging::finishMousePaging() {
    if (!isMousePaging_) return false;
    isMousePaging_ = false;
    finishGesture(false);
    return true;
}

// ---- Rasters near the current page

void Paging::keepRastersAtRest(double translation) {
    const std::int64_t current = host().currentPage();
    const std::int64_t count = host().pageCount();
    const NearPageRasters::Pages shown = NearPageRasters::visibleAt(translation, width(), count);
    std::vector<NearPageRasters::Pages> kept{NearPageRasters::around(current, count), shown};
    // A drag's layout shows a tile pushed over a page's edge on the next page while the tile
    // still belongs to its own: the pages next to the neighbours keep theirs too.
    if (host().hasActiveItemDrag()) {
        kept.push_back(NearPageRasters::around(current - 1, count));
        kept.push_back(NearPageRasters::around(current + 1, count));
    }
    // The ranges are handed over together, so a page stays if any of them covers it: the
    // neighbours, what shows now and, during a drag, the wider surroundings.
    applyRasterChanges(nearPageRasters_.keepOnly(kept));
    bringOnScreen(shown, false);
}

void Paging::keepRastersOnTheWay(NearPageRasters::Pages pages) {
    // Adds pages without giving up others; dropping waits for keepRastersAtRest().
    applyRasterChanges(nearPageRasters_.keepAlso(pages));
    bringOnScreen(pages, true);
}

void Paging::bringOnScreen(NearPageRasters::Pages pages, bool onTheWay) {
    const NearPageRasters::Pages before = onScreen_;
    // A range whose first page lies after its last is empty.
    const bool none = pages.first > pages.last, noneBefore = before.first > before.last;
    if (onTheWay && none) return;
    // A strip on its way passes every page between: the span is what may show.
    onScreen_ = onTheWay && !noneBefore ? NearPageRasters::Pages{std::min(before.first, pages.first),
                                                                  std::max(before.last, pages.last)}
                                        : pages;
    // With page 1 on screen and pages 2 to 3 on the way, the span becomes 1 to 3 and the host
    // hears of 2 and 3 only. At rest the span shrinks to what shows, so a page that left is
    // announced again when it returns.
    for (std::int64_t page = onScreen_.first; page <= onScreen_.last; ++page)
        if (!before.contains(page)) host().pageComesOnScreen(page);
}

void Paging::applyRasterChanges(const NearPageRasters::Changes& changes) {
    if (changes.draw.empty() && changes.drop.empty()) return;
    layers::ScopedTransaction transaction(true);
    for (const std::int64_t page : changes.drop) host().dropPageRasters(page);
    for (const std::int64_t page : changes.draw) host().drawPageRasters(page);
    // Asked for once, after the whole batch has been dropped and drawn.
    if (!changes.drop.empty()) host().releaseUnshownRasters();
}

}  // namespace vintrel
