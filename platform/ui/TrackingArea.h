#pragma once
#include <any>
#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace vintrel::ui {

class Responder;

// A region of a view that reports the pointer entering, leaving and moving inside it to its
// owner. The rectangle is in the view's bounds space; with `inVisibleRect` it is the view's
// visible rectangle instead and follows it. Add it with View::addTrackingArea.
class TrackingArea {
public:
    enum Option : std::uint32_t {
        mouseEnteredAndExited = 1 << 0,
        mouseMoved = 1 << 1,
        cursorUpdate = 1 << 2,
        activeWhenFirstResponder = 1 << 4,
        activeInKeyWindow = 1 << 5,
        activeInActiveApp = 1 << 6,
        activeAlways = 1 << 7,
        assumeInside = 1 << 8,
        inVisibleRect = 1 << 9,
        enabledDuringMouseDrag = 1 << 10,
    };

    // The owner is held weakly: a view owning its own area makes no cycle.
    static std::shared_ptr<TrackingArea> create(const graphics::Rect& rect, std::uint32_t options,
                                                std::weak_ptr<Responder> owner, std::any userInfo = {}) {
        return std::shared_ptr<TrackingArea>(new TrackingArea(rect, options, std::move(owner), std::move(userInfo)));
    }

    const graphics::Rect& rect() const { return rect_; }
    std::uint32_t options() const { return options_; }
    bool has(Option option) const { return (options_ & option) != 0; }
    std::shared_ptr<Responder> owner() const { return owner_.lock(); }
    const std::any& userInfo() const { return userInfo_; }

private:
    TrackingArea(const graphics::Rect& rect, std::uint32_t options, std::weak_ptr<Responder> owner, std::any userInfo)
        : rect_(rect), options_(options), owner_(std::move(owner)), userInfo_(std::move(userInfo)) {}
    graphics::Rect rect_;
    std::uint32_t options_;
    std::weak_ptr<Responder> owner_;
    std::any userInfo_;
};

}  // namespace vintrel::ui
