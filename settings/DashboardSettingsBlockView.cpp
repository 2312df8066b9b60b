/*
 * Builds and drives a dark block that serves either as a first-run sequence of pages or as a
 * settings page; onboarding_, set in the constructor from the store, decides which.
 * viewDidCreate() makes the controls, styles and wires them, builds the tree and starts observing,
 * in that order. From then on update() sets scaled fonts and ends in refresh(), which
 * notifications and a return to the application also call. Both modes share the controls in p_.
 * During a page presentation a picture can stand in for the live subviews.
 */
#include "settings/DashboardSettingsBlockView.h"

#include "panel/PanelServices.h"
#include "platform/graphics/Symbols.h"
#include "platform/system/LoginItem.h"
#include "platform/system/TouchDevice.h"
#include "platform/ui/Application.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/Window.h"
#include "settings/DashboardPrivacyPolicy.h"
#include "store/DashboardStore.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Color;
using graphics::Rect;
using Step = DashboardOnboardingStep;

namespace {

// A container whose y grows downward, as every page and body of the block.
std::shared_ptr<ui::View> flippedContainer() {
    // The layout code counts tops downward from 0, so rows in an unflipped container would stack
    // from the bottom.
    auto view = ui::View::create();
    view->setFlipped(true);
    return view;
}

std::shared_ptr<ui::Label> label(std::string_view key = {}) {
    // Without a key the label starts empty and no translation is looked up; the step counts and
    // the analytics texts are filled in later.
    return ui::Label::create(key.empty() ? std::string() : L10n::tr(key));
}

std::shared_ptr<ui::Label> wrappingLabel(std::string_view key = {}) {
    // A wrapping label's height depends on the width it is given, which is why the layout measures
    // these again on each pass.
    auto made = label(key);
    made->setWraps(true);
    made->setMaximumNumberOfLines(0);
    return made;
}

}  // namespace

// Connects the block to the real services. The touchpad check and the privacy address are
// functions, so they give a current answer at each call, while the analytics recipient is read
// once here and stays fixed for the block's life. hotKey is not set and keeps its default.
DashboardSettingsBlockEnvironment DashboardSettingsBlockEnvironment::system() {
    DashboardSettingsBlockEnvironment environment;
    environment.loginItem = std::make_shared<system::LoginItem>();
    environment.touchpadAccessDenied = [] { return system::TouchDevice::touchpadAccessDenied(); };
    environment.analyticsConsent = PanelServices::shared().analyticsConsent;
    environment.analyticsRecipient = DashboardBuildValues::analyticsRecipient();
    environment.privacyPolicyURL = [] { return DashboardPrivacyPolicy::url(); };
    return environment;
}

// Callers must be ready for a null result. update() and layout() read the store's document without
// checking the pointer, so this test is what lets them do so.
std::shared_ptr<DashboardSettingsBlockView> DashboardSettingsBlockView::create(const DashboardSettingsBlockInputs& inputs,
                                                                               DashboardSettingsBlockEnvironment environment) {
    // Everything the block shows comes from the store: without one the block keeps its tile.
    if (!inputs.store) return nullptr;
    return make<DashboardSettingsBlockView>(inputs, std::move(environment));
}

DashboardSettingsBlockView::DashboardSettingsBlockView(const DashboardSettingsBlockInputs& inputs,
                                                       DashboardSettingsBlockEnvironment environment)
    : DashboardSettingsBlockContent(Rect{}), inputs_(inputs), environment_(std::move(environment)) {
    // Decided once and kept: the tree, the titles and the layout branches all follow this value,
    // and the controls are not moved to other parents if the store's answer changes later.
    onboarding_ = inputs_.store && inputs_.store->isInitialSetup();
    // steps_ holds the pages that are counted. Without a recipient the analytics page is left out,
    // so both the total and the positions after it drop by one.
    for (Step step : kAllDashboardOnboardingSteps)
        if (step != Step::analytics || environment_.analyticsRecipient) steps_.push_back(step);
    if (onboarding_) {
        currentStep_ = DashboardOnboardingFlow::currentStep();
        // A stored analytics step in a build that asks no analytics question opens the page
        // that follows it.
        if (currentStep_ == Step::analytics && !environment_.analyticsRecipient) currentStep_ = Step::initialLayout;
        // The stored consent is the starting choice, read only when the question will be asked.
        if (environment_.analyticsRecipient) selectedAnalyticsConsent_ = environment_.analyticsConsent.consent();
    }
    // The function may be absent, in which case the member keeps its initial value. The answer is
    // kept, not asked for at each refresh; the activation handler in observe() renews it.
    if (environment_.touchpadAccessDenied) touchpadAccessDenied_ = environment_.touchpadAccessDenied();
}

