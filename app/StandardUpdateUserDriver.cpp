/*
 * Shows the updater's progress in one small floating panel and its questions and results as modal
 * alerts, turning the pressed button's index into the reply. Alerts go through run(), which calls
 * the willShowModalAlert hook first. The panel is made on first use, gets a new text for each
 * stage, and is taken down before an offer, a result or an error is shown. Because an alert blocks
 * its method, replies and acknowledgements are given before that method returns.
 */
#include "app/StandardUpdateUserDriver.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Screen.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {

using system::UpdateChoice;
using system::UpdateError;

// The label is inset by 20 on each side, which leaves it 280 by 24.
constexpr double kPanelWidth = 320, kPanelHeight = 64;

}  // namespace

StandardUpdateUserDriver::StandardUpdateUserDriver(std::string currentVersion, Hooks hooks)
    : currentVersion_(std::move(currentVersion)), hooks_(std::move(hooks)) {}

// Takes a panel still on screen down explicitly, without relying on the release of its last
// reference to do it.
StandardUpdateUserDriver::~StandardUpdateUserDriver() { hideProgress(); }

// Turns the error's kind into a translated sentence for the alert. There is no default case, so a
// compiler that checks enum switches can point out a kind added later.
std::string StandardUpdateUserDriver::errorDetail(const UpdateError& error) {
    switch (error.kind()) {
    case UpdateError::Kind::setupFailed:
        return L10n::tr("Software updates could not be set up. Check that your cache folder can be written.");
    case UpdateError::Kind::feedUnavailable:
        return L10n::tr("The update server could not be reached. Check your connection and try again.");
    case UpdateError::Kind::invalidFeed:
        return L10n::tr("The update server's answer could not be read.");
    case UpdateError::Kind::downloadFailed:
        return L10n::tr("The update could not be downloaded.");
    case UpdateError::Kind::signatureInvalid:
        return L10n::tr("The update's signature is not valid, so it was not installed.");
    case UpdateError::Kind::archiveInvalid:
        return L10n::tr("The update could not be unpacked safely, so it was not installed.");
    case UpdateError::Kind::installationNotWritable:
        // The folder carried by the error replaces the placeholder.
        return L10n::tr("You cannot change the folder “%@”. Update Vintrel with the system's package manager.", {error.folder()});
    case UpdateError::Kind::installationFailed:
        return L10n::tr("The new version could not be put in place; the current version is unchanged.");
    }
    // Reached only by a kind without a case above.
    return L10n::tr("The operation could not be completed.");
}

namespace {

// Every alert goes through here, so the launcher can step aside first.
std::size_t run(const std::function<void()>& willShow, ui::Alert& alert) {
    // The hook must finish before runModal(), which blocks until the alert is answered. It may be
    // empty.
    if (willShow) willShow();
    return alert.runModal();
}

ui::Alert alert(std::string message, std::string detail, std::initializer_list<std::string> buttons) {
    ui::Alert a;
    a.message = std::move(message);
    a.detail = std::move(detail);
    // The order matters: callers read the result of runModal() as an index into this list, with 0
    // for the first button.
    for (const auto& title : buttons) a.addButton(title);
    return a;
}

}  // namespace

void StandardUpdateUserDriver::showUpdatePermissionRequest(std::function<void(bool)> reply) {
    auto a = alert(L10n::tr("Check for updates automatically?"),
                   L10n::tr("Vintrel can look for a new version once a day. You can also check at any time from its menu."),
                   {L10n::tr("Check Automatically"), L10n::tr("Don't Check")});
    a.style = ui::Alert::Style::informational;
    // Only the first button gives permission; any other result counts as no.
    reply(run(hooks_.willShowModalAlert, a) == 0);
}

// The cancellation is not kept: the panel holds just a label, with no button that could call it.
void StandardUpdateUserDriver::showUserInitiatedUpdateCheck(std::function<void()>) {
    showProgress(L10n::tr("Checking for updates…"));
}

void StandardUpdateUserDriver::showUpdateFound(const system::UpdateItem& item, system::UpdateCheckState,
                                               std::function<void(UpdateChoice)> reply) {
    hideProgress();
    const std::string message = L10n::tr("Version %@ is available", {item.displayVersion});
    // With nothing to install there is no choice to offer, yet the updater still gets a reply:
    // dismiss, however the alert was closed.
    if (item.informationOnly) {
        auto a = alert(message, L10n::tr("There is nothing to install for this version."), {L10n::tr("OK")});
        a.style = ui::Alert::Style::informational;
        run(hooks_.willShowModalAlert, a);
        reply(UpdateChoice::dismiss);
        return;
    }
    auto a = alert(message, L10n::tr("You have version %@. Would you like to install the new version now?", {currentVersion_}),
                   {L10n::tr("Install Update"), L10n::tr("Skip This Version"), L10n::tr("Later")});
    a.style = ui::Alert::Style::informational;
    // Must stay in the order of the buttons above: 0 installs, 1 skips, 2 is "Later".
    static constexpr UpdateChoice choices[] = {UpdateChoice::install, UpdateChoice::skip, UpdateChoice::dismiss};
    // A result beyond the last button is cut to 2, so 3 would count as "Later" instead of reading
    // past the array.
    reply(choices[std::min<std::size_t>(run(hooks_.willShowModalAlert, a), 2)]);
}

