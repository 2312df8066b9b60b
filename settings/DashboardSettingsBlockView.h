#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pager/DashboardSettingsBlockContent.h"
#include "panel/DashboardSettingsOverlayInputs.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Signal.h"
#include "platform/system/LoginItemService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Separator.h"
#include "platform/ui/Switch.h"
#include "settings/DashboardGestureIllustrationView.h"
#include "settings/DashboardSettingsBlockButtons.h"
#include "shell/AnalyticsConsentAccess.h"
#include "shell/DashboardBuildValues.h"
#include "shell/DashboardOnboardingStep.h"
#include "shell/DashboardShortcutRecorder.h"

namespace vintrel {

class DashboardHotKey;

// What the settings block reads beyond its inputs; `system()` gives the launcher's own.
struct DashboardSettingsBlockEnvironment {
    // The login item whose status decides whether the approval control shows.
    std::shared_ptr<system::LoginItemService> loginItem;
    // True when the gesture needs a permission the user can grant (no readable touchpad, and an
    // input node refused to open). Asked at construction, when the gesture page shows and when
    // the launcher becomes active; never during layout.
    std::function<bool()> touchpadAccessDenied;
    AnalyticsConsentAccess analyticsConsent;
    // Without a recipient the walk has no analytics page and never writes a consent.
    std::optional<DashboardBuildValues::AnalyticsRecipient> analyticsRecipient;
    // The privacy policy's address; the link is hidden while this answers none.
    std::function<std::optional<std::string>()> privacyPolicyURL;
    // The recorder's hot key (tests); null for the system's.
    DashboardHotKey* hotKey = nullptr;

    static DashboardSettingsBlockEnvironment system();
};

// The live content of the "Launch Settings" block. While the store reports an initial setup
// it walks the user through the onboarding pages (start at login and the shortcut, the gesture,
// the analytics question when the build names a recipient, the starting grid), one page at a
// time with a slide and a cross-fade, storing the step before every change; at any other time
// it shows the launch settings page alone, whose scrolling body also holds the gesture switch
// and the starting-grid choice. The mode is fixed at construction. Texts are set once, in the
// language of the moment: the panel makes a new view for another language. Always dark;
// flipped. Main thread only.
class DashboardSettingsBlockView : public DashboardSettingsBlockContent {
public:
    // Null without a store in `inputs`.
    static std::shared_ptr<DashboardSettingsBlockView> create(const DashboardSettingsBlockInputs& inputs,
                                                              DashboardSettingsBlockEnvironment environment =
                                                                  DashboardSettingsBlockEnvironment::system());
    ~DashboardSettingsBlockView() override;

    // Page changes: duration, and the slide's reach.
    static constexpr double transitionDuration = 0.48;
    static constexpr double reducedMotionTransitionDuration = 0.18;
    static constexpr double switchAnimationDuration = 0.2;

    // ---- DashboardSettingsBlockContent
    void update(double layoutScale) override;
    void prepareForPagePresentation() override;
    void finishPagePresentation() override;
    std::shared_ptr<layers::Layer> pagePresentationLayer() const override { return presentationLayer_; }
    // The title strip and the 12-point side margins act as the block's handle.
    bool isDragRegion(graphics::Point point) const override;

    bool isFlipped() const override { return true; }
    void layout() override;

    // ---- State, for the owner and tests
    bool isOnboarding() const { return onboarding_; }
    DashboardOnboardingStep currentStep() const { return currentStep_; }
    bool isTransitioning() const { return transitioning_; }
    double layoutScale() const { return layoutScale_; }
    // The steps this build walks, in order (the analytics step only with a recipient).
    const std::vector<DashboardOnboardingStep>& steps() const { return steps_; }
    // "Step n of m" for a step of the walk.
    std::string progressText(DashboardOnboardingStep step) const;
    const std::shared_ptr<ui::View>& page(DashboardOnboardingStep step) const;

    // ---- Actions (what the controls send)
    void finish();
    void goBack();
    void close();
    void denyAnalytics();
    void allowAnalytics();
    // Reads the store, the login item, the consent and the touchpad access again.
    void refresh();