// The notification centre and the application outlive the block. Their callbacks hold only weak
// pointers and would do nothing after this, but would pile up with each block that is created. A
// zero activeToken_ means that observe() never connected.
DashboardSettingsBlockView::~DashboardSettingsBlockView() {
    for (auto token : notificationTokens_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
    if (activeToken_) ui::Application::shared().didBecomeActive().disconnect(activeToken_);
}

// This work can't move into the constructor: configureControls() and observe() need a shared
// pointer to the view, which does not exist until construction is over. The order counts too. The
// controls must exist before anything styles or wires them, and wiring reads label texts for
// accessibility, so those must be set first.
void DashboardSettingsBlockView::viewDidCreate() {
    setFlipped(true);
    setClipsToBounds(true);
    layer()->setMasksToBounds(true);
    setAppearance(ui::Appearance::dark);
    setAccessibilityIdentifier("dashboard-settings-block");
    setAccessibilityRole("dialog");
    setAccessibilityLabel(L10n::tr("Launch Settings"));
    makeControls();
    styleTexts();
    configureControls();
    assembleTree();
    observe();
    // The four pages lie on top of one another with the same frame, so only the current one may be
    // visible.
    for (Step step : kAllDashboardOnboardingSteps) page(step)->setHidden(step != currentStep_);
    // Sets the first fonts and, through refresh(), the first state. It comes after the tree is
    // built; a later call with the real scale replaces the sizes.
    update(1);
    // The illustration runs only while its page is the one on show.
    setIllustrationActive(onboarding_ && currentStep_ == Step::gesture);
}

// Creates the controls of both modes, including those that the current mode never displays,
// because styleTexts(), configureControls(), update() and layout() use them without null checks. A
// control added to p_ has to be created here as well. Which parent it gets is left to
// assembleTree().
void DashboardSettingsBlockView::makeControls() {
    p_.launchPage = flippedContainer();
    p_.gesturePage = flippedContainer();
    p_.layoutPage = flippedContainer();
    p_.analyticsPage = flippedContainer();
    p_.titleLabel = label("Launch Settings");
    p_.launchProgressLabel = label();
    p_.gestureTitleLabel = label("Open with a trackpad gesture");
    p_.gestureProgressLabel = label();
    p_.gestureBody = flippedContainer();
    p_.gestureIllustration = DashboardGestureIllustrationView::create();
    p_.gestureLabel = wrappingLabel("Open with gesture of thumb and three fingers");
    p_.gestureSwitch = ui::Switch::create();
    p_.gesturePermissionGroup = flippedContainer();
    p_.gesturePermissionTitleLabel = wrappingLabel("Allow touchpad access");
    p_.gesturePermissionDetailLabel = wrappingLabel(
        "To use the gesture, Vintrel needs read access to the touchpad (/dev/input/event*): add your user to the input "
        "group, then log out and back in.");
    p_.gestureFooterLabel = wrappingLabel("You can change this choice later in Settings.");
    p_.gestureBackButton = DashboardFooterButtonStyle::makeButton(false, L10n::tr("Back"));
    p_.gestureNextButton = DashboardFooterButtonStyle::makeButton(true, L10n::tr("Next"));
    p_.gesturePermissionLabel = wrappingLabel("Requires read access to the touchpad (the input group).");
    p_.shortcutLabel = wrappingLabel("Keyboard shortcut");
    p_.recorder = DashboardShortcutRecorder::RecorderButton::create({}, environment_.hotKey);
    p_.clearShortcutButton = ui::Button::create({});
    p_.loginLabel = wrappingLabel("Start at login");
    p_.loginSwitch = ui::Switch::create();
    p_.initialLayoutLabel = wrappingLabel("Initial grid");
    // These two buttons serve the onboarding page and the settings row alike; the detail text is
    // switched on or off in configureControls().
    p_.standardLayoutButton = DashboardLayoutOptionButton::create(
        L10n::tr("Standard and recent applications"),
        L10n::tr("Start with your recently used apps on the grid and organized application blocks. You can rearrange "
                 "everything later."));
    p_.emptyLayoutButton = DashboardLayoutOptionButton::create(
        L10n::tr("Empty grid"), L10n::tr("Start with a blank grid and add applications or blocks yourself. All installed "
                                         "apps remain available in search."));
    p_.approvalLabel = wrappingLabel("Allow Vintrel in Login Items to launch it at login.");
    p_.approvalButton = ui::Button::create(L10n::tr("Open Login Items Settings"));
    p_.errorLabel = wrappingLabel();
    p_.footerLabel = wrappingLabel("You can change these options later in Settings.");
    p_.closeButton = DashboardFooterButtonStyle::makeButton(false, L10n::tr("Quit"));
    // This title is for onboarding; styleTexts() changes it to "Done" on the settings page.
    p_.doneButton = DashboardFooterButtonStyle::makeButton(true, L10n::tr("Next"));
    p_.scrollView = ui::ScrollView::create();
    p_.contentView = flippedContainer();
    p_.layoutTitleLabel = label("Choose your starting grid");
    p_.layoutProgressLabel = label();
    p_.layoutBody = flippedContainer();
    p_.layoutIntroLabel =
        wrappingLabel("Choose how Vintrel should look when you first open it. You can change the grid at any time.");
    p_.layoutFooterLabel = wrappingLabel("You can change this choice later in Settings.");
    p_.layoutBackButton = DashboardFooterButtonStyle::makeButton(false, L10n::tr("Back"));
    p_.layoutNextButton = DashboardFooterButtonStyle::makeButton(true, L10n::tr("Finish"));
    p_.analyticsTitleLabel = label("Usage analytics");
    p_.analyticsProgressLabel = label();
    p_.analyticsBody = flippedContainer();
    // Without a recipient the texts are still built, from default names, so the labels exist for
    // the layout. The constructor keeps that page out of steps_ and never starts on it.
    const auto recipient = environment_.analyticsRecipient.value_or(DashboardBuildValues::AnalyticsRecipient{});
    p_.analyticsIntroLabel = wrappingLabel();
    // The names fill the %@ marks in order, service first and vendor second, and a translation has
    // to keep to that order. The text is set afterwards because wrappingLabel() translates a bare
    // key without arguments.
    p_.analyticsIntroLabel->setStringValue(
        L10n::tr("With your permission, Vintrel sends information about how the app is used to %@ (%@). This helps us "
                 "improve Vintrel.",
                 {recipient.serviceName, recipient.vendorName}));
    p_.analyticsDetailsLabel = wrappingLabel();
    p_.analyticsDetailsLabel->setStringValue(
        L10n::tr("%@ may also receive technical data and an installation identifier. Names and paths of installed "
                 "applications are not sent.",
                 {recipient.serviceName}));
    p_.analyticsDenyButton = DashboardFooterButtonStyle::makeButton(false, L10n::tr("Don't send analytics"));
    p_.analyticsAllowButton = DashboardFooterButtonStyle::makeButton(true, L10n::tr("Send analytics"));
    p_.privacyButton = ui::Button::create(L10n::tr("Privacy policy"));
    p_.analyticsFooterLabel = wrappingLabel("You can change this choice later in Settings.");
    p_.analyticsBackButton = DashboardFooterButtonStyle::makeButton(false, L10n::tr("Back"));
    p_.firstDivider = ui::Separator::create();
    p_.secondDivider = ui::Separator::create();
    p_.thirdDivider = ui::Separator::create();
}

void DashboardSettingsBlockView::styleTexts() {
    const Color white = Color::white();
    for (const auto& title : {p_.titleLabel, p_.gestureTitleLabel, p_.layoutTitleLabel, p_.analyticsTitleLabel}) {
        title->setAlignment(graphics::TextAlignment::center);
        title->setTextColor(white);
    }
    // Each label is tied to its step, not to a fixed number, because the number depends on whether
    // the analytics page is counted.
    const std::pair<std::shared_ptr<ui::Label>, Step> progress[] = {{p_.launchProgressLabel, Step::launchSettings},
                                                                     {p_.gestureProgressLabel, Step::gesture},
                                                                     {p_.analyticsProgressLabel, Step::analytics},
                                                                     {p_.layoutProgressLabel, Step::initialLayout}};
    for (const auto& [progressLabel, step] : progress) {
        // Placed by the layout so that the text ends at the right margin (see layout()).
        progressLabel->setAlignment(graphics::TextAlignment::left);
        progressLabel->setTextColor(Color::white(1, 0.55));
        if (onboarding_) progressLabel->setStringValue(progressText(step));
    }
    // The settings page is not part of a sequence, so it has no step to show.
    if (!onboarding_) p_.launchProgressLabel->setHidden(true);
    p_.doneButton->setTitle(L10n::tr(onboarding_ ? "Next" : "Done"));

    for (const auto& footer : {p_.footerLabel, p_.gestureFooterLabel, p_.layoutFooterLabel, p_.analyticsFooterLabel})
        footer->setTextColor(Color::white(1, 0.65));
    p_.errorLabel->setTextColor(ui::SystemColor::red());
    for (const auto& text : {p_.gesturePermissionTitleLabel, p_.analyticsIntroLabel, p_.analyticsDetailsLabel,
                             p_.layoutIntroLabel, p_.gestureLabel, p_.shortcutLabel, p_.loginLabel, p_.initialLayoutLabel,
                             p_.approvalLabel})
        text->setTextColor(white);
    p_.gesturePermissionLabel->setTextColor(Color::white(1, 0.65));
    p_.gesturePermissionDetailLabel->setTextColor(Color::white(1, 0.86));
    for (const auto& text : {p_.footerLabel, p_.gestureFooterLabel, p_.layoutFooterLabel, p_.analyticsFooterLabel})
        text->setAlignment(graphics::TextAlignment::right);
}

// Connects controls to methods of the view. The handlers hold a weak pointer: the view owns the
// controls and the controls own their handlers, so a shared pointer would close a cycle and the
// view would never be destroyed.
void DashboardSettingsBlockView::configureControls() {
    std::weak_ptr<DashboardSettingsBlockView> weak = sharedAs<DashboardSettingsBlockView>();
    // Turns a method without arguments into a control action. The locked pointer keeps the view
    // alive until the method returns, even if that method has the block taken off the screen. The
    // control itself is not passed on, so the method can't tell which button was pressed.
    auto act = [weak](void (DashboardSettingsBlockView::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto self = weak.lock()) (self.get()->*method)();
        };
    };

    p_.approvalButton->setBordered(false);
    p_.approvalButton->setContentTintColor(Color::white(1, 0.8));
    p_.approvalButton->setAction(act(&DashboardSettingsBlockView::openLoginItemSettings));
    if (onboarding_) {
        // The title has to be read before the next line clears it: it lives on as the tooltip and
        // the accessibility label of a button that shows only an icon. The layout gives that icon
        // a 24 by 24 place beside the login switch.
        const std::string text = p_.approvalButton->title();
        p_.approvalButton->setTitle({});
        p_.approvalButton->setImage(graphics::Symbols::image("arrow.up.right.square", 16));
        p_.approvalButton->setImagePosition(ui::Button::ImagePosition::imageOnly);
        p_.approvalButton->setToolTip(text);
        p_.approvalButton->setAccessibilityLabel(text);
    }

    p_.gestureSwitch->setAction(act(&DashboardSettingsBlockView::changeGesture));
    // The switch has no text of its own, so it borrows the translated text of the label beside it.
    p_.gestureSwitch->setAccessibilityLabel(p_.gestureLabel->stringValue());
    p_.gestureSwitch->setAccessibilityIdentifier("dashboard-trackpad-gesture");

    // Written out instead of using act() because the recorded shortcut, which may be empty, has to
    // be passed on.
    p_.recorder->setOnChange([weak](const std::optional<DashboardShortcut>& shortcut) {
        if (auto self = weak.lock()) self->shortcutRecorded(shortcut);
    });
    p_.recorder->setAccessibilityIdentifier("dashboard-shortcut");
    // The block is always dark: the recorder's title and its recording look are light.
    p_.recorder->setContentTintColor(Color::white(1, 0.9));
    p_.recorder->setRecordingSurface(DashboardShortcutRecorder::RecordingSurface::dark);

    p_.clearShortcutButton->setImage(graphics::Symbols::image("xmark", 10));
    p_.clearShortcutButton->setImagePosition(ui::Button::ImagePosition::imageOnly);
    p_.clearShortcutButton->setContentTintColor(Color::white());
    p_.clearShortcutButton->setAction(act(&DashboardSettingsBlockView::clearShortcut));
    p_.clearShortcutButton->setAccessibilityLabel(L10n::tr("Clear"));

    p_.loginSwitch->setAction(act(&DashboardSettingsBlockView::changeLoginItem));
    p_.loginSwitch->setAccessibilityLabel(p_.loginLabel->stringValue());
    p_.loginSwitch->setAccessibilityIdentifier("dashboard-launch-at-login");

    p_.standardLayoutButton->setOnSelect([weak] {
        if (auto self = weak.lock()) self->chooseLayout(DashboardInitialLayout::standard);
    });
    // The detail needs the onboarding page, where a button is 64 to 104 points high; in the
    // settings row it gets little more than one line of text.
    p_.standardLayoutButton->setShowsDetail(onboarding_);
    p_.standardLayoutButton->setAccessibilityIdentifier("dashboard-initial-layout-standard");
    p_.emptyLayoutButton->setOnSelect([weak] {
        if (auto self = weak.lock()) self->chooseLayout(DashboardInitialLayout::empty);
    });
    p_.emptyLayoutButton->setShowsDetail(onboarding_);
    p_.emptyLayoutButton->setAccessibilityIdentifier("dashboard-initial-layout-empty");

    // These identifiers are not translated, unlike the titles, so a control can be found by the
    // same name in every language.
    const std::pair<std::shared_ptr<ui::Button>, const char*> identified[] = {
        {p_.closeButton, "settings-block-close"},          {p_.doneButton, "settings-block-done"},
        {p_.gestureBackButton, "onboarding-gesture-back"}, {p_.gestureNextButton, "onboarding-gesture-next"},
        {p_.analyticsBackButton, "onboarding-back"},       {p_.layoutBackButton, "onboarding-layout-back"},
        {p_.layoutNextButton, "onboarding-layout-next"},   {p_.analyticsDenyButton, "onboarding-analytics-deny"},
        {p_.analyticsAllowButton, "onboarding-analytics-allow"}};
    for (const auto& [button, identifier] : identified) button->setAccessibilityIdentifier(identifier);
    p_.closeButton->setAction(act(&DashboardSettingsBlockView::close));
    // The forward buttons of three pages share finish() and the back buttons share goBack(). As
    // act() passes no sender, those methods have to work out the page from the view's state. The
    // analytics page has no plain forward button: its two answers take that role.
    for (const auto& next : {p_.doneButton, p_.gestureNextButton, p_.layoutNextButton})
        next->setAction(act(&DashboardSettingsBlockView::finish));
    for (const auto& back : {p_.gestureBackButton, p_.analyticsBackButton, p_.layoutBackButton})
        back->setAction(act(&DashboardSettingsBlockView::goBack));
    p_.analyticsDenyButton->setAction(act(&DashboardSettingsBlockView::denyAnalytics));
    p_.analyticsAllowButton->setAction(act(&DashboardSettingsBlockView::allowAnalytics));

    p_.privacyButton->setBordered(false);
    p_.privacyButton->setContentTintColor(Color::white(1, 0.85));
    p_.privacyButton->setAccessibilityIdentifier("onboarding-privacy-policy");
    p_.privacyButton->setAction(act(&DashboardSettingsBlockView::openPrivacyPolicy));
    // The link is hidden when there is no function or the function gives no address. The function
    // is tested first, so an absent one is not called. The answer is taken once, when the block is
    // made.
    p_.privacyButton->setHidden(!environment_.privacyPolicyURL || !environment_.privacyPolicyURL());

    // Only a starting value: layoutLaunchRows() shows or hides the scroller on each pass,
    // depending on whether the rows fit.
    p_.scrollView->setHasVerticalScroller(!onboarding_);
    p_.scrollView->setHorizontalScrollElasticity(ui::ScrollView::Elasticity::none);
    p_.scrollView->setDocumentView(p_.contentView);
}

