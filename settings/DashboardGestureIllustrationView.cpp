/*
 * Draws a looping touchpad pinch beside a miniature dashboard, with one artwork view laid over two
 * blurred surfaces. A repeating timer only marks the artwork for redrawing; the drawing takes its
 * progress from the uptime clock, so a late tick costs smoothness but not speed. The artwork calls
 * back into its owner's drawScene, and layout and drawScene both take their rectangles from
 * sceneFrames, which keeps dots and icons on their surfaces. Reduced motion fixes the progress at
 * 1, fully pinched.
 */
#include "settings/DashboardGestureIllustrationView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/layers/LayerProperties.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Color;
using graphics::Point;
using graphics::Rect;

namespace DashboardOnboardingInsetStyle {
Color backgroundColor() { return Color::white(1, 0.09); }
Color borderColor() { return Color::white(1, 0.23); }
}  // namespace DashboardOnboardingInsetStyle

namespace {

constexpr double trackpadCornerRadius = 10;
constexpr double screenCornerRadius = 9;
constexpr double surfaceBlurRadius = 4;

// Touch positions relative to the inset trackpad's centre, in units of its width and height:
// left, middle and right finger, then the thumb.
constexpr std::array<Point, 4> spreadTouches{{{-0.28, -0.12}, {0, -0.38}, {0.28, -0.12}, {-0.19, 0.23}}};
constexpr std::array<Point, 4> pinchedTouches{{{-0.18, -0.16}, {0, -0.23}, {0.18, -0.16}, {-0.05, 0.23}}};

// Eases from 0 to 1 with no slope at either end, so motion starts and stops softly; 0.25 gives
// 0.0625 * 2.5 = 0.156. Input outside 0 to 1 gives the end values.
double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// The artwork lies over both surfaces and draws the whole scene through its owner, which it
// knows weakly: a released illustration leaves an artwork that draws nothing.
class GestureIllustrationArtworkView : public ui::View {
public:
    bool isFlipped() const override { return true; }
    void draw(graphics::Painter& painter, const Rect&) override {
        if (auto owner = owner_.lock()) owner->drawScene(painter, bounds());
    }
    std::weak_ptr<DashboardGestureIllustrationView> owner_;

protected:
    using ui::View::View;
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }
};

void configureSurface(ui::View& surface, double cornerRadius) {
    auto& layer = *surface.layer();
    layer.setCornerRadius(cornerRadius);
    layer.setMasksToBounds(true);
    layer.setBackgroundColor(DashboardOnboardingInsetStyle::backgroundColor());
    layer.setBorderWidth(1);
    layer.setBorderColor(DashboardOnboardingInsetStyle::borderColor());
    layer.setBackdropBlur(layers::BlurFilter{"gaussianBlur", surfaceBlurRadius});
    surface.setClipsToBounds(true);
    surface.setAccessibilityHidden(true);
}

// Draws a line and seven discs that grow and brighten towards the head; the head's own dot is left
// to the caller. With radius 5 the discs go from 1.04 to 3.66.
void drawCometTrail(graphics::Painter& painter, Point tail, Point head, double radius) {
    const double dx = head.x - tail.x, dy = head.y - tail.y;
    // A resting finger has its tail on its head; without this test a heap of faint discs would
    // gather there.
    if (std::hypot(dx, dy) <= 0.5) return;
    graphics::Path line;
    line.moveTo(tail);
    line.lineTo(head);
    painter.stroke(line, Color::white(1, 0.38), graphics::StrokeStyle::rounded(1.2));
    for (int i = 1; i <= 7; ++i) {
        const double f = i / 8.0;
        const Point c{tail.x + dx * f, tail.y + dy * f};
        const double r = radius * (0.12 + 0.7 * f);
        painter.fill(graphics::Path::ellipse({c.x - r, c.y - r, 2 * r, 2 * r}), Color::white(1, 0.07 + 0.24 * f));
    }
}

