#pragma once
#include <memory>

#include "document/DashboardSettings.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Screen.h"

namespace vintrel {

namespace layers {
class GradientLayer;
}
class DashboardBackgroundView;

// A strip over the Dock (the curtain) or the menu bar (the cover) that shows the launcher's
// backdrop cut to its place on the screen, so that with the launcher window lowered the
// screen still reads as one launcher surface. Never key, never main, and clicks pass through
// to what lies below. Its alpha is the product of the launcher's progress share and the
// chrome transition's share. Without a compositing manager a window cannot show what lies
// beneath it: the panel then stays opaque (the transition's fades become cuts), draws the
// launcher's own backdrop at its place, fading with the launcher's progress as that one does,
// and leaves its bottom edge unfaded. Main thread only.
class DashboardChromePanel : public ui::Panel {
public:
    static constexpr double edgeFadeHeight = 16;

    static std::shared_ptr<DashboardChromePanel> create(int level, bool fadesBottomEdge) {
        auto panel = make<DashboardChromePanel>(fadesBottomEdge);
        panel->setUpChrome(level);
        return panel;
    }

    // What configure() places and prepares in one step.
    struct Configuration {
        graphics::Rect frame;
        ui::Screen screen;
        graphics::Image wallpaper;
        DashboardSettings settings;
        double progress = 0;
        double transitionOpacity = 1;
    };

    bool canBecomeKey() const override { return false; }
    bool canBecomeMain() const override { return false; }
    // Removes the edge mask and returns the backdrop's progress to 0 before leaving.
    void orderOut() override;

    // The launcher's progress step: the progress share of the alpha, and the backdrop's blur.
    void setDashboardProgress(double progress);
    // Lays the desktop picture out for this panel's place on `screen`.
    void updateWallpaper(const graphics::Image& image, const ui::Screen& screen, const DashboardSettings& settings);
    // The chrome transition's share of the alpha (0…1); `animated` fades to it with the
    // current animation group (a cut without a compositing manager, as everywhere here).
    void setTransitionOpacity(double opacity, bool animated);
    // Frame, progress, picture, both alpha shares and (glass style, faded edge) the mask.
    void configure(const Configuration& configuration);

    const std::shared_ptr<DashboardBackgroundView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<layers::GradientLayer>& edgeFadeMask() const { return edgeFadeMask_; }
    bool fadesBottomEdge() const { return fadesBottomEdge_; }
    double dashboardOpacity() const { return dashboardOpacity_; }
    double transitionOpacity() const { return transitionOpacity_; }
    // dashboardOpacity × transitionOpacity: what the panel's alpha stands for.
    double chromeAlpha() const { return dashboardOpacity_ * transitionOpacity_; }
    // Whether a compositing manager blends this panel with what lies beneath it (read once).
    bool isComposited() const { return compositing_; }

protected:
    explicit DashboardChromePanel(bool fadesBottomEdge) : Panel(graphics::Rect()), fadesBottomEdge_(fadesBottomEdge) {}
    friend class ui::Window;

private:
    void setUpChrome(int level);
    void applyAlpha();
    void setBackdropProgress(double progress);

    std::shared_ptr<DashboardBackgroundView> backgroundView_;
    bool fadesBottomEdge_;
    std::shared_ptr<layers::GradientLayer> edgeFadeMask_;
    double dashboardOpacity_ = 1;
    double transitionOpacity_ = 1;
    bool compositing_ = false;
};

}  // namespace vintrel
