/*
 * Builds the settings rows for opening the dashboard (start at login, shortcut, trackpad gesture)
 * and keeps what they show in step with state held elsewhere. The rows are made once; afterwards
 * showState sets texts, hides or shows rows and tells the login switch to read again. The login
 * state is asked of the login item anew after a change, an activation or a registration notice, so
 * the switch shows what the system reports, not what was clicked. build must run after the inputs
 * are stored and before the first refresh.
 */
#include "settings/DashboardOpeningSettings.h"

#include "platform/foundation/Log.h"
#include "platform/system/LoginItem.h"
#include "platform/ui/Application.h"
#include "shell/DashboardShortcutRecorder.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

std::shared_ptr<DashboardOpeningSettings> DashboardOpeningSettings::create(Inputs inputs) {
    auto rows = make<DashboardOpeningSettings>(graphics::Rect{});
    rows->setOrientationForSubclass(Orientation::vertical);
    rows->setSpacing(12);
    rows->setAlignment(Alignment::fill);
    // refreshLoginItemStatus calls the login item without a null check, so a default one is put in
    // when the caller gives none.
    if (!inputs.loginItem) inputs.loginItem = std::make_shared<system::LoginItem>();
    rows->inputs_ = std::move(inputs);
    rows->build();

    std::weak_ptr<DashboardOpeningSettings> weak = rows;
    auto refresh = [weak] {
        if (auto self = weak.lock()) self->refreshLoginItemStatus();
    };
    // The login state can change while these rows exist: when the initial registration finishes,
    // or while the user is in another application. The destructor removes both registrations.
    rows->registrationToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        std::string(DashboardStore::initialLoginItemRegistrationDidFinish), refresh);
    rows->activeToken_ = ui::Application::shared().didBecomeActive().connect(refresh);
    // build has already run showState, but before any login status was read; this brings in the
    // real one.
    rows->refreshLoginItemStatus();
    return rows;
}

DashboardOpeningSettings::~DashboardOpeningSettings() {
    foundation::NotificationCenter::defaultCenter().removeObserver(registrationToken_);
    ui::Application::shared().didBecomeActive().disconnect(activeToken_);
}

void DashboardOpeningSettings::build() {
    std::weak_ptr<DashboardOpeningSettings> weak = sharedAs<DashboardOpeningSettings>();
    const StackItem fullWidth = StackItem::fillWidth();

    // Start at login: the switch writes nothing by itself; its action asks the system.
    auto loginSwitch = ui::Binding<bool>(
        [weak] { auto self = weak.lock(); return self && self->launchesAtLogin_; },
        [weak](const bool& enabled) {
            // A click leads through setLaunchAtLogin and refreshLoginItemStatus to showState,
            // whose notify has the switch call the getter above again. That getter returns the
            // state last read, so a refused change puts the switch back.
            if (auto self = weak.lock()) self->setLaunchAtLogin(enabled);
        },
        [signal = loginStateRead_](std::function<void()> changed) {
            auto token = signal->connect(std::move(changed));
            // Held weakly, so an observation that is dropped after the signal has gone finds
            // nothing to disconnect from.
            std::weak_ptr<foundation::Signal<>> weakSignal = signal;
            return ui::BindingObservation([weakSignal, token] {
                if (auto s = weakSignal.lock()) s->disconnect(token);
            });
        });
    DashboardSystemToggleRow::Options loginOptions;
    loginOptions.toggleAccessibilityIdentifier = "dashboard-launch-at-login";
    loginRow_ = DashboardSystemToggleRow::create(L10n::tr("Start at login"), loginSwitch, loginOptions);
    StackItem rowItem = fullWidth;
    rowItem.minHeight = 28;
    addArrangedSubview(loginRow_, rowItem);

    auto hint = StackView::create(Orientation::vertical, 6, Alignment::leading);
    hint->addArrangedSubview(makeKitLabel(L10n::tr("Allow Vintrel in Login Items to launch it at login."),
                                          Typography::sectionSmallText(), Palette::secondaryText(), true),
                             fullWidth);
    openLoginItems_ = makeDashboardSystemActionButton(L10n::tr("Open Login Items Settings"), false, ui::ButtonRole::none, [] {
        // The desktop has no login-items pane; autostart entries never wait for approval.
        foundation::log("Login items: no system settings pane to open on this desktop");
    });
    hint->addArrangedSubview(openLoginItems_);
    approvalHint_ = hint;
    addArrangedSubview(approvalHint_, fullWidth);
    loginErrorLabel_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::red(), true);
    addArrangedSubview(loginErrorLabel_, fullWidth);
    addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth);

    // The shortcut.
    auto shortcutRow = StackView::create(Orientation::horizontal, 12, Alignment::center);
    auto title = makeKitLabel(L10n::tr("Keyboard shortcut to open"), Typography::sectionText(), Palette::primaryText());
    shortcutRow->addArrangedSubview(title, fullWidth);
    auto controls = StackView::create(Orientation::horizontal, 8, Alignment::center);
    recorder_ = DashboardShortcutRecorder::create(inputs_.shortcut, graphics::Rect{}, inputs_.hotKey);
    recorder_->setAccessibilityIdentifier("dashboard-shortcut");
    controls->addArrangedSubview(recorder_, StackItem::fixed(168, 28));
    clear_ = makeDashboardSystemActionButton(L10n::tr("Clear"), false, ui::ButtonRole::none, [weak] {
        if (auto self = weak.lock()) self->inputs_.shortcut.set(std::nullopt);
    });
    controls->addArrangedSubview(clear_);
    shortcutRow->addArrangedSubview(controls);
    addArrangedSubview(shortcutRow, rowItem);
    shortcutFailure_ = makeKitLabel(L10n::tr("This shortcut is already used by the desktop or another app."),
                                    Typography::sectionSmallText(), Palette::red(), true);
    addArrangedSubview(shortcutFailure_, fullWidth);
    addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth);
    // Clear only writes the binding; it is this observation that leads to showState, which hides
    // the button once no shortcut is left.
    shortcutObservation_ = inputs_.shortcut.observe([weak] {
        if (auto self = weak.lock()) self->showState();
    });

    // The gesture: reading the touchpad needs the input group here, not a permission pane.
    DashboardSystemToggleRow::Options gestureOptions;
    gestureOptions.detail = L10n::tr("Requires read access to the touchpad (the input group).");
    gestureOptions.toggleAccessibilityIdentifier = "dashboard-trackpad-gesture";
    gestureRow_ = DashboardSystemToggleRow::create(L10n::tr("Open with gesture of thumb and three fingers"),
                                                   inputs_.opensWithTrackpadGesture, gestureOptions);
    addArrangedSubview(gestureRow_, fullWidth);
    // Has to come after all the rows are made, since showState uses their pointers without a
    // check.
    showState();
}

