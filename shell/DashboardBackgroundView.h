#pragma once
#include <cstdint>
#include <memory>

#include "document/DashboardBackgroundStyle.h"
#include "document/DashboardSettings.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace vintrel {

namespace ui {
class VisualEffectView;
}

// What lies behind the launcher's content, and all there is of each chrome window. In the
// wallpaper style: the blurred desktop picture laid out for the whole screen and cut to the
// part this window covers (so the three windows show one picture), a 20 % black dim and the
// overlay dimming the panel's dialogs raise. In the glass style: a material over what lies
// behind the window (blurred by the window's background blur, which grows with the
// presentation progress), a shade at the glass darkness and the same overlay dimming.
// Main thread only.
class DashboardBackgroundView : public ui::View {
public:
    static constexpr const char* overlayDimmingKey = "dashboardOverlayDimming";
    static constexpr double overlayDimmingDuration = 0.22;
    static constexpr double dimAlpha = 0.2;

    static std::shared_ptr<DashboardBackgroundView> create(const graphics::Rect& frame = {}) {
        return make<DashboardBackgroundView>(frame);
    }

    // round(clamp(progress, 0, 1) × clamp(cloudiness, 0, 2) × 48), halves away from zero: 0 to 96.
    static std::int32_t blurRadius(double cloudiness, double progress);

    // Copies the style, cloudiness and darkness from the settings and shows the elements of
    // that style; then brings the window blur in line.
    void setAppearance(const DashboardSettings& settings);
    // The picture (null: none) laid out for a screen of `fullScreenSize` with this window's
    // lower-left corner at `segmentOrigin` from the screen's; no implicit animation. Callers
    // follow it with setAppearance and an immediate layout.
    void setWallpaper(const graphics::Image& image, graphics::Size fullScreenSize, graphics::Point segmentOrigin,
                      double scale);
    // Black over the backdrop at `value` (clamped to 0…1), faded from what shows now over
    // 0.22 s when animated; nothing restarts when the overlay already shows the value.
    void setOverlayDimming(double value, bool animated);
    // Sets the window's background blur when the window or the rounded radius changed since
    // the last successful set; a failed set is tried again next time.
    void updateWindowBlur();
    // Has the window blur make every picture of what lies beneath that the blur shows on its
    // way from none to the blur at rest, for this capture and the next ones, so that no frame
    // of a show or hide makes one; in the wallpaper style, none.
    void prepareWindowBlurForMotion();

    double dashboardProgress() const { return dashboardProgress_; }
    void setDashboardProgress(double progress) { dashboardProgress_ = progress; }
    bool isChromeCover() const { return isChromeCover_; }
    void setChromeCover(bool cover) { isChromeCover_ = cover; }
    DashboardBackgroundStyle backgroundStyle() const { return backgroundStyle_; }
    double glassCloudiness() const { return glassCloudiness_; }
    graphics::Size fullScreenSize() const { return fullScreenSize_; }
    graphics::Point segmentOrigin() const { return segmentOrigin_; }
    int appliedBlurWindowNumber() const { return appliedBlurWindowNumber_; }
    std::int32_t appliedBlurRadius() const { return appliedBlurRadius_; }

    const std::shared_ptr<layers::Layer>& backdropLayer() const { return backdropLayer_; }
    const std::shared_ptr<layers::Layer>& dimLayer() const { return dimLayer_; }
    const std::shared_ptr<layers::Layer>& overlayDimLayer() const { return overlayDimLayer_; }
    const std::shared_ptr<ui::VisualEffectView>& glassView() const { return glassView_; }
    const std::shared_ptr<ui::View>& glassShade() const { return glassShade_; }
    const std::shared_ptr<ui::View>& glassDimming() const { return glassDimming_; }

    void layout() override;
    void viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) override;
    void viewDidMoveToWindow() override;

protected:
    explicit DashboardBackgroundView(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    // The desktop picture stands in beneath the window where no capture of the screen exists.
    void updatePictureBeneath();

    std::shared_ptr<layers::Layer> backdropLayer_;
    std::shared_ptr<layers::Layer> dimLayer_;
    std::shared_ptr<layers::Layer> overlayDimLayer_;
    std::shared_ptr<ui::VisualEffectView> glassView_;
    std::shared_ptr<ui::View> glassShade_;
    std::shared_ptr<ui::View> glassDimming_;
    DashboardBackgroundStyle backgroundStyle_ = DashboardBackgroundStyle::wallpaper;
    double glassCloudiness_ = 0;
    double dashboardProgress_ = 0;
    int appliedBlurWindowNumber_ = 0;
    std::int32_t appliedBlurRadius_ = -1;
    graphics::Size fullScreenSize_;
    graphics::Point segmentOrigin_;
    bool isChromeCover_ = false;
    graphics::Image picture_;
};

}  // namespace vintrel
