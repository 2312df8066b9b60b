/*
 * Carries out what the controls of the settings and onboarding pages ask for, mirrors the store
 * back into them and animates the change of page. Changes to settings, layout and login item
 * follow one path: the action hands the new value on, then refresh() re-reads the store and sets
 * the controls from it, so a refused change puts its control back. Onboarding moves through
 * transition(), which stores the step, slides and fades the two pages, and holds transitioning_
 * until the animation has ended. While that flag is set, the actions that would start another move
 * or choose a layout do nothing.
 */
#include <sstream>

#include "platform/foundation/Log.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/Window.h"
#include "settings/DashboardSettingsBlockView.h"
#include "store/DashboardStore.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using Step = DashboardOnboardingStep;

namespace {

layers::TimingFunction pageChangeTiming() { return layers::TimingFunction(0.18, 0.78, 0.18, 1.0); }

// The animation moves the layer's transform only; the page's frame stays where it is. The key lets
// transition() remove the slide again at the end.
void slide(ui::View& page, double from, double to, double duration, const char* key) {
    auto animation = layers::BasicAnimation::create("transform.translation.x");
    animation->setFromValue(layers::AnimationValue(from));
    animation->setToValue(layers::AnimationValue(to));
    animation->setDuration(duration);
    animation->setTimingFunction(pageChangeTiming());
    page.layer()->addAnimation(animation, key);
}

}  // namespace

// ---- Steps of the walk

std::optional<Step> DashboardSettingsBlockView::nextStep() const {
    // Writing the bound as `i + 1 < size` keeps it valid for an empty list, where `size - 1` would
    // wrap round. The last step, and a step not in the list, have no next one.
    for (std::size_t i = 0; i + 1 < steps_.size(); ++i)
        if (steps_[i] == currentStep_) return steps_[i + 1];
    return std::nullopt;
}

std::optional<Step> DashboardSettingsBlockView::previousStep() const {
    // Starts at 1, since the first step has nothing before it and `i - 1` must not go below zero.
    for (std::size_t i = 1; i < steps_.size(); ++i)
        if (steps_[i] == currentStep_) return steps_[i - 1];
    return std::nullopt;
}

// ---- Actions

void DashboardSettingsBlockView::applySettingsChange(const std::function<void(DashboardSettings&)>& change) {
    // A copy of the stored settings: the change edits only this, and nothing is kept unless
    // onChange takes it.
    DashboardSettings settings = inputs_.store->document().settings;
    change(settings);
    // The result replaces the earlier error, so a change that succeeds also clears the message of
    // one that failed.
    settingsError_ = inputs_.onChange ? inputs_.onChange(settings) : std::nullopt;
    refresh();
}

void DashboardSettingsBlockView::changeGesture() {
    // Read before applySettingsChange(), whose refresh() may set the switch back to the stored
    // value.
    const bool on = p_.gestureSwitch->state();
    applySettingsChange([on](DashboardSettings& settings) { settings.opensWithTrackpadGesture = on; });
}

void DashboardSettingsBlockView::clearShortcut() {
    applySettingsChange([](DashboardSettings& settings) { settings.shortcut.reset(); });
}

void DashboardSettingsBlockView::shortcutRecorded(const std::optional<DashboardShortcut>& shortcut) {
    applySettingsChange([&shortcut](DashboardSettings& settings) { settings.shortcut = shortcut; });
}

void DashboardSettingsBlockView::changeLoginItem() {
    // A failure is kept as text instead of leaving the action, so that refresh() still runs: it
    // shows the message and returns the switch to the state the store reports.
    try {
        inputs_.store->setLaunchAtLogin(p_.loginSwitch->state());
        loginError_.reset();
    } catch (const std::exception& error) {
        loginError_ = error.what();
    }
    refresh();
}

void DashboardSettingsBlockView::openLoginItemSettings() {
    // Autostart entries never wait for approval, so there is no settings page to open.
    foundation::log("Login Items settings are unavailable");
}

void DashboardSettingsBlockView::chooseLayout(DashboardInitialLayout layout) {
    if (transitioning_) return;
    inputs_.store->setInitialLayout(layout);
    refresh();
}

void DashboardSettingsBlockView::close() {
    if (inputs_.onClose) inputs_.onClose();
}

void DashboardSettingsBlockView::finish() {
    if (transitioning_) return;
    if (onboarding_) {
        // During onboarding the same button leads on from page to page; on the last one there is
        // no next step and it falls through to onDone, as it does at once outside onboarding.
        if (auto next = nextStep()) {
            transition(*next);
            return;
        }
    }
    if (inputs_.onDone) inputs_.onDone();
}