void StandardUpdateUserDriver::showUpdateReleaseNotes(const foundation::Data&) {
    // The offer was answered already: alerts are modal. Nothing shows release notes.
}

// Goes to the log alone, since release notes are not displayed.
void StandardUpdateUserDriver::showUpdateReleaseNotesFailedToDownload(const std::string& error) {
    foundation::log("updater: release notes: " + error);
}

// The updater's own message is not used; the alert names the running version in the current
// language instead.
void StandardUpdateUserDriver::showUpdateNotFound(const std::string&, std::function<void()> acknowledgement) {
    hideProgress();
    auto a = alert(L10n::tr("You're up to date."), L10n::tr("Vintrel %@ is the newest version available.", {currentVersion_}),
                   {L10n::tr("OK")});
    a.style = ui::Alert::Style::informational;
    run(hooks_.willShowModalAlert, a);
    if (acknowledgement) acknowledgement();
}

void StandardUpdateUserDriver::showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) {
    hideProgress();
    // The technical text goes to the log, while the user reads the sentence from errorDetail().
    foundation::log(std::string("updater: ") + error.what());
    auto a = alert(L10n::tr("The update failed."), errorDetail(error), {L10n::tr("OK")});
    run(hooks_.willShowModalAlert, a);
    if (acknowledgement) acknowledgement();
}

void StandardUpdateUserDriver::showDownloadInitiated(std::function<void()>) {
    // Keeps the length of an earlier download from carrying over.
    expectedLength_ = 0;
    showProgress(L10n::tr("Downloading update…"));
}

void StandardUpdateUserDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t length) { expectedLength_ = length; }

// The panel shows a text without a bar, so arriving data changes nothing on it.
void StandardUpdateUserDriver::showDownloadDidReceiveData(std::uint64_t) {}

void StandardUpdateUserDriver::showDownloadDidStartExtractingUpdate() { showProgress(L10n::tr("Unpacking update…")); }

void StandardUpdateUserDriver::showExtractionReceivedProgress(double) {}

void StandardUpdateUserDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
    hideProgress();
    auto a = alert(L10n::tr("The update is ready to install."), L10n::tr("It has been downloaded and its signature checked."),
                   {L10n::tr("Install Update"), L10n::tr("Later")});
    a.style = ui::Alert::Style::informational;
    // "Later" and any other result but 0 leave the update uninstalled for now; skipping the
    // version is not offered at this stage.
    reply(run(hooks_.willShowModalAlert, a) == 0 ? UpdateChoice::install : UpdateChoice::dismiss);
}

void StandardUpdateUserDriver::showInstallingUpdate(bool, std::function<void()>) {
    showProgress(L10n::tr("Installing update…"));
}

void StandardUpdateUserDriver::showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) {
    hideProgress();
    // After a relaunch there is nothing to ask, and only the acknowledgement is due.
    if (!relaunched) {
        auto a = alert(L10n::tr("The update has been installed."), L10n::tr("The new version starts when Vintrel is relaunched."),
                       {L10n::tr("Relaunch Now"), L10n::tr("Later")});
        a.style = ui::Alert::Style::informational;
        // The alert runs before the hook is tested, so the user sees it even when no hook is set.
        if (run(hooks_.willShowModalAlert, a) == 0 && hooks_.relaunch) hooks_.relaunch();
    }
    if (acknowledgement) acknowledgement();
}

void StandardUpdateUserDriver::dismissUpdateInstallation() { hideProgress(); }

std::string StandardUpdateUserDriver::progressText() const {
    // The visibility test is needed because hideProgress() leaves the last text in the label.
    return panel_ && panel_->isVisible() && label_ ? label_->stringValue() : std::string();
}

void StandardUpdateUserDriver::showProgress(const std::string& text) {
    // Panel and label are created together and kept, so label_ can be used below without a test of
    // its own.
    if (!panel_) {
        graphics::Rect frame(0, 0, kPanelWidth, kPanelHeight);
        // Centres the panel: on a visible frame of 1920 by 1080 at 0, 0 the origin is 960 - 160 =
        // 800 and 540 - 32 = 508. Without a main screen it stays at 0, 0. The place is worked out
        // once, when the panel is made.
        if (auto screen = ui::Screen::main())
            frame.origin = {screen->visibleFrame.midX() - kPanelWidth / 2, screen->visibleFrame.midY() - kPanelHeight / 2};
        panel_ = ui::Panel::create(frame);
        panel_->setFloatingPanel(true);
        label_ = ui::Label::create({}, graphics::Rect(20, 20, kPanelWidth - 40, kPanelHeight - 40));
        panel_->contentView()->addSubview(label_);
    }
    // Set before the panel comes to the front, so a reused panel does not reappear with the
    // previous stage's text.
    label_->setStringValue(text);
    panel_->orderFront();
}

void StandardUpdateUserDriver::hideProgress() {
    // Only takes the panel off the screen, ready for the next showProgress(). Before the first
    // progress there is none, and nothing happens.
    if (panel_) panel_->orderOut();
}

}  // namespace vintrel
