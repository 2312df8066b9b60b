/*
 * Builds two stacks, layers for the wallpaper style and subviews for glass, and shows the one that
 * the last setAppearance chose. Both carry the overlay dimming, so setOverlayDimming writes to the
 * layer and the view together, and a change of style keeps it. The blur belongs to the window, so
 * the window number and radius last applied are remembered here and compared before each new set.
 * The progress and chrome-cover setters only store their value: updateWindowBlur must follow for
 * the blur, and setAppearance for the cover's look.
 */
#include "shell/DashboardBackgroundView.h"

#include <algorithm>
#include <cmath>

#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "shell/DashboardWindowBackgroundBlur.h"

namespace vintrel {

using graphics::Color;

std::int32_t DashboardBackgroundView::blurRadius(double cloudiness, double progress) {
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // Infinity and NaN count as 0 here and are not clamped to the upper end. Cloudiness 0.5 at
    // progress 0.5 gives 12.
    const double c = std::isfinite(cloudiness) ? std::clamp(cloudiness, 0.0, 2.0) : 0.0;
    return std::int32_t(std::round(p * c * 48));
}

void DashboardBackgroundView::viewDidCreate() {
    auto& own = *layer();
    own.setMasksToBounds(true);
    own.setBackgroundColor(Color::black());

    backdropLayer_ = layers::Layer::create();
    backdropLayer_->setName("dashboardBackdrop");
    backdropLayer_->setContentsGravity(layers::ContentsGravity::resizeAspectFill);
    dimLayer_ = layers::Layer::create();
    dimLayer_->setBackgroundColor(Color::black(dimAlpha));
    overlayDimLayer_ = layers::Layer::create();
    overlayDimLayer_->setBackgroundColor(Color::black());
    overlayDimLayer_->setOpacity(0);
    // Added from back to front: the dims must come after the picture to darken it.
    own.addSublayer(backdropLayer_);
    own.addSublayer(dimLayer_);
    own.addSublayer(overlayDimLayer_);

    glassView_ = ui::VisualEffectView::create();
    glassView_->setMaterial(ui::VisualEffectView::Material::fullScreenUI);
    glassView_->setBlendingMode(ui::VisualEffectView::BlendingMode::behindWindow);
    glassView_->setState(ui::VisualEffectView::State::active);
    glassView_->setHidden(true);
    glassShade_ = ui::View::create();
    glassShade_->setHidden(true);
    glassDimming_ = ui::View::create();
    glassDimming_->layer()->setBackgroundColor(Color::black());
    glassDimming_->setAlphaValue(0);
    glassDimming_->setHidden(true);
    addSubview(glassView_);
    addSubview(glassShade_);
    addSubview(glassDimming_);
}

void DashboardBackgroundView::setAppearance(const DashboardSettings& settings) {
    backgroundStyle_ = settings.backgroundStyle;
    glassCloudiness_ = settings.glassCloudiness;
    const bool glass = backgroundStyle_ == DashboardBackgroundStyle::glass;
    {
        layers::ScopedTransaction transaction(true);
        layer()->setBackgroundColor(glass ? Color::clear() : Color::black());
        backdropLayer_->setHidden(glass);
        dimLayer_->setHidden(glass);
        overlayDimLayer_->setHidden(glass);
        glassShade_->layer()->setBackgroundColor(Color::black(settings.glassDarkness));
    }
    glassView_->setHidden(!glass);
    // A chrome cover goes without the shade and shows the material at full strength, where other
    // windows show it at half.
    glassShade_->setHidden(!glass || isChromeCover_);
    glassDimming_->setHidden(!glass);
    glassView_->setAlphaValue(isChromeCover_ ? 1.0 : 0.5);
    // This reads the opacity the layer was set to, not what a running fade shows, so the glass
    // takes the fade's end value at once.
    glassDimming_->setAlphaValue(overlayDimLayer_->opacity());
    updateWindowBlur();
}

void DashboardBackgroundView::setWallpaper(const graphics::Image& image, graphics::Size fullScreenSize,
                                           graphics::Point segmentOrigin, double scale) {
    fullScreenSize_ = fullScreenSize;
    segmentOrigin_ = segmentOrigin;
    picture_ = image;
    {
        layers::ScopedTransaction transaction(true);
        backdropLayer_->setContents(image);
        backdropLayer_->setContentsScale(scale);
    }
    updatePictureBeneath();
}

void DashboardBackgroundView::setOverlayDimming(double value, bool animated) {
    // Narrowing to float can change a value such as 0.1 slightly, so it is done before the exact
    // comparison with the layer's opacity below.
    const double target = std::isfinite(value) ? double(float(std::clamp(value, 0.0, 1.0))) : 0.0;
    auto& overlay = *overlayDimLayer_;
    const double current = overlay.presentationProperties().opacity;
    // Both tests are needed. In a fade from 0 to 0.5 that now shows 0.2, a request for 0.2 matches
    // the screen but not the layer's own 0.5, and must still stop the fade from going on.
    if (std::abs(current - target) <= 0.001 && overlay.opacity() == target) return;
    if (!animated) {
        {
            layers::ScopedTransaction transaction(true);
            overlay.setOpacity(target);
            overlay.removeAnimation(overlayDimmingKey);
        }
        glassDimming_->setAlphaValue(target);
        return;
    }
    {
        layers::ScopedTransaction transaction(true);
        // The layer takes the target at once, so it stays there when the animation is over. The
        // fade starts from the opacity on screen, which lets a new one take over halfway without a
        // jump.
        overlay.setOpacity(target);
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(current);
        fade->setToValue(target);
        fade->setDuration(overlayDimmingDuration);
        fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
        overlay.addAnimation(fade, overlayDimmingKey);
    }
    auto dimming = glassDimming_;
    ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
        context.setDuration(overlayDimmingDuration);
        dimming->animator().setAlphaValue(target);
    });
}