// A frosted placeholder of the miniature: a top-down gradient and a thin outline.
void drawGlassPlaceholder(graphics::Painter& painter, const graphics::Path& shape, const Rect& box) {
    painter.save();
    painter.clip(shape);
    painter.drawLinearGradient(graphics::Gradient::between(Color::white(1, 0.24), Color::white(1, 0.10)), {box.midX(), box.minY()},
                               {box.midX(), box.maxY()});
    painter.restore();
    graphics::StrokeStyle outline;
    outline.width = 0.7;
    painter.stroke(shape, Color::white(1, 0.40), outline);
}

}  // namespace

DashboardGestureIllustrationView::DashboardGestureIllustrationView(const Rect& frame) : View(frame) {
    startTime_ = foundation::Clock::shared()->uptime() - startOffset;
    setAccessibilityRole("image");
    setAccessibilityLabel(L10n::tr("Four fingers pinch to show the Vintrel dashboard and spread to hide it."));
    setAccessibilityIdentifier("onboarding-gesture-animation");
}

// Does the setup that needs sharedAs, since no shared_ptr owns the object yet inside its
// constructor. The artwork is added last to lie above both surfaces; setActive and layout rely on
// the views made here.
void DashboardGestureIllustrationView::viewDidCreate() {
    trackpadSurface_ = ui::View::create();
    screenSurface_ = ui::View::create();
    configureSurface(*trackpadSurface_, trackpadCornerRadius);
    configureSurface(*screenSurface_, screenCornerRadius);
    auto artwork = make<GestureIllustrationArtworkView>(Rect{});
    artwork->owner_ = sharedAs<DashboardGestureIllustrationView>();
    artwork_ = artwork;
    addSubview(trackpadSurface_);
    addSubview(screenSurface_);
    addSubview(artwork_);
}

DashboardGestureIllustrationView::~DashboardGestureIllustrationView() {
    if (timer_) timer_->invalidate();
}

void DashboardGestureIllustrationView::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    updateTimer();
    artwork_->setNeedsDisplay();
}

void DashboardGestureIllustrationView::viewDidMoveToWindow() { updateTimer(); }

// Stops the old timer before deciding whether a new one may run, so repeated calls never leave
// two. Each start sets startTime_ back by startOffset: the cycle opens at 1.292 / 3.8 = 0.34,
// where the progress is smoothstep(0.75) = 0.84.
void DashboardGestureIllustrationView::updateTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!active_ || !window() || ui::Application::shared().reduceMotion()) return;
    startTime_ = foundation::Clock::shared()->uptime() - startOffset;
    std::weak_ptr<DashboardGestureIllustrationView> weak = sharedAs<DashboardGestureIllustrationView>();
    timer_ = ui::Timer::scheduled(redrawInterval, true, [weak](ui::Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        // While the window is not visible the redraw is skipped but the clock runs on, so the
        // picture comes back at the current point of the cycle, not where it left off.
        if (auto window = self->window(); window && window->isVisible()) self->artwork_->setNeedsDisplay();
    });
}

void DashboardGestureIllustrationView::layout() {
    const SceneFrames frames = sceneFrames(bounds());
    trackpadSurface_->setFrame(frames.trackpad);
    screenSurface_->setFrame(frames.screen);
    artwork_->setFrame(bounds());
}