// Gives each control its parent. A view has one parent at a time, so the gesture and grid controls
// go either to their onboarding pages or to the launch page's scrolled content. The layout methods
// branch on onboarding_ in the same way; moving a control here means moving its frame there, or it
// is placed in the wrong coordinates.
void DashboardSettingsBlockView::assembleTree() {
    for (const auto& pageView : {p_.launchPage, p_.gesturePage, p_.layoutPage, p_.analyticsPage}) addSubview(pageView);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{p_.titleLabel, p_.launchProgressLabel, p_.scrollView,
                                                                          p_.footerLabel, p_.closeButton, p_.doneButton})
        p_.launchPage->addSubview(v);
    // On the settings page the gesture page stays empty, since its label and switch are needed in
    // the scrolled rows.
    if (onboarding_) {
        for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                 p_.gestureTitleLabel, p_.gestureProgressLabel, p_.gestureBody, p_.gestureFooterLabel,
                 p_.gestureBackButton, p_.gestureNextButton})
            p_.gesturePage->addSubview(v);
        for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                 p_.gestureLabel, p_.gestureSwitch, p_.gestureIllustration, p_.gesturePermissionGroup})
            p_.gestureBody->addSubview(v);
        // Title and detail sit in a group of their own, so hiding the group removes both and the
        // layout gives their room to the illustration.
        p_.gesturePermissionGroup->addSubview(p_.gesturePermissionTitleLabel);
        p_.gesturePermissionGroup->addSubview(p_.gesturePermissionDetailLabel);
    }
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{p_.layoutTitleLabel, p_.layoutProgressLabel,
                                                                          p_.layoutBody, p_.layoutFooterLabel,
                                                                          p_.layoutBackButton, p_.layoutNextButton})
        p_.layoutPage->addSubview(v);
    p_.layoutBody->addSubview(p_.layoutIntroLabel);
    if (onboarding_) {
        p_.layoutBody->addSubview(p_.standardLayoutButton);
        p_.layoutBody->addSubview(p_.emptyLayoutButton);
        // One grid of the two is chosen: the arrows move the choice, as on the other segmented choices.
        p_.layoutBody->setSegmentGroup(true);
    }
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             p_.analyticsTitleLabel, p_.analyticsProgressLabel, p_.analyticsBody, p_.analyticsFooterLabel,
             p_.analyticsBackButton, p_.analyticsDenyButton, p_.analyticsAllowButton})
        p_.analyticsPage->addSubview(v);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{p_.analyticsIntroLabel, p_.analyticsDetailsLabel,
                                                                          p_.privacyButton})
        p_.analyticsBody->addSubview(v);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             p_.loginLabel, p_.loginSwitch, p_.approvalLabel, p_.approvalButton, p_.firstDivider, p_.shortcutLabel,
             p_.recorder, p_.clearShortcutButton, p_.errorLabel})
        p_.contentView->addSubview(v);
    // The counterpart of the onboarding branches above: the same gesture and grid controls become
    // rows below the shortcut.
    if (!onboarding_) {
        for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                 p_.secondDivider, p_.gestureLabel, p_.gestureSwitch, p_.gesturePermissionLabel, p_.thirdDivider,
                 p_.initialLayoutLabel, p_.standardLayoutButton, p_.emptyLayoutButton})
            p_.contentView->addSubview(v);
    }
}

