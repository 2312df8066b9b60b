#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/system/UpdateUserDriver.h"

namespace vintrel {

namespace ui {
class Label;
class Panel;
}  // namespace ui

// The updater's own way of talking to the user: modal alerts for the questions and outcomes,
// and a small panel that says what is under way while it checks, downloads, unpacks and
// installs. The launcher's own driver hands it whatever its banner does not show.
class StandardUpdateUserDriver final : public system::UpdateUserDriver {
public:
    struct Hooks {
        // Runs just before a modal alert appears (the launcher hides itself then).
        std::function<void()> willShowModalAlert;
        // "Relaunch Now" after an installation: quit, so the new version starts.
        std::function<void()> relaunch;
    };

    // `currentVersion` is the running version, as the user reads it.
    StandardUpdateUserDriver(std::string currentVersion, Hooks hooks);
    ~StandardUpdateUserDriver() override;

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
    void dismissUpdateInstallation() override;

    // What the progress panel says; empty while it is hidden.
    std::string progressText() const;

    // The detail text for an updater error, in the user's language.
    static std::string errorDetail(const system::UpdateError& error);

private:
    void showProgress(const std::string& text);
    void hideProgress();

    std::string currentVersion_;
    Hooks hooks_;
    std::shared_ptr<ui::Panel> panel_;
    std::shared_ptr<ui::Label> label_;
    std::uint64_t expectedLength_ = 0;
};

}  // namespace vintrel
