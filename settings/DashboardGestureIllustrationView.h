#pragma once
#include <array>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Timer.h"
#include "platform/ui/View.h"

namespace vintrel {

// The two colours of the frosted insets of the onboarding pages.
namespace DashboardOnboardingInsetStyle {
graphics::Color backgroundColor();
graphics::Color borderColor();
}  // namespace DashboardOnboardingInsetStyle

// A looping picture of the touchpad gesture: four touch dots that pinch together and spread
// apart beside a miniature launcher that fades in as they pinch. Drawn in code, redrawn by a
// timer of its own at 24 frames a second only while its owner marks it active, it is in a
// window and the user has not asked for less motion; otherwise it stands still. Flipped.
// Main thread only.
class DashboardGestureIllustrationView : public ui::View {
public:
    static constexpr double cycleLength = 3.8;
    // Every start shows the first frame at 34 % of the cycle, mid-pinch.
    static constexpr double startOffset = 1.292;
    static constexpr double redrawInterval = 1.0 / 24;
    static constexpr double trailLag = 0.16;

    static std::shared_ptr<DashboardGestureIllustrationView> create(const graphics::Rect& frame = {}) {
        return make<DashboardGestureIllustrationView>(frame);
    }
    ~DashboardGestureIllustrationView() override;

    bool isActive() const { return active_; }
    // Starts or stops the timer (through the window and motion checks) and redraws.
    void setActive(bool active);
    // True while the redraw timer runs.
    bool isAnimating() const { return timer_ && timer_->isValid(); }
    const std::shared_ptr<ui::View>& trackpadSurface() const { return trackpadSurface_; }
    const std::shared_ptr<ui::View>& screenSurface() const { return screenSurface_; }
    const std::shared_ptr<ui::View>& artwork() const { return artwork_; }

    struct SceneFrames {
        graphics::Rect trackpad;
        graphics::Rect screen;
    };
    // The trackpad on the left and the screen on the right, centred as a pair in `rect`
    // (flipped: y grows downward).
    static SceneFrames sceneFrames(const graphics::Rect& rect);
    // Pinch progress at a fraction of the cycle: rest, pinch, hold, spread, rest.
    static double animationProgress(double fraction);
    // The progress the picture shows now (1 with reduced motion).
    double currentProgress() const;
    // The four touch points in `rect` at pinch `p`: left, middle, right finger, thumb.
    static std::array<graphics::Point, 4> touchPoints(const graphics::Rect& rect, double p);

    void layout() override;
    void viewDidMoveToWindow() override;
    bool isFlipped() const override { return true; }

    // Draws the scene into `rect` of the artwork; nothing at all when the rectangle is 170
    // points wide or 36 points high or less.
    void drawScene(graphics::Painter& painter, const graphics::Rect& rect) const;

protected:
    explicit DashboardGestureIllustrationView(const graphics::Rect& frame);
    friend class ui::View;
    void viewDidCreate() override;

private:
    void updateTimer();
    static void drawTrackpad(graphics::Painter& painter, const graphics::Rect& frame, double pinch, double previousPinch);
    static void drawDashboard(graphics::Painter& painter, const graphics::Rect& frame, double progress);

    std::shared_ptr<ui::View> trackpadSurface_;
    std::shared_ptr<ui::View> screenSurface_;
    std::shared_ptr<ui::View> artwork_;
    std::shared_ptr<ui::Timer> timer_;
    double startTime_ = 0;
    bool active_ = false;
};

}  // namespace vintrel
