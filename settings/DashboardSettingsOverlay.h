#pragma once
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/DashboardSettingsOverlayInputs.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/PropertyList.h"
#include "platform/system/LoginItemService.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "settings/DashboardSettingsDraft.h"
#include "settings/DashboardSettingsTab.h"
#include "shell/AnalyticsConsentAccess.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSystemWindowDrag.h"

namespace vintrel {

class DashboardHotKey;
class DashboardOpeningSettings;
class DashboardAnalyticsSettings;
class DashboardSettingsTabBar;
class DashboardSystemNumberField;
class DashboardSystemToggleRow;
class GlassSlider;
class GridSizePreview;
class SettingsSlider;

// What the settings window reads beyond the panel's inputs: the login item its opening rows
// show, the hot key its recorder holds back, the analytics answer, and the build's dictionary
// (version, update feed, website, feedback address, analytics recipient).
struct DashboardSettingsOverlayEnvironment {
    std::shared_ptr<system::LoginItemService> loginItem;  // the autostart entry when null
    DashboardHotKey* hotKey = nullptr;                    // the launcher's own when null
    AnalyticsConsentAccess analyticsConsent;
    foundation::PropertyList info = foundation::PropertyList::dictionary({});

    // The program's own: its dictionary, and the panel services' consent and hot key.
    static DashboardSettingsOverlayEnvironment standard();
};

// The settings window: a movable 640-point card with a tab bar (its drag handle), a 560-point
// content area showing one tab, and a footer with the status message and "Close". It edits a
// working copy (DashboardSettingsDraft) and hands every valid changed value to `onChange` in the
// same edit; it never writes the document. Main thread only.
class DashboardSettingsOverlay : public DashboardSettingsOverlayView {
public:
    using Environment = DashboardSettingsOverlayEnvironment;
    static constexpr double windowWidth = 640;
    static constexpr double contentHeight = 560;
    static constexpr const char* backupName = "Vintrel-backup";

    static std::shared_ptr<DashboardSettingsOverlay> create(const DashboardSettingsOverlayInputs& inputs,
                                                            Environment environment = Environment::standard());
    // The factory the panel's services hold.
    static DashboardSettingsOverlayFactory factory(std::function<Environment()> environment = &Environment::standard);
    ~DashboardSettingsOverlay() override;

    // A pass of the panel: new settings replace the working copy unless it proposes them
    // already; a new revision reaches only the opening rows; messages and flags show at once.
    void update(const DashboardSettingsOverlayInputs& inputs) override;
    // Steps aside while a shortcut recorder records: every key, Escape above all, is the
    // recorder's then, and Close (which carries Escape) must not take it first.
    bool performKeyEquivalent(const ui::Event& event) override;

    // ---- State
    const DashboardSettingsDraft& draft() const { return draft_; }
    // What a control does: writes the working copy and hands a valid change over.
    void edit(const DashboardSettings& working);
    // "Restore default appearance": hands the reset over unvalidated, slow animations off.
    void resetAppearance();
    DashboardSettingsTab selectedTab() const { return selectedTab_; }
    // The tab bar's selection: ignored during a drag of the window and for a tab not offered.
    void selectTab(DashboardSettingsTab tab);
    std::optional<std::string> statusMessage() const;
    const std::optional<std::string>& transferError() const { return transferError_; }
    const std::optional<std::string>& transferMessage() const { return transferMessage_; }
    const std::optional<std::string>& reorganizationMessage() const { return reorganizationMessage_; }
    const ui::Binding<DashboardSystemWindowDrag>& windowDrag() const { return windowDrag_; }

    // ---- The General tab's actions
    void resetDashboard();
    void reorganizeDashboard();
    void exportDashboard();
    void importDashboard();

    // "Version %@ (%@)" with the short version ("1.0" without one) and the build number, or
    // "Version %@" without a build number.
    static std::string versionDescription(const foundation::PropertyList& info);

