/*
 * Turns raw scroll and drag deltas into a page number without touching a view. begin() fixes the
 * page and offset that the arithmetic starts from, scroll() or the mouse setters add travel and
 * speed, follow() converts the travel into a strip translation, and finish() picks the page.
 * settle() clears the travel but leaves the velocity, which the next begin() resets.
 */
#include "pager/PageSwipe.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vintrel {

namespace {
constexpr double kAxisLockDistance = 4;
constexpr double kRubberBandFactor = 0.18;
constexpr double kLargestOffsetFraction = 0.92;
constexpr double kFlickSpeed = 450;
constexpr double kTurnFraction = 0.1;
constexpr double kVelocitySmoothing = 0.35;
}  // namespace

void PageSwipe::begin(std::int64_t page, double offset, double timestamp) {
    startPage_ = page;
    startOffset_ = displayedOffset_ = offset;
    axis_ = Axis::undetermined;
    wheelBurstPage_.reset();
    accumulatedX_ = accumulatedY_ = 0;
    velocity_ = 0;
    lastTimestamp_ = timestamp;
}

void PageSwipe::scroll(double dx, double dy, double timestamp) {
    accumulatedX_ += dx;
    accumulatedY_ += dy;
    if (axis_ == Axis::undetermined && std::abs(accumulatedX_) + std::abs(accumulatedY_) > kAxisLockDistance)
        axis_ = std::abs(accumulatedY_) < std::abs(accumulatedX_) ? Axis::horizontal : Axis::vertical;
    const double dt = timestamp - lastTimestamp_;
    // A 9-point delta over 0.01 s is 900 points a second, so from rest the velocity becomes 0.35 *
    // 900 = 315. Steps of a millisecond or less add travel but no speed sample, since dividing by
    // them would inflate it.
    if (dt > 0.001 && dx != 0) velocity_ = kVelocitySmoothing * dx / dt + (1 - kVelocitySmoothing) * velocity_;
    lastTimestamp_ = timestamp;
}

void PageSwipe::smoothMouseVelocity(double sample) { velocity_ = 0.35 * sample + 0.65 * velocity_; }

double PageSwipe::follow(double width, std::int64_t pageCount) {
    displayedOffset_ = rubberBanded(startOffset_ + accumulatedX_, width, pageCount);
    return shownTranslation(width);
}

double PageSwipe::rubberBanded(double x, double width, std::int64_t pageCount) const {
    const bool first = startPage_ == 0;
    const bool last = startPage_ == pageCount - 1;
    const double factor = (x > 0 && first) || (x < 0 && last) ? kRubberBandFactor : 1;
    const double limit = kLargestOffsetFraction * width;
    // With a width of 1000, pulling 200 points right on the first page shows 200 * 0.18 = 36, and
    // no pull shows more than 920.
    return std::clamp(x * factor, -limit, limit);
}

std::int64_t PageSwipe::finish(bool cancelled, double width) {
    if (const auto from = std::exchange(wheelBurstPage_, std::nullopt)) {
        // Either axis of a wheel turns pages: down or right is the next one.
        const double travel = axis_ == Axis::horizontal ? accumulatedX_ : axis_ == Axis::vertical ? accumulatedY_ : 0;
        std::int64_t page = *from;
        if (!cancelled && travel != 0) page += travel < 0 ? 1 : -1;
        return page;
    }
    std::int64_t page = startPage_;
    const double offset = startOffset_ + accumulatedX_;
    if (!cancelled && axis_ == Axis::horizontal &&
        (std::abs(velocity_) > kFlickSpeed || std::abs(offset) > kTurnFraction * width))
        page += offset < 0 ? 1 : -1;
    return page;
}

void PageSwipe::settle() {
    axis_ = Axis::undetermined;
    displayedOffset_ = startOffset_ = accumulatedX_ = accumulatedY_ = 0;
}

}  // namespace vintrel