// Keeps the block in step with changes made elsewhere. The tokens are stored because the
// destructor needs them to disconnect, so this must run only once per view.
void DashboardSettingsBlockView::observe() {
    std::weak_ptr<DashboardSettingsBlockView> weak = sharedAs<DashboardSettingsBlockView>();
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (std::string_view name : {DashboardStore::loginItemHistoryDidChange, DashboardStore::initialLoginItemRegistrationDidFinish})
        notificationTokens_.push_back(center.addObserver(std::string(name), [weak] {
            if (auto self = weak.lock()) self->refresh();
        }));
    // Coming back to the launcher (after adding the user to the input group, say) reads the
    // login item and the touchpad again.
    activeToken_ = ui::Application::shared().didBecomeActive().connect([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Has to come before refresh(), which would otherwise work from the answer given before
        // the user left.
        if (self->environment_.touchpadAccessDenied) self->touchpadAccessDenied_ = self->environment_.touchpadAccessDenied();
        self->refresh();
    });
}

// Finds the step's place among the counted pages, starting from 1. With three pages in steps_, the
// second gives "Step 2 of 3". A step that is not in the list gives 0; that happens to the
// analytics label when there is no recipient, on a page that is not part of the sequence.
std::string DashboardSettingsBlockView::progressText(Step step) const {
    std::size_t position = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (steps_[i] == step) position = i + 1;
    return L10n::tr("Step %@ of %@", {std::to_string(position), std::to_string(steps_.size())});
}