// For 600 by 160 the inset is 4, the gap 16 (18 before its limit), the trackpad 180 by 115.2 and
// the screen 266 by 152. The widths and the gap add up to 462, so the pair runs from x = 69 to
// 531, with equal space on both sides.
DashboardGestureIllustrationView::SceneFrames DashboardGestureIllustrationView::sceneFrames(const Rect& r) {
    const double W = r.width(), H = r.height();
    const double inset = std::clamp(0.025 * H, 2.0, 5.0);
    const double gap = std::clamp(0.03 * W, 10.0, 16.0);
    const double trackpadWidth = std::min(1.2 * H, 0.3 * W);
    const double trackpadHeight = std::min(0.75 * trackpadWidth, 0.72 * H);
    const double screenHeight = H - 2 * inset;
    const double screenWidth = std::min(1.75 * screenHeight, std::max(W - 2 * inset - trackpadWidth - gap, 0.0));
    const double x0 = r.midX() - (gap + trackpadWidth + screenWidth) / 2;
    const Rect trackpad{x0, r.midY() - trackpadHeight / 2, trackpadWidth, trackpadHeight};
    return {trackpad, {trackpad.maxX() + gap, r.minY() + inset, screenWidth, screenHeight}};
}

double DashboardGestureIllustrationView::animationProgress(double t) {
    const double f = t - std::floor(t);
    if (f < 0.1) return 0;
    if (f < 0.42) return smoothstep((f - 0.1) / 0.32);
    if (f < 0.58) return 1;
    if (f < 0.9) return 1 - smoothstep((f - 0.58) / 0.32);
    return 0;
}

double DashboardGestureIllustrationView::currentProgress() const {
    if (ui::Application::shared().reduceMotion()) return 1;
    const double elapsed = foundation::Clock::shared()->uptime() - startTime_;
    // std::fmod keeps the sign of its dividend, so the added cycle and the second fmod bring a
    // negative elapsed time into range: -1 becomes 2.8.
    return animationProgress(std::fmod(std::fmod(elapsed, cycleLength) + cycleLength, cycleLength) / cycleLength);
}

std::array<Point, 4> DashboardGestureIllustrationView::touchPoints(const Rect& rect, double p) {
    std::array<Point, 4> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double ux = spreadTouches[i].x * (1 - p) + pinchedTouches[i].x * p;
        const double uy = spreadTouches[i].y * (1 - p) + pinchedTouches[i].y * p;
        points[i] = {rect.midX() + ux * rect.width(), rect.midY() + uy * rect.height()};
    }
    return points;
}

void DashboardGestureIllustrationView::drawScene(graphics::Painter& painter, const Rect& r) const {
    // Written as a negated test so that a NaN size, which fails any comparison, draws nothing
    // either.
    if (!(r.width() > 170 && r.height() > 36)) return;
    double progress = 1, previous = 1;
    if (!ui::Application::shared().reduceMotion()) {
        const double elapsed = foundation::Clock::shared()->uptime() - startTime_;
        const double f = std::fmod(std::fmod(elapsed, cycleLength) + cycleLength, cycleLength) / cycleLength;
        progress = animationProgress(f);
        // The pose 0.16 of a cycle earlier, held at fraction 0 near the start, which is the rest
        // pose. At f = 0.34 it is the pose of 0.18: progress 0.156 against the current 0.84.
        previous = animationProgress(std::max(f - trailLag, 0.0));
    }
    const SceneFrames frames = sceneFrames(r);
    drawTrackpad(painter, frames.trackpad, progress, previous);
    painter.save();
    painter.clip(graphics::Path::roundedRect(frames.screen, screenCornerRadius));
    drawDashboard(painter, frames.screen, progress);
    painter.restore();
}

