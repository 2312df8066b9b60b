#pragma once
#include <functional>
#include <memory>

#include "platform/system/UpdateUserDriver.h"

namespace vintrel {

class DashboardUpdateNotice;

// The launcher's own update driver: an ordinary update is offered in the toolbar banner
// ("Version %@ is available", "Update", "Later"); everything else (permission, progress,
// errors, information-only and major upgrades) goes to the standard driver's windows, after
// the launcher has stepped aside. Main thread only.
class DashboardUpdateUserDriver final : public system::UpdateUserDriver,
                                        public std::enable_shared_from_this<DashboardUpdateUserDriver> {
public:
    using Continuation = std::function<void()>;
    // Hides the launcher, then runs the continuation (at once when it is not on screen).
    using PrepareForInstallation = std::function<void(Continuation)>;

    // `notice` is the panel model's, which outlives the driver.
    static std::shared_ptr<DashboardUpdateUserDriver> create(std::shared_ptr<system::UpdateUserDriver> standardDriver,
                                                             DashboardUpdateNotice& notice,
                                                             PrepareForInstallation prepareForInstallation,
                                                             std::function<void()> showNotice);

    // Whether the current offer went to the standard driver (its release notes reach it only then).
    bool usesStandardOffer() const { return usesStandardOffer_; }

    void showUpdatePermissionRequest(std::function<void(bool)> reply) override;
    void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override;
    void showUpdateFound(const system::UpdateItem& item, system::UpdateCheckState state,
                         std::function<void(system::UpdateChoice)> reply) override;
    void showUpdateReleaseNotes(const foundation::Data& notes) override;
    void showUpdateReleaseNotesFailedToDownload(const std::string& error) override;
    void showUpdateNotFound(const std::string& message, std::function<void()> acknowledgement) override;
    void showUpdaterError(const system::UpdateError& error, std::function<void()> acknowledgement) override;
    void showDownloadInitiated(std::function<void()> cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override;
    void showDownloadDidReceiveData(std::uint64_t length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double progress) override;
    void showReadyToInstallAndRelaunch(std::function<void(system::UpdateChoice)> reply) override;
    void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;

private:
    DashboardUpdateUserDriver(std::shared_ptr<system::UpdateUserDriver> standardDriver, DashboardUpdateNotice& notice,
                              PrepareForInstallation prepareForInstallation, std::function<void()> showNotice);

    std::shared_ptr<system::UpdateUserDriver> standardDriver_;
    DashboardUpdateNotice& notice_;
    PrepareForInstallation prepareForInstallation_;
    std::function<void()> showNotice_;
    bool usesStandardOffer_ = false;
};

}  // namespace vintrel