// Returns a reference into p_, valid as long as the view lives. The last return covers a value
// outside the four steps, so a caller gets a page in any case.
const std::shared_ptr<ui::View>& DashboardSettingsBlockView::page(Step step) const {
    switch (step) {
    case Step::launchSettings: return p_.launchPage;
    case Step::gesture: return p_.gesturePage;
    case Step::analytics: return p_.analyticsPage;
    case Step::initialLayout: return p_.layoutPage;
    }
    return p_.launchPage;
}

// Applies a new scale: fonts first, then refresh(). Both use the settings as they are now, so
// calling this again also picks up changed font sizes. It relies on the store, which create()
// guarantees.
void DashboardSettingsBlockView::update(double layoutScale) {
    // NaN, infinity, zero and negative values fall back to 1. The result is kept in layoutScale_,
    // which layout() multiplies into the header, so a bad value would spoil frames as well as
    // fonts.
    const double s = std::isfinite(layoutScale) && layoutScale > 0 ? layoutScale : 1;
    layoutScale_ = s;
    const DashboardSettings& settings = inputs_.store->document().settings;
    titleFontSize_ = s * settings.compactApplicationTitleFontSize;
    const auto title = graphics::Font::system(s * settings.compactBlockTitleFontSize, graphics::FontWeight::semibold());
    const auto body = graphics::Font::system(titleFontSize_, graphics::FontWeight::medium());
    const auto permissionTitle = graphics::Font::system(titleFontSize_ * 1.08, graphics::FontWeight::semibold());
    // The other sizes follow from the body size. A setting of 14 at a scale of 1.5 gives 21 for
    // body text, 22.68 for the permission title and 16.5 here.
    const auto small = graphics::Font::system(titleFontSize_ * 11 / 14);
    for (const auto& t : {p_.titleLabel, p_.gestureTitleLabel, p_.layoutTitleLabel, p_.analyticsTitleLabel}) t->setFont(title);
    for (const auto& t : {p_.gestureLabel, p_.gesturePermissionDetailLabel, p_.shortcutLabel, p_.loginLabel,
                          p_.initialLayoutLabel, p_.approvalLabel, p_.errorLabel, p_.layoutIntroLabel,
                          p_.analyticsIntroLabel, p_.analyticsDetailsLabel})
        t->setFont(body);
    // The buttons must have the same font as the gesture label: the layout takes its line height
    // for their height and measures the analytics titles in its font.
    for (const auto& c : std::initializer_list<std::shared_ptr<ui::Control>>{
             p_.recorder, p_.clearShortcutButton, p_.approvalButton, p_.closeButton, p_.doneButton, p_.gestureBackButton,
             p_.gestureNextButton, p_.analyticsBackButton, p_.analyticsDenyButton, p_.analyticsAllowButton,
             p_.layoutBackButton, p_.layoutNextButton})
        c->setFont(body);
    p_.gesturePermissionTitleLabel->setFont(permissionTitle);
    for (const auto& t : {p_.gesturePermissionLabel, p_.footerLabel, p_.gestureFooterLabel, p_.layoutFooterLabel,
                          p_.analyticsFooterLabel, p_.launchProgressLabel, p_.gestureProgressLabel, p_.layoutProgressLabel,
                          p_.analyticsProgressLabel})
        t->setFont(small);
    p_.privacyButton->setFont(small);
    refresh();
}

