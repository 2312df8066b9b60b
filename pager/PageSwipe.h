#pragma once
#include <cstdint>
#include <optional>

namespace vintrel {

// Owns the arithmetic of one followed swipe of the pages (a touchpad's or a wheel's scroll, or a
// mouse dragged over empty space): the axis it locks to, its travel and smoothed speed, the
// rubber band at the ends and the page it settles on. It asks nothing; the pager moves the strip.
class PageSwipe {
public:
    enum class Axis { undetermined, horizontal, vertical };

    // A new swipe from `page`, whose strip shows `offset` points off that page's rest.
    void begin(std::int64_t page, double offset, double timestamp);
    // A mouse wheel's burst of notches turns exactly one page from `page` when it ends.
    void setWheelBurstPage(std::int64_t page) { wheelBurstPage_ = page; }
    // A scroll event's deltas in points; the axis locks after a few points of travel.
    void scroll(double dx, double dy, double timestamp);
    // A mouse drag: always horizontal, `dx` from the press, with its speed sample (points a second).
    void lockHorizontal() { axis_ = Axis::horizontal; }
    void smoothMouseVelocity(double sample);
    void setHorizontalTravel(double dx) { accumulatedX_ = dx; }

    // Whether the strip follows the travel (a wheel burst only turns when it ends).
    bool followsTravel() const { return axis_ == Axis::horizontal && !wheelBurstPage_; }
    // The neighbour the travel reveals.
    std::int64_t revealedPage() const { return accumulatedX_ < 0 ? startPage_ + 1 : startPage_ - 1; }
    // Follows the travel, rubber-banded at the first and last of `pageCount` pages of `width`,
    // and answers the strip's translation.
    double follow(double width, std::int64_t pageCount);
    // Where the strip shows now, as a translation for pages of `width`.
    double shownTranslation(double width) const { return displayedOffset_ - width * static_cast<double>(startPage_); }
    double velocity() const { return velocity_; }
    // The page the ended swipe turns to, not yet clamped to the pages; ends a wheel burst.
    std::int64_t finish(bool cancelled, double width);
    // The strip rests on a page: no axis, no travel.
    void settle();
    void resetAxis() { axis_ = Axis::undetermined; }

private:
    double rubberBanded(double offset, double width, std::int64_t pageCount) const;

    Axis axis_ = Axis::undetermined;
    std::int64_t startPage_ = 0;
    double startOffset_ = 0;
    double accumulatedX_ = 0, accumulatedY_ = 0;
    double displayedOffset_ = 0;
    double velocity_ = 0;
    double lastTimestamp_ = 0;
    std::optional<std::int64_t> wheelBurstPage_;
};

}  // namespace vintrel