    // ---- Views (tests and screenshots read them)
    const std::shared_ptr<DashboardSettingsTabBar>& tabBar() const { return tabBar_; }
    const std::shared_ptr<ui::View>& contentArea() const { return contentArea_; }
    const std::shared_ptr<ui::View>& tabView() const { return tabView_; }
    const std::shared_ptr<ui::View>& footerMessageRow() const { return messageRow_; }
    const std::shared_ptr<ui::Label>& footerMessageLabel() const { return messageLabel_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return close_; }
    struct GeneralViews {
        std::shared_ptr<DashboardOpeningSettings> opening;
        std::shared_ptr<ui::View> automaticAdding;
        std::shared_ptr<ui::Button> reset, compact, exportButton, importButton;
        std::shared_ptr<ui::View> reorganizationLine, transferLine;
        std::shared_ptr<ui::Label> reorganizationLabel, transferLabel;
        std::shared_ptr<DashboardAnalyticsSettings> analytics;  // null without a recipient
        std::shared_ptr<ui::ScrollView> scroll;
    };
    const GeneralViews& general() const { return general_; }
    struct AboutViews {
        std::shared_ptr<ui::Label> version;
        std::shared_ptr<ui::Button> checkForUpdates, feedback, privacy;  // null when absent
        std::shared_ptr<ui::View> divider;                               // null without a link
    };
    const AboutViews& about() const { return about_; }
    struct InterfaceViews {
        std::shared_ptr<ui::View> languagePicker;
        std::shared_ptr<DashboardSystemNumberField> columns, rows;
        std::shared_ptr<GridSizePreview> preview;
        std::shared_ptr<DashboardSystemToggleRow> titles, compactTitles;
        std::shared_ptr<ui::View> backgroundStyle, glassDivider;
        std::shared_ptr<GlassSlider> cloudiness, darkness;
        std::shared_ptr<ui::ScrollView> scroll;
    };
    const InterfaceViews& interface() const { return interface_; }
    struct AppearanceViews {
        std::vector<std::shared_ptr<ui::View>> rows;  // one per row of appearanceRows(), in order
        std::shared_ptr<SettingsSlider> toolbarHeight;
        std::shared_ptr<DashboardSystemToggleRow> slowBlockAnimations;
        std::shared_ptr<ui::Button> reset;
        std::shared_ptr<ui::ScrollView> scroll;
    };
    const AppearanceViews& appearance() const { return appearance_; }

    // The label of a language choice: the globe and "System Language" for "system", else the
    // code's flag and the name stored under the code itself.
    static std::string languageTitle(const std::string& code);
    // "Slow block animations": kept in the user defaults, outside the working copy.
    static bool slowsBlockAnimations();
    static void setSlowsBlockAnimations(bool on);

protected:
    explicit DashboardSettingsOverlay(const graphics::Rect& frame) : DashboardSettingsOverlayView(frame) {}
    friend class ui::View;

private:
    void build();
    void showSelectedTab(bool animated);
    std::shared_ptr<ui::View> makeTab(DashboardSettingsTab tab);
    std::shared_ptr<ui::View> makeGeneralTab();
    std::shared_ptr<ui::View> makeAboutTab();
    std::shared_ptr<ui::View> makeInterfaceTab();
    std::shared_ptr<ui::View> languagePicker();
    std::shared_ptr<ui::View> backgroundSettingsSection();
    std::shared_ptr<ui::View> makeAppearanceTab();
    void refreshInterface();
    void refreshAppearance();
    std::shared_ptr<ui::View> makeFooter();
    void refresh();
    void refreshGeneral();
    void handOver();
    void reportTransferError(std::exception_ptr error);
    void openLink(const std::string& url) const;

    DashboardSettingsOverlayInputs inputs_;
    Environment environment_;
    DashboardSettingsDraft draft_;
    std::shared_ptr<foundation::Observable<DashboardSettings>> working_;
    ui::Binding<DashboardSettings> workingBinding_ = ui::Binding<DashboardSettings>::constant({});
    DashboardSettingsTab selectedTab_ = DashboardSettingsTab::general;
    ui::Binding<DashboardSystemWindowDrag> windowDrag_ = ui::Binding<DashboardSystemWindowDrag>::state({});
    std::optional<foundation::Data> exportFile_;
    bool isExporting_ = false;
    bool isImporting_ = false;
    std::optional<std::string> transferError_, transferMessage_, reorganizationMessage_;
    ui::BindingObservation dragObservation_;
    std::unique_ptr<LanguageChangeObserver> language_;

    std::shared_ptr<DashboardSettingsTabBar> tabBar_;
    std::shared_ptr<ui::View> contentArea_, tabView_, messageRow_;
    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<ui::Button> close_;
    GeneralViews general_;
    AboutViews about_;
    InterfaceViews interface_;
    AppearanceViews appearance_;
};

}  // namespace vintrel
