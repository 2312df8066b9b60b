#pragma once
#include <memory>

#include "platform/foundation/Observable.h"
#include "platform/ui/View.h"
#include "shell/PanelRootView.h"
#include "store/DashboardInteractionMode.h"

namespace vintrel {

// A root that draws nothing: a plain click (not a long press) asks the panel to close, the
// store's edit mode is passed on as the editing callback, and a request to open the settings
// is taken at once (there are no settings to show yet).
class PlaceholderPanelView : public ui::View {
public:
    // A press held this long is a long press, not a click.
    static constexpr double longPressDuration = 0.5;

    static std::shared_ptr<PlaceholderPanelView> create(const std::shared_ptr<PanelModel>& model, PanelViewCallbacks callbacks);
    ~PlaceholderPanelView() override;

    // The launcher never waits to become key before a click counts.
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void mouseDown(const ui::Event& event) override;
    void mouseUp(const ui::Event& event) override;

protected:
    PlaceholderPanelView(std::shared_ptr<PanelModel> model, PanelViewCallbacks callbacks)
        : model_(std::move(model)), callbacks_(std::move(callbacks)) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    std::shared_ptr<PanelModel> model_;
    PanelViewCallbacks callbacks_;
    double pressTime_ = -1;
    foundation::Observable<DashboardInteractionMode>::Token modeToken_ = 0;
    foundation::Observable<bool>::Token settingsToken_ = 0;
};

}  // namespace vintrel
