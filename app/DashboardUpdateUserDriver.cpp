/*
 * Stands between the updater and the standard driver: an ordinary update fills the launcher's
 * banner, and other calls are passed on. The banner's state is the panel model's notice, held by
 * reference, whose version() tells whether an offer is open. usesStandardOffer_ records where the
 * latest offer went, so that release notes can follow it. Offers for the standard driver and the
 * banner's install answer both pass through prepareForInstallation_, which asks the launcher to
 * hide first.
 */
#include "app/DashboardUpdateUserDriver.h"

#include "shell/DashboardUpdateNotice.h"

namespace vintrel {

using system::UpdateChoice;

std::shared_ptr<DashboardUpdateUserDriver> DashboardUpdateUserDriver::create(
    std::shared_ptr<system::UpdateUserDriver> standardDriver, DashboardUpdateNotice& notice,
    PrepareForInstallation prepareForInstallation, std::function<void()> showNotice) {
    // The private constructor rules out std::make_shared; shared ownership is needed for the
    // weak_from_this() in showUpdateFound().
    return std::shared_ptr<DashboardUpdateUserDriver>(new DashboardUpdateUserDriver(
        std::move(standardDriver), notice, std::move(prepareForInstallation), std::move(showNotice)));
}

DashboardUpdateUserDriver::DashboardUpdateUserDriver(std::shared_ptr<system::UpdateUserDriver> standardDriver,
                                                     DashboardUpdateNotice& notice,
                                                     PrepareForInstallation prepareForInstallation,
                                                     std::function<void()> showNotice)
    : standardDriver_(std::move(standardDriver)),
      notice_(notice),
      prepareForInstallation_(std::move(prepareForInstallation)),
      showNotice_(std::move(showNotice)) {}

// Does not answer by itself: the reply moves on to whoever takes the offer, the standard driver or
// the banner's buttons. For example, an ordinary update found by a scheduled check is presented
// without opening the launcher, while the same update found at the user's request opens it.
void DashboardUpdateUserDriver::showUpdateFound(const system::UpdateItem& item, system::UpdateCheckState state,
                                                std::function<void(UpdateChoice)> reply) {
    // The banner has room for an ordinary update only. (Our archives are checked, not the
    // offer, so no item goes to the standard driver for an unchecked signature.)
    if (item.informationOnly || item.majorUpgrade) {
        // Set before the offer is passed on, so that release notes arriving afterwards get
        // through.
        usesStandardOffer_ = true;
        // A banner left from an earlier offer still holds that offer's reply, so it must not stay
        // beside the new one.
        notice_.clear();
        // The hide may finish much later, so the closure owns all it needs: a copy of the item,
        // whose reference may have ended by then, and the standard driver itself instead of this
        // object.
        prepareForInstallation_([standard = standardDriver_, item, state, reply = std::move(reply)] {
            standard->showUpdateFound(item, state, reply);
        });
        return;
    }
    usesStandardOffer_ = false;
    // Closes the standard driver's progress window, such as the one of a check the user asked for,
    // as the offer now appears in the banner.
    standardDriver_->dismissUpdateInstallation();
    std::weak_ptr<DashboardUpdateUserDriver> weakSelf = weak_from_this();
    // Both buttons share the one reply; the notice runs at most one of them.
    auto sharedReply = std::make_shared<std::function<void(UpdateChoice)>>(std::move(reply));
    notice_.present(
        item.displayVersion,
        [weakSelf, sharedReply] {
            auto self = weakSelf.lock();
            if (!self) return;
            // The answer waits for the hide, because installing brings up the standard driver's
            // windows. "Later" opens none and replies directly.
            self->prepareForInstallation_([sharedReply] { (*sharedReply)(UpdateChoice::install); });
        },
        [sharedReply] { (*sharedReply)(UpdateChoice::dismiss); });
    // A scheduled check only fills the banner; it shows the next time the launcher opens.
    if (state.userInitiated) showNotice_();
}

void DashboardUpdateUserDriver::showUpdateInFocus() {
    // An offer in the banner is unknown to the standard driver, so the launcher is opened on it
    // instead.
    if (notice_.version()) {
        showNotice_();
        return;
    }
    standardDriver_->showUpdateInFocus();
}

void DashboardUpdateUserDriver::dismissUpdateInstallation() {
    // Resets both places an offer can be in; with the flag down, release notes that come late are
    // dropped.
    notice_.clear();
    usesStandardOffer_ = false;
    standardDriver_->dismissUpdateInstallation();
}

void DashboardUpdateUserDriver::showUpdatePermissionRequest(std::function<void(bool)> reply) {
    standardDriver_->showUpdatePermissionRequest(std::move(reply));
}

// Does not hide the launcher: for a check from the menu, AppDelegate::checkForUpdatesRequested()
// has already done so.
void DashboardUpdateUserDriver::showUserInitiatedUpdateCheck(std::function<void()> cancellation) {
    standardDriver_->showUserInitiatedUpdateCheck(std::move(cancellation));
}

// The banner has no release-notes view: notes reach the standard driver only for its own offer.
void DashboardUpdateUserDriver::showUpdateReleaseNotes(const foundation::Data& notes) {
    if (usesStandardOffer_) standardDriver_->showUpdateReleaseNotes(notes);
}

void DashboardUpdateUserDriver::showUpdateReleaseNotesFailedToDownload(const std::string& error) {
    if (usesStandardOffer_) standardDriver_->showUpdateReleaseNotesFailedToDownload(error);
}

void DashboardUpdateUserDriver::showUpdateNotFound(const std::string& message, std::function<void()> acknowledgement) {
    standardDriver_->showUpdateNotFound(message, std::move(acknowledgement));
}

void DashboardUpdateUserDriver::showUpdaterError(const system::UpdateError& error, std::function<void()> acknowledgement) {
    // The banner's buttons belong to an offer that has now failed, so they go before the error is
    // shown.
    notice_.clear();
    standardDriver_->showUpdaterError(error, std::move(acknowledgement));
}

void DashboardUpdateUserDriver::showDownloadInitiated(std::function<void()> cancellation) {
    standardDriver_->showDownloadInitiated(std::move(cancellation));
}

void DashboardUpdateUserDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t length) {
    standardDriver_->showDownloadDidReceiveExpectedContentLength(length);
}

void DashboardUpdateUserDriver::showDownloadDidReceiveData(std::uint64_t length) {
    standardDriver_->showDownloadDidReceiveData(length);
}

void DashboardUpdateUserDriver::showDownloadDidStartExtractingUpdate() { standardDriver_->showDownloadDidStartExtractingUpdate(); }

void DashboardUpdateUserDriver::showExtractionReceivedProgress(double progress) {
    standardDriver_->showExtractionReceivedProgress(progress);
}

// No hide is requested here: the standard driver calls its willShowModalAlert hook before the
// alert, and that takes the launcher down at once.
void DashboardUpdateUserDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
    standardDriver_->showReadyToInstallAndRelaunch(std::move(reply));
}

void DashboardUpdateUserDriver::showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) {
    standardDriver_->showInstallingUpdate(applicationTerminated, std::move(retryTerminatingApplication));
}

void DashboardUpdateUserDriver::showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) {
    standardDriver_->showUpdateInstalledAndRelaunched(relaunched, std::move(acknowledgement));
}

}  // namespace vintrel
