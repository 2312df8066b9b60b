// The program `vintrel`: the launcher in the desktop's tray.
#include <memory>
#include <optional>
#include <string>

#include "LaunchPanelControllerControl.h"
#include "LauncherTestState.h"
#include "app/SystemServices.h"
#include "app/VintrelAnalytics.h"
#include "app/VintrelApp.h"
#include "panel/PanelServices.h"
#include "settings/DashboardSettingsBlockView.h"
#include "app/VintrelUninstallPreparation.h"
#include "block-drag/BlockDragProvider.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Places.h"
#include "platform/system/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgramWindowSystem.h"
#include "platform/ui/StatusItem.h"
#include "settings/DashboardSettingsOverlay.h"
#include "shell/DashboardInfoDictionary.h"
#include "ui-kit/l10n/L10n.h"

using namespace vintrel;

namespace {

int runLauncher(int argc, char** argv) {
    // Before any display, lock, store or analytics: an uninstaller runs us with this option.
    VintrelUninstallPreparation::exitIfRequested(argc, argv);

    // One launcher per user: two would each own "Dashboard.json" and lose each other's edits.
    // A second start asks the running one to open or close, as the shortcut does.
    const std::string name = "tessival.vintrel";
    const std::string lockFolder = system::SingleInstance::lockFolder(foundation::places::dataHome() + "/" + name);
    auto instance = system::SingleInstance::acquire(lockFolder, name);
    if (!instance) {
        if (system::SingleInstance::send(lockFolder, name, "toggle")) return 0;
        // Whoever started us (a shortcut of the desktop, a script) must learn that nothing opened.
        foundation::log("vintrel: the request to open or close did not reach a running launcher");
        return 1;
    }
    // An X client through and through (levels, the shortcut, the capture beneath, XDND): on a
    // desktop without any X display there is nothing it could do.
    if (!ui::chooseProgramWindowSystem()) {
        foundation::log(ui::noXDisplayMessage);
        return 1;
    }
    auto& application = ui::Application::shared();

    VintrelAnalytics::setBuildNumberProvider([] { return DashboardInfoDictionary::buildNumber(); });
    PanelServices::shared().analyticsConsent = VintrelAnalytics::consentAccess();
    PanelServices::shared().makeSettingsOverlay = DashboardSettingsOverlay::factory();
    PanelServices::shared().makeSettingsBlockContent = [](const DashboardSettingsBlockInputs& inputs) {
        return std::shared_ptr<DashboardSettingsBlockContent>(DashboardSettingsBlockView::create(inputs));
    };
    // What an open block's applications are made of; parts left empty get the plain ones.
    BlockApplicationProvider blockApplications = blockDragApplicationProvider();
    PanelServices::shared().makeExpandedBlockOverlay = ExpandedBlockOverlay::factory({.provider = blockApplications});
    application.terminateOnSignals();

    VintrelApp app(systemServices(makeLaunchPanelControllerControl),
                   ui::StatusItem::create(L10n::tr("Vintrel"), VintrelApp::menuBarIcon()));
    std::weak_ptr<AppDelegate> weakDelegate = app.delegate();
    instance->setOnMessage([weakDelegate](const std::string& message) {
        if (auto delegate = weakDelegate.lock()) delegate->handleMessage(message);
    });
    // The program tests' questions; a launcher started without the variable answers none.
    if (LauncherTestState::isEnabled())
        instance->setOnQuery([weakDelegate](const std::string& message, system::SingleInstance::Reply reply) {
            const auto delegate = weakDelegate.lock();
            const auto controller = delegate ? launchPanelControllerOf(delegate->panel()) : nullptr;
            if (message != LauncherTestState::query || !controller) return false;
            LauncherTestState::answerOnceCaughtUp(controller, std::move(reply));
            return true;
        });
    app.delegate()->applicationDidFinishLaunching();

    const int status = application.run();
    // "Quit", SIGTERM and SIGINT all end here.
    app.delegate()->applicationWillTerminate();
    instance.reset();  // an update started now must not find the lock held
    app.delegate()->relaunchIfUpdated();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runLauncher(argc, argv);
    // The launcher's objects are gone; background work they started (a picture resized, a file
    // moved to the trash) finishes before the program's and the toolkit's static objects go,
    // which that work may still use.
    foundation::GlobalQueue::waitUntilIdle(3);
    return status;
}
