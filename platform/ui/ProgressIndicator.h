#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace vintrel::ui {

class Timer;

// The indeterminate spinner: spokes whose brightness turns round while it animates. It
// animates from startAnimation() until stopAnimation(), and only draws (and ticks) while it
// is in a window and not hidden.
class ProgressIndicator : public View {
public:
    static constexpr double spokeCount = 12;
    static constexpr double turnSeconds = 1;
    static std::shared_ptr<ProgressIndicator> create(const graphics::Rect& frame = {0, 0, 32, 32}) {
        return make<ProgressIndicator>(frame);
    }
    ~ProgressIndicator() override;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    // Which spoke is brightest now (0 … spokeCount − 1).
    int phase() const { return phase_; }

    graphics::Size intrinsicContentSize() const override { return {32, 32}; }
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit ProgressIndicator(const graphics::Rect& frame) : View(frame) { setAccessibilityRole("progressIndicator"); }
    friend class View;
    bool drawsOwnContent() const override { return true; }
    void viewDidMoveToWindow() override { updateTimer(); }

private:
    void updateTimer();
    bool animating_ = false;
    int phase_ = 0;
    std::shared_ptr<Timer> timer_;
};

}  // namespace vintrel::ui
