/*
 * Fills the start-up's table of services with lambdas over process-wide objects; building the
 * table starts none of them, as each entry does its work only when it is called. The updater entry
 * combines two sources: the information dictionary gives the feed, key and build, and the process
 * itself gives the folders. The updater created from them goes behind a small adapter, so the
 * start-up sees only the control interface.
 */
#include "app/SystemServices.h"

#include <cstdlib>
#include <filesystem>

#include "app/StandardUpdateUserDriver.h"
#include "app/VintrelAnalytics.h"
#include "platform/foundation/Places.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/UpdateError.h"
#include "platform/system/Updater.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "shell/DashboardHotKey.h"
#include "shell/DashboardInfoDictionary.h"
#include "shell/DashboardUpdateConfiguration.h"
#include "shell/GestureEventTap.h"
#include "shell/MultitouchMonitor.h"

namespace vintrel {

namespace {

// Shares ownership of the updater, which therefore lives at least as long as the control handed to
// the start-up. It adds no state and no checks: each call goes straight through.
class SystemUpdater final : public UpdaterControl {
public:
    explicit SystemUpdater(std::shared_ptr<system::Updater> updater) : updater_(std::move(updater)) {}
    void start() override { updater_->start(); }
    void checkForUpdates() override { updater_->checkForUpdates(); }
    void relaunchIfInstalled() override { updater_->relaunchIfInstalled(); }

private:
    std::shared_ptr<system::Updater> updater_;
};

// The build as a number the updater can compare. A missing build number is read as "0", so the
// result is 0 both then and when the text is not a plain decimal number.
std::int64_t runningBuild() {
    const auto text = DashboardInfoDictionary::buildNumber().value_or("0");
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be consumed: "412" leaves `end` at the terminator and gives 412, while
    // "412b" or "4.1" stops early and gives 0 rather than 412 or 4.
    return end && *end == '\0' ? value : 0;
}

}  // namespace

// Both executable paths stay empty when the link cannot be read; the cache folder is filled in
// either way, because it does not depend on the link.
UpdaterPlaces UpdaterPlaces::current() {
    UpdaterPlaces places;
    std::error_code error;
    // On Linux this link names the running program's file whatever the working directory or
    // argv[0] says. The overload with an error code reports a failure there instead of throwing.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.executable = executable.string();
        places.installationFolder = executable.parent_path().string();
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path is accepted from the environment: "/var/c" gives
    // "/var/c/tessival.vintrel/Updates", while an unset, empty or relative value falls back to
    // ".cache" in the home folder.
    const std::string cacheHome = cache && *cache == '/' ? cache : foundation::places::homeDirectory() + "/.cache";
    places.cacheFolder = cacheHome + "/tessival.vintrel/Updates";
    return places;
}

AppDelegate::Services systemServices(std::function<std::shared_ptr<LauncherControl>()> makeController) {
    AppDelegate::Services services;
    services.startAnalytics = [] { VintrelAnalytics::start(); };
    services.makeController = std::move(makeController);
    services.setHotKeyHandler = [](std::function<void()> handler) { DashboardHotKey::shared().setOnPress(std::move(handler)); };
    services.updatesConfigured = [] { return DashboardUpdateConfiguration::isConfigured(); };
    // The hooks come from the caller at the time of the call, so the driver is made with them and
    // with the version read at that moment.
    services.makeStandardDriver = [](StandardUpdateUserDriver::Hooks hooks) -> std::shared_ptr<system::UpdateUserDriver> {
        return std::make_shared<StandardUpdateUserDriver>(DashboardInfoDictionary::version().value_or(""), std::move(hooks));
    };
    services.makeUpdater = [](std::shared_ptr<system::UpdateUserDriver> driver) -> std::shared_ptr<UpdaterControl> {
        const auto& info = DashboardInfoDictionary::main();
        // Worked out when the updater is made, not when the table is built.
        const UpdaterPlaces places = UpdaterPlaces::current();
        system::UpdaterConfiguration configuration;
        configuration.feedURL = info.stringForKey(DashboardUpdateConfiguration::feedURLKey).value_or("");
        configuration.publicKey = info.stringForKey(DashboardUpdateConfiguration::publicKeyKey).value_or("");
        configuration.runningBuild = runningBuild();
        configuration.installationFolder = places.installationFolder;
        configuration.cacheFolder = places.cacheFolder;
        // The same link gives this path and the installation folder, so the program started after
        // an update is the one inside the folder that was updated.
        configuration.relaunchExecutable = places.executable;
        configuration.defaults = foundation::UserDefaults::standard();
        return std::make_shared<SystemUpdater>(system::Updater::create(std::move(configuration), std::move(driver)));
    };
    services.showStartError = [](const system::UpdateError& error) {
        ui::Alert alert;
        alert.message = StandardUpdateUserDriver::errorDetail(error);
        alert.style = ui::Alert::Style::warning;
        alert.runModal();
    };
    // Read from the defaults at each call, so a changed setting is seen the next time it is asked
    // for.
    services.touchSource = [] { return foundation::UserDefaults::standard()->string("TouchSource"); };
    services.startGestureEventTap = [] { GestureEventTap::shared().start(); };
    services.startMultitouchMonitor = [] { MultitouchMonitor::shared().start(); };
    services.terminate = [] { ui::Application::shared().terminate(0); };
    return services;
}

}  // namespace vintrel
