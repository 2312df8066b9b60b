/*
 * Assembles the desktop's launcher and presents it through the start-up's interface. The factory
 * fills the model's options, turns the model into the controller's collaborators and those into
 * the controller, moving each into the next. The adapter around it passes calls on unchanged, and
 * a lookup function gets the controller back from the interface.
 */
#include "LaunchPanelControllerControl.h"

#include "app/LauncherRootView.h"
#include "app/PanelModelAwaitingTiles.h"
#include "app/VintrelAnalytics.h"
#include "catalog/ApplicationCatalog.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"

namespace vintrel {

namespace {

// Keeps the controller alive through a shared pointer and holds nothing else, so there is no state
// here that could differ from the controller's.
class LaunchPanelControllerControl final : public LauncherControl {
public:
    explicit LaunchPanelControllerControl(std::shared_ptr<LaunchPanelController> controller)
        : controller_(std::move(controller)) {}

    // Hands out a reference and no share of ownership, so a caller keeps the control alive while
    // using the model.
    PanelModel& model() override { return controller_->model(); }
    void toggle() override { controller_->toggle(); }
    void openSettings() override { controller_->openSettings(); }
    void enableLoginAtFirstLaunchIfNeeded() override { controller_->enableLoginAtFirstLaunchIfNeeded(); }
    void startSystemGestureMonitoring() override { controller_->startSystemGestureMonitoring(); }
    bool isWindowVisible() const override { return controller_->isWindowVisible(); }
    void stopSpring() override { controller_->stopSpring(); }
    void dropActionAfterDismiss() override { controller_->dropActionAfterDismiss(); }
    void animate(double target, double velocity, std::function<void()> completion) override {
        controller_->animate(target, velocity, std::move(completion));
    }
    void completeDismissal() override { controller_->completeDismissal(); }
    // Not part of the interface; launchPanelControllerOf() reaches it after its cast.
    const std::shared_ptr<LaunchPanelController>& controller() const { return controller_; }

private:
    std::shared_ptr<LaunchPanelController> controller_;
};

}  // namespace

std::shared_ptr<LauncherControl> makeLaunchPanelControllerControl() {
    PanelModelAwaitingTilesOptions model;
    model.descriptors = ApplicationCatalog::installedApplicationDescriptors();
    model.persistence = DashboardPersistence::applicationSupport();
    model.loginItemService = DashboardLoginItemService::system();
    // The model's events are wired here and the controller's own through `logEvent` below. Both
    // end in the same log(), which drops them without consent, so neither side checks it.
    model.usageEventLogger = [](std::string_view name) { VintrelAnalytics::log(name); };
    // Starts from the system's collaborators, with the model already inside. The two fields set
    // next must be in place before create(), because the struct is moved into it.
    auto collaborators = LaunchPanelController::Collaborators::system(makePanelModelAwaitingTiles(std::move(model)));
    collaborators.logEvent = [](std::string_view name) { VintrelAnalytics::log(name); };
    collaborators.rootViewFactory = launcherRootViewFactory();
    return std::make_shared<LaunchPanelControllerControl>(LaunchPanelController::create(std::move(collaborators)));
}

// The cast yields null for a null control as well as for another kind, so both give a null result.
// The pointer returned is a share of its own and outlasts the control.
std::shared_ptr<LaunchPanelController> launchPanelControllerOf(const std::shared_ptr<LauncherControl>& control) {
    const auto* own = dynamic_cast<const LaunchPanelControllerControl*>(control.get());
    return own ? own->controller() : nullptr;
}

}  // namespace vintrel