void DashboardSettingsBlockView::goBack() {
    // No check of transitioning_ is needed here, because transition() ignores a call made while
    // pages move.
    if (auto previous = previousStep()) transition(*previous);
}

void DashboardSettingsBlockView::denyAnalytics() { chooseAnalytics(AnalyticsConsentAccess::Consent::denied); }
void DashboardSettingsBlockView::allowAnalytics() { chooseAnalytics(AnalyticsConsentAccess::Consent::granted); }

void DashboardSettingsBlockView::chooseAnalytics(AnalyticsConsentAccess::Consent consent) {
    // Answers count only on the analytics page itself, at rest and with a recipient; a second
    // click during the slide cannot overwrite the first answer.
    if (currentStep_ != Step::analytics || transitioning_ || !environment_.analyticsRecipient) return;
    selectedAnalyticsConsent_ = consent;
    updateAnalyticsChoice();
    // Recorded before the move, so the answer is stored even if the animation never finishes. The
    // target is named outright and does not come from nextStep().
    environment_.analyticsConsent.setConsent(consent);
    transition(Step::initialLayout);
}

void DashboardSettingsBlockView::openPrivacyPolicy() {
    if (!environment_.privacyPolicyURL || !inputs_.openURL) return;
    // The address is asked for at each press, and without one nothing opens.
    if (auto url = environment_.privacyPolicyURL()) inputs_.openURL(*url);
}

// ---- Mirroring the store

void DashboardSettingsBlockView::refresh() {
    // Safe to call repeatedly: it reads everything from the store and the kept errors, and changes
    // only what the view shows.
    DashboardStore& store = *inputs_.store;
    const DashboardSettings& settings = store.document().settings;
    synchronize(*p_.gestureSwitch, settings.opensWithTrackpadGesture);
    const bool empty = store.document().initialLayout == DashboardInitialLayout::empty;
    updateLayoutButton(*p_.standardLayoutButton, !empty);
    updateLayoutButton(*p_.emptyLayoutButton, empty);

    p_.recorder->setShortcut(settings.shortcut);
    p_.clearShortcutButton->setHidden(!settings.shortcut);
    // While the recorder is recording it keeps its own title, which a refresh caused by some other
    // control would otherwise replace.
    if (!p_.recorder->isRecording()) p_.recorder->setTitle(p_.recorder->idleTitle());

    // Without a login item the status counts as not registered, which hides the request for
    // approval. The switch itself follows the store, not this status.
    const auto status = environment_.loginItem ? environment_.loginItem->status() : system::LoginItemStatus::notRegistered;
    synchronize(*p_.loginSwitch, store.isLaunchAtLoginEnabled());
    const bool needsApproval = status == system::LoginItemStatus::requiresApproval;
    p_.approvalButton->setHidden(!needsApproval);
    // Onboarding hides the explanation but not the button; the text still reaches accessibility as
    // the switch's help below.
    p_.approvalLabel->setHidden(!needsApproval || onboarding_);
    p_.loginSwitch->setAccessibilityHelp(needsApproval ? p_.approvalLabel->stringValue() : std::string());

    std::string errors;
    // Errors are joined in this order, one per line: a settings error "A" and a login error "B"
    // give "A", a line break and "B", with no break before the first.
    const std::optional<std::string>* parts[] = {&settingsError_, &loginError_, &store.initialLoginItemError()};
    for (const auto* part : parts)
        if (*part) errors += (errors.empty() ? "" : "\n") + **part;
    p_.errorLabel->setStringValue(errors);
    p_.errorLabel->setHidden(errors.empty());

    updatePermissionGroup();
    updateAnalyticsChoice();
    // Hiding or showing labels and groups above changes the room they take, so the page has to be
    // laid out again.
    setNeedsLayout();
}

void DashboardSettingsBlockView::synchronize(ui::Switch& control, bool state) {
    // A switch that already shows the state is left alone, so an ordinary refresh does not start
    // an animation.
    if (control.state() == state) return;
    // Animates only in a visible window; before that the state is set at once, so the page opens
    // with its switches already in place.
    auto shown = window();
    if (!shown || !shown->isVisible()) {
        control.setState(state);
        return;
    }
    ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
        context.setDuration(switchAnimationDuration);
        context.setAllowsImplicitAnimation(true);
        control.animateState(state);
    });
}

void DashboardSettingsBlockView::updateLayoutButton(DashboardLayoutOptionButton& button, bool selected) {
    button.setSelected(selected);
    button.updateAppearance();
    // The title is painted by the tile and its setter only stores the font, hence the redraw
    // requested below.
    button.setTitleFont(graphics::Font::system(titleFontSize_, selected ? graphics::FontWeight::semibold()
                                                                        : graphics::FontWeight::medium()));
    button.setNeedsDisplay();
}

