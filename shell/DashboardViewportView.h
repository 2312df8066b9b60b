#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "document/DashboardSettings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace vintrel {

class ApplicationPagerInterface;
class DashboardBackgroundView;

// The launcher window's content: the backdrop behind the panel's hosted view tree, both
// sized to the whole screen. In edit mode a pager mounts its removal badges (and their
// expanded actions) into the window where they may overhang the pager; the viewport keeps a
// weak list of those pagers, routes clicks on an overhanging badge to it and forwards pointer
// moves so the pagers can highlight their badges. While the panel's dialogs dim the screen
// the overhanging controls are switched off and clicks on badges go to the hosted tree.
// Main thread only.
class DashboardViewportView : public ui::View {
public:
    static std::shared_ptr<DashboardViewportView> create(std::shared_ptr<ui::View> hostedView) {
        return make<DashboardViewportView>(std::move(hostedView));
    }

    // Called after the effective appearance changed (the controller refreshes the picture).
    std::function<void()> onEffectiveAppearanceChanged;

    const std::shared_ptr<DashboardBackgroundView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::View>& hostedView() const { return hostedView_; }
    graphics::Size fullScreenSize() const { return fullScreenSize_; }
    void setFullScreenSize(graphics::Size size);

    // Appends the pager once (released entries are dropped first).
    void registerOverflowPager(const std::shared_ptr<ApplicationPagerInterface>& pager);
    // Removes the pager and the released entries, keeping the order of the others.
    void unregisterOverflowPager(const ApplicationPagerInterface& pager);
    std::size_t overflowPagerCount() const { return overflowPagers_.size(); }

    bool overflowControlsEnabled() const { return overflowControlsEnabled_; }
    // Switching off clears the registered pagers' editing hover at once.
    void setOverflowControlsEnabled(bool enabled);

    // Lays the backdrop out for `screen`: its size, the picture at the screen's scale from
    // the screen's corner, the appearance, then an immediate layout.
    void updateWallpaper(const graphics::Image& image, const ui::Screen& screen, const DashboardSettings& settings);

    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void updateTrackingAreas() override;
    void mouseMoved(const ui::Event& event) override;
    void mouseExited(const ui::Event& event) override;
    void viewDidChangeEffectiveAppearance() override;
    void layout() override;

protected:
    explicit DashboardViewportView(std::shared_ptr<ui::View> hostedView) : hostedView_(std::move(hostedView)) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    // The living registered pagers that share this view's window, oldest first.
    std::vector<std::shared_ptr<ApplicationPagerInterface>> pagersInWindow() const;
    void forwardHover(const ui::Event& event);
    void dropReleasedPagers();

    std::shared_ptr<DashboardBackgroundView> backgroundView_;
    std::shared_ptr<ui::View> hostedView_;
    graphics::Size fullScreenSize_;
    std::vector<std::weak_ptr<ApplicationPagerInterface>> overflowPagers_;
    std::shared_ptr<ui::TrackingArea> overflowTrackingArea_;
    bool overflowControlsEnabled_ = true;
};

}  // namespace vintrel