void DashboardGestureIllustrationView::drawTrackpad(graphics::Painter& painter, const Rect& frame, double pinch,
                                                    double previousPinch) {
    const Rect g = frame.insetBy(5, 5);
    const auto current = touchPoints(g, std::clamp(pinch, 0.0, 1.0));
    const auto previous = touchPoints(g, std::clamp(previousPinch, 0.0, 1.0));
    const double radius = std::clamp(0.08 * g.height(), 2.5, 7.0);
    const double margin = radius + 1.5;
    for (std::size_t i = 0; i < current.size(); ++i) {
        // The tail lies twice as far back as the earlier pose, which lengthens the trail: a finger
        // at 50 now and 44 before gets its tail at 38.
        Point tail{current[i].x + 2 * (previous[i].x - current[i].x), current[i].y + 2 * (previous[i].y - current[i].y)};
        // Keeps the tail within the pad. The inner max stops the upper limit from falling below
        // the lower one on a tiny pad, which std::clamp does not allow.
        tail.x = std::clamp(tail.x, g.minX() + margin, std::max(g.maxX() - margin, g.minX() + margin));
        tail.y = std::clamp(tail.y, g.minY() + margin, std::max(g.maxY() - margin, g.minY() + margin));
        drawCometTrail(painter, tail, current[i], radius);
    }
    // A second pass, so that no trail covers another finger's dot.
    for (const Point& p : current)
        painter.fill(graphics::Path::ellipse({p.x - radius, p.y - radius, 2 * radius, 2 * radius}), Color::white());
}

void DashboardGestureIllustrationView::drawDashboard(graphics::Painter& painter, const Rect& S, double p) {
    if (p <= 0.01) return;
    // The miniature shrinks into place from 1.12 times the screen's size while it fades in, and
    // reaches full alpha at p = 2/3; at 0.5 the scale is 1.06 and the alpha 0.75. drawScene's clip
    // cuts off what sticks out.
    const double s = 1.12 - 0.12 * std::min(p, 1.0);
    const Rect D{S.midX() - S.width() * s / 2, S.midY() - S.height() * s / 2, S.width() * s, S.height() * s};
    painter.save();
    painter.setAlpha(std::min(1.5 * p, 1.0));

    const auto background = graphics::Path::roundedRect(D, 6);
    painter.save();
    painter.clip(background);
    painter.drawLinearGradient(graphics::Gradient::between(Color::white(1, 0.13), Color::white(1, 0.04)), {D.midX(), D.minY()},
                               {D.midX(), D.maxY()});
    painter.restore();

    // The toolbar: a search pill and three round buttons, centred.
    const double b = std::clamp(0.055 * D.height(), 6.0, 10.0);
    const double v = std::max(0.38 * b, 3.0);
    const double w = 0.25 * D.width();
    // Three gaps, because one also parts the pill from the first circle. For D of 266 by 152, b is
    // 8.36, v 3.18 and w 66.5, 101.1 in all.
    const double groupWidth = w + 3 * v + 3 * b;
    const double top = D.minY() + 0.075 * D.height();
    const Rect pill{D.midX() - groupWidth / 2, top, w, b};
    drawGlassPlaceholder(painter, graphics::Path::roundedRect(pill, b / 2), pill);
    for (int k = 0; k < 3; ++k) {
        const Rect circle{pill.maxX() + v + k * (b + v), top, b, b};
        drawGlassPlaceholder(painter, graphics::Path::ellipse(circle), circle);
    }

    // Seven by four icons at a pitch of 1.66 units.
    const double aw = std::max(D.width() - 2 * 0.14 * D.width(), 0.0);
    const double t0 = D.minY() + 0.19 * D.height();
    const double ah = std::max(D.maxY() - 0.1 * D.height() - t0, 0.0);
    // The grid is 6 * 1.66 + 1 = 10.96 units wide and 3 * 1.66 + 1 = 5.98 high, and the smaller
    // quotient makes both fit. For D of 266 by 152 that is min(17.47, 18.05): the width decides,
    // and the spare height is split above and below.
    const double u = std::min(aw / 10.96, ah / 5.98);
    const double left = D.midX() - 10.96 * u / 2;
    const double gridTop = t0 + (ah - 5.98 * u) / 2;
    if (u > 0) {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 7; ++column) {
                const Rect icon{left + 1.66 * u * column, gridTop + 1.66 * u * row, u, u};
                drawGlassPlaceholder(painter, graphics::Path::roundedRect(icon, 0.22 * u), icon);
            }
    }
    painter.restore();
}

}  // namespace vintrel