    // ---- Parts, for tests and the benchmark
    struct Parts {
        std::shared_ptr<ui::View> launchPage, gesturePage, layoutPage, analyticsPage;
        std::shared_ptr<ui::Label> titleLabel, launchProgressLabel, gestureTitleLabel, gestureProgressLabel;
        std::shared_ptr<ui::View> gestureBody;
        std::shared_ptr<DashboardGestureIllustrationView> gestureIllustration;
        std::shared_ptr<ui::Label> gestureLabel;
        std::shared_ptr<ui::Switch> gestureSwitch;
        std::shared_ptr<ui::View> gesturePermissionGroup;
        std::shared_ptr<ui::Label> gesturePermissionTitleLabel, gesturePermissionDetailLabel, gestureFooterLabel;
        std::shared_ptr<ui::Button> gestureBackButton, gestureNextButton;
        std::shared_ptr<ui::Label> gesturePermissionLabel, shortcutLabel;
        std::shared_ptr<DashboardShortcutRecorder::RecorderButton> recorder;
        std::shared_ptr<ui::Button> clearShortcutButton;
        std::shared_ptr<ui::Label> loginLabel;
        std::shared_ptr<ui::Switch> loginSwitch;
        std::shared_ptr<ui::Label> initialLayoutLabel;
        std::shared_ptr<DashboardLayoutOptionButton> standardLayoutButton, emptyLayoutButton;
        std::shared_ptr<ui::Label> approvalLabel;
        std::shared_ptr<ui::Button> approvalButton;
        std::shared_ptr<ui::Label> errorLabel, footerLabel;
        std::shared_ptr<ui::Button> closeButton, doneButton;
        std::shared_ptr<ui::ScrollView> scrollView;
        std::shared_ptr<ui::View> contentView;
        std::shared_ptr<ui::Label> layoutTitleLabel, layoutProgressLabel;
        std::shared_ptr<ui::View> layoutBody;
        std::shared_ptr<ui::Label> layoutIntroLabel, layoutFooterLabel;
        std::shared_ptr<ui::Button> layoutBackButton, layoutNextButton;
        std::shared_ptr<ui::Label> analyticsTitleLabel, analyticsProgressLabel;
        std::shared_ptr<ui::View> analyticsBody;
        std::shared_ptr<ui::Label> analyticsIntroLabel, analyticsDetailsLabel;
        std::shared_ptr<ui::Button> analyticsDenyButton, analyticsAllowButton, privacyButton;
        std::shared_ptr<ui::Label> analyticsFooterLabel;
        std::shared_ptr<ui::Button> analyticsBackButton;
        std::shared_ptr<ui::Separator> firstDivider, secondDivider, thirdDivider;
    };
    const Parts& parts() const { return p_; }

protected:
    DashboardSettingsBlockView(const DashboardSettingsBlockInputs& inputs, DashboardSettingsBlockEnvironment environment);
    friend class ui::View;
    void viewDidCreate() override;

private:
    // Construction.
    void makeControls();
    void styleTexts();
    void configureControls();
    void assembleTree();
    void observe();

    // Behaviour.
    void applySettingsChange(const std::function<void(DashboardSettings&)>& change);
    void changeGesture();
    void clearShortcut();
    void shortcutRecorded(const std::optional<DashboardShortcut>& shortcut);
    void changeLoginItem();
    void openLoginItemSettings();
    void chooseLayout(DashboardInitialLayout layout);
    void chooseAnalytics(AnalyticsConsentAccess::Consent consent);
    void openPrivacyPolicy();
    void synchronize(ui::Switch& control, bool state);
    void updateLayoutButton(DashboardLayoutOptionButton& button, bool selected);
    void updateAnalyticsChoice();
    void updatePermissionGroup();
    void transition(DashboardOnboardingStep target);
    void setIllustrationActive(bool active);
    std::optional<DashboardOnboardingStep> nextStep() const;
    std::optional<DashboardOnboardingStep> previousStep() const;

    // Layout.
    void layoutLaunchRows(double bh);
    void layoutAnalyticsBody(double bh, double bt);
    void layoutGestureBody();
    void layoutInitialLayoutBody();
    double bodyLineHeight() const;

    DashboardSettingsBlockInputs inputs_;
    DashboardSettingsBlockEnvironment environment_;
    bool onboarding_ = false;
    std::vector<DashboardOnboardingStep> steps_;
    DashboardOnboardingStep currentStep_ = DashboardOnboardingStep::launchSettings;
    bool transitioning_ = false;
    std::optional<AnalyticsConsentAccess::Consent> selectedAnalyticsConsent_;
    std::optional<std::string> settingsError_;
    std::optional<std::string> loginError_;
    bool touchpadAccessDenied_ = false;
    double layoutScale_ = 1;
    double titleFontSize_ = 12;
    std::shared_ptr<layers::Layer> presentationLayer_;
    Parts p_;
    std::vector<foundation::NotificationCenter::Token> notificationTokens_;
    foundation::Signal<>::Token activeToken_ = 0;
};

}  // namespace vintrel