void DashboardBackgroundView::updateWindowBlur() {
    auto w = window();
    if (!w || w->windowNumber() <= 0) return;
    // Radius 0 is applied like any other, which removes an earlier blur when the style changes to
    // wallpaper.
    const std::int32_t radius =
        backgroundStyle_ == DashboardBackgroundStyle::glass && !isChromeCover_ ? blurRadius(glassCloudiness_, dashboardProgress_) : 0;
    if (appliedBlurWindowNumber_ == w->windowNumber() && appliedBlurRadius_ == radius) return;
    if (!DashboardWindowBackgroundBlur::isAvailable()) return;
    if (DashboardWindowBackgroundBlur::setRadius(w->windowNumber(), radius) != 0) return;
    appliedBlurWindowNumber_ = w->windowNumber();
    appliedBlurRadius_ = radius;
}

void DashboardBackgroundView::prepareWindowBlurForMotion() {
    auto w = window();
    if (!w) return;
    // Without glass nothing shows the blur: no capture should start blurring it.
    const bool glass = backgroundStyle_ == DashboardBackgroundStyle::glass && !isChromeCover_;
    // Progress 1 stands for the blur at rest, whatever the present progress: cloudiness 1 prepares
    // for radius 48.
    w->prepareBackgroundBlur(glass ? blurRadius(glassCloudiness_, 1) : 0);
}

void DashboardBackgroundView::viewWillMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    // The old window would keep its blur after this view has gone, so it is cleared while window()
    // still returns that window. The remembered radius becomes -1, which blurRadius never yields,
    // so the next update cannot mistake it for one already applied.
    if (auto old = window(); old && old != newWindow) {
        if (DashboardWindowBackgroundBlur::isAvailable() && old->windowNumber() > 0)
            DashboardWindowBackgroundBlur::setRadius(old->windowNumber(), 0);
        appliedBlurWindowNumber_ = 0;
        appliedBlurRadius_ = -1;
    }
    View::viewWillMoveToWindow(newWindow);
}

void DashboardBackgroundView::viewDidMoveToWindow() {
    View::viewDidMoveToWindow();
    updatePictureBeneath();
    updateWindowBlur();
}

void DashboardBackgroundView::layout() {
    View::layout();
    {
        layers::ScopedTransaction transaction(true);
        // The picture keeps the size of the whole screen and is shifted back by the window's
        // offset. With a segment origin of (0, 80) it starts at (0, -80), and the mask on the root
        // layer cuts off the rest.
        backdropLayer_->setFrame({{-segmentOrigin_.x, -segmentOrigin_.y}, fullScreenSize_});
        dimLayer_->setFrame(bounds());
        overlayDimLayer_->setFrame(bounds());
    }
    glassView_->setFrame(bounds());
    glassShade_->setFrame(bounds());
    glassDimming_->setFrame(bounds());
    updatePictureBeneath();
}

void DashboardBackgroundView::updatePictureBeneath() {
    auto w = window();
    // Until setWallpaper has given a screen size there is no rectangle to hand over.
    if (!w || fullScreenSize_.width <= 0 || fullScreenSize_.height <= 0) return;
    const graphics::Point origin = w->frame().origin;
    // Subtracting the segment origin from the window's origin gives the screen's corner: a window
    // at (1920, 80) with segment origin (0, 80) places the picture at (1920, 0).
    w->setScreenBeneathFallback(picture_, {{origin.x - segmentOrigin_.x, origin.y - segmentOrigin_.y}, fullScreenSize_});
}

}  // namespace vintrel