void DashboardSettingsBlockView::updateAnalyticsChoice() {
    using Consent = AnalyticsConsentAccess::Consent;
    // Both buttons are compared with the one stored answer, so they can never be on together.
    p_.analyticsDenyButton->setState(selectedAnalyticsConsent_ == Consent::denied);
    p_.analyticsAllowButton->setState(selectedAnalyticsConsent_ == Consent::granted);
    p_.analyticsDenyButton->setNeedsDisplay();
    p_.analyticsAllowButton->setNeedsDisplay();
}

void DashboardSettingsBlockView::updatePermissionGroup() {
    p_.gesturePermissionGroup->setHidden(!touchpadAccessDenied_);
}

void DashboardSettingsBlockView::setIllustrationActive(bool active) {
    // Calls setActive() only on a real change, so repeating the same state does not reach the
    // illustration.
    if (p_.gestureIllustration->isActive() != active) p_.gestureIllustration->setActive(active);
}

// ---- Page changes

void DashboardSettingsBlockView::transition(Step target) {
    // Outside onboarding there is no walk, and a second move during the first would animate pages
    // that are still in flight.
    if (!onboarding_ || transitioning_ || target == currentStep_) return;
    // Both pages and the direction are taken before currentStep_ changes; afterwards the outgoing
    // page would be the target itself.
    const auto outgoing = page(currentStep_);
    const auto incoming = page(target);
    const bool reduce = ui::Application::shared().reduceMotion();
    const double duration = reduce ? reducedMotionTransitionDuration : transitionDuration;
    const double direction = position(target) > position(currentStep_) ? 1 : -1;

    // Stored first: quitting while the pages move reopens on the new page.
    DashboardOnboardingFlow::move(target);
    currentStep_ = target;
    setIllustrationActive(target == Step::gesture);
    transitioning_ = true;
    incoming->setHidden(false);
    // Made transparent and laid out at its full size before the animation starts, so the page
    // fades in complete instead of arranging itself on the way.
    incoming->setAlphaValue(0);
    incoming->setFrame(bounds());
    incoming->layoutSubtreeIfNeeded();
    if (target == Step::gesture) {
        // Asked again on each arrival at the gesture page, so access changed in the meantime
        // shows; without the callback the last known answer stays.
        if (environment_.touchpadAccessDenied) touchpadAccessDenied_ = environment_.touchpadAccessDenied();
        updatePermissionGroup();
        setNeedsLayout();
        if (inputs_.onGestureStepShown) inputs_.onGestureStepShown();
    }

    // The completion runs later and holds weak references only, so it does not keep a closed view
    // or its pages alive.
    std::weak_ptr<DashboardSettingsBlockView> weakSelf = sharedAs<DashboardSettingsBlockView>();
    std::weak_ptr<ui::View> weakOut = outgoing, weakIn = incoming;
    ui::AnimationContext::runAnimationGroup(
        [&](ui::AnimationContext& context) {
            context.setDuration(duration);
            context.setTimingFunction(pageChangeTiming());
            if (!reduce) {
                // The distance is 22 per cent of the width, at most 140: 500 wide gives 110, 800
                // would give 176 and gets 140. Going forward, the new page then comes from 140 to
                // the right and the old one leaves 77 to the left; going back, both signs turn.
                // With reduced motion only the fade remains.
                const double distance = std::min(0.22 * bounds().width(), 140.0);
                slide(*incoming, direction * distance, 0, duration, "onboardingEnterSlide");
                slide(*outgoing, 0, -0.55 * direction * distance, duration, "onboardingExitSlide");
            }
            outgoing->animator().setAlphaValue(0);
            incoming->animator().setAlphaValue(1);
        },
        [weakSelf, weakOut, weakIn] {
            auto self = weakSelf.lock();
            auto out = weakOut.lock();
            auto in = weakIn.lock();
            if (!self || !out || !in) return;
            // Hidden before its opacity and position are restored, so the old page does not flash
            // up again; it is then ready for the next visit.
            out->setHidden(true);
            out->layer()->removeAnimation("onboardingExitSlide");
            in->layer()->removeAnimation("onboardingEnterSlide");
            out->setAlphaValue(1);
            out->setFrame(self->bounds());
            in->setAlphaValue(1);
            // The view's bounds are read anew, since the window may have been resized while the
            // pages moved.
            in->setFrame(self->bounds());
            in->setNeedsLayout();
            in->layoutSubtreeIfNeeded();
            in->setNeedsDisplay();
            // Lets the actions work again, once both pages are in their final state.
            self->transitioning_ = false;
            self->setNeedsLayout();
        });
}

}  // namespace vintrel