// Takes new values from outside. A different revision, higher or lower, also has the login status
// read again; otherwise the rows are set from state already held. Both ways end in showState, so
// the values are stored first, and the revisions are compared before the old one is overwritten.
void DashboardOpeningSettings::update(bool shortcutRegistrationFailed, std::uint64_t historyRestorationRevision) {
    const bool moved = historyRestorationRevision != inputs_.historyRestorationRevision;
    inputs_.shortcutRegistrationFailed = shortcutRegistrationFailed;
    inputs_.historyRestorationRevision = historyRestorationRevision;
    if (moved) refreshLoginItemStatus();
    else showState();
}

void DashboardOpeningSettings::refreshLoginItemStatus() {
    const system::LoginItemStatus status = inputs_.loginItem->status();
    // An entry waiting for approval counts as on: requiresApproval gives a switch that is on with
    // the hint below it, enabled gives on without the hint, and any other status gives off.
    launchesAtLogin_ = status == system::LoginItemStatus::enabled || status == system::LoginItemStatus::requiresApproval;
    needsApproval_ = status == system::LoginItemStatus::requiresApproval;
    showState();
}

// When onLaunchAtLoginChange is set it replaces the direct call to the login item. An exception
// from either becomes the error text, which stays through later refreshes until another change is
// tried.
void DashboardOpeningSettings::setLaunchAtLogin(bool enabled) {
    try {
        if (inputs_.onLaunchAtLoginChange) inputs_.onLaunchAtLoginChange(enabled);
        else if (enabled) inputs_.loginItem->registerLoginItem();
        else inputs_.loginItem->unregisterLoginItem();
        loginItemError_.reset();
    } catch (...) {
        loginItemError_ = localizedErrorDescription(std::current_exception());
    }
    // Runs after a failure too, so that the switch returns to the state that really holds.
    refreshLoginItemStatus();
}

void DashboardOpeningSettings::showState() {
    approvalHint_->setHidden(!needsApproval_);
    loginErrorLabel_->setStringValue(loginItemError_.value_or(std::string()));
    loginErrorLabel_->setHidden(!loginItemError_);
    clear_->setHidden(!inputs_.shortcut.get().has_value());
    shortcutFailure_->setHidden(!inputs_.shortcutRegistrationFailed);
    // Last, so that the switch reads the rows' new state.
    loginStateRead_->notify();
    // Rows that appear or go change the heights of the stacks around this one.
    for (ui::View* view = this; view; view = view->superview().get()) view->setNeedsLayout(true);
}

}  // namespace vintrel