// Swaps the live subviews for one picture of the block. The layout is brought up to date first, so
// the picture matches the current size, and the picture is taken before the subviews are made
// transparent, or it would come out empty. A second call before finishPagePresentation() does
// nothing.
void DashboardSettingsBlockView::prepareForPagePresentation() {
    if (presentationLayer_) return;
    setNeedsLayout();
    layoutSubtreeIfNeeded();
    graphics::Image picture = cacheDisplay(bounds());
    // With no picture the subviews stay visible, and as presentationLayer_ is still null,
    // finishPagePresentation() has nothing to undo.
    if (!picture) return;
    auto pictureLayer = layers::Layer::create();
    pictureLayer->setName("settingsPagePresentation");
    pictureLayer->setFrame(bounds());
    pictureLayer->setContents(picture);
    // Outside a window there is no screen to ask, so 2 is assumed.
    pictureLayer->setContentsScale(window() ? backingScaleFactor() : 2);
    pictureLayer->setZPosition(100000);
    layer()->addSublayer(pictureLayer);
    presentationLayer_ = pictureLayer;
    // Transparency is used because the hidden flag already tells which page is current; changing
    // that flag would lose the information.
    for (const auto& sub : subviews()) sub->setAlphaValue(0);
}

// Brings the subviews back, lays them out at the present size and only then takes the picture
// away, so there is no moment with neither. Each subview's alpha becomes 1, whatever it was
// before. Clearing the pointer at the end lets the next presentation start.
void DashboardSettingsBlockView::finishPagePresentation() {
    if (!presentationLayer_) return;
    for (const auto& sub : subviews()) sub->setAlphaValue(1);
    setNeedsLayout();
    layoutSubtreeIfNeeded();
    setNeedsDisplay();
    presentationLayer_->removeFromSuperlayer();
    presentationLayer_.reset();
}

// The block can be dragged by its header, down to 7 points below the title, and by strips 12
// points wide at the left and right. With a title frame ending at 32 that is y below 39, while the
// page body starts at 42; with a width of 400 the strips are x below 12 and above 388. The title's
// frame is set by layout(), so the answer holds only after a layout pass.
bool DashboardSettingsBlockView::isDragRegion(graphics::Point point) const {
    const Rect b = bounds();
    return point.y < p_.titleLabel->frame().maxY() + 7 || point.x < b.minX() + 12 || point.x > b.maxX() - 12;
}

}  // namespace vintrel
