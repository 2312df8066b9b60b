#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/system/UpdateError.h"
#include "platform/system/UpdateItem.h"

namespace vintrel::system {

// The user's answer to an offer, or to "ready to install".
enum class UpdateChoice { install, dismiss, skip };

// What the updater knows about the check that found an offer.
struct UpdateCheckState {
    bool userInitiated = false;  // the user asked (a menu entry); otherwise a scheduled check
};

// Who talks to the user for the updater. Every call comes on the main thread; a reply or
// acknowledgement may be called later, once, on the main thread.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;

    // Whether the updater may check by itself, once a day. The answer is kept.
    virtual void showUpdatePermissionRequest(std::function<void(bool automaticallyCheck)> reply) = 0;
    // A check the user asked for has started; `cancellation` abandons it.
    virtual void showUserInitiatedUpdateCheck(std::function<void()> cancellation) = 0;
    // A newer build is on offer. Nothing is downloaded until `reply` says install.
    virtual void showUpdateFound(const UpdateItem& item, UpdateCheckState state, std::function<void(UpdateChoice)> reply) = 0;
    virtual void showUpdateReleaseNotes(const foundation::Data& notes) = 0;
    virtual void showUpdateReleaseNotesFailedToDownload(const std::string& error) = 0;
    // A user-initiated check found nothing newer. `message` is an English line for the log; the
    // driver shows its own text.
    virtual void showUpdateNotFound(const std::string& message, std::function<void()> acknowledgement) = 0;
    virtual void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) = 0;
    virtual void showDownloadInitiated(std::function<void()> cancellation) = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) = 0;
    virtual void showDownloadDidReceiveData(std::uint64_t length) = 0;
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    virtual void showExtractionReceivedProgress(double progress) = 0;
    // The new version is unpacked and its signature checked; install now, or dismiss.
    virtual void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) = 0;
    virtual void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) = 0;
    virtual void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) = 0;
    // Bring the current offer to the front; optional.
    virtual void showUpdateInFocus() {}
    // Whatever the driver shows for the current check goes away.
    virtual void dismissUpdateInstallation() = 0;
};

}  // namespace vintrel::system
