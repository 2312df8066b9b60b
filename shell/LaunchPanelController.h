#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalog/AppItem.h"
#include "catalog/ApplicationCatalogDescriptor.h"
#include "catalog/ApplicationCatalogWatcher.h"
#include "catalog/SystemIconAppearance.h"
#include "document/DashboardSettings.h"
#include "document/DashboardShortcut.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Geometry.h"
#include "platform/system/CalendarValues.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "shell/CursorPin.h"
#include "shell/LauncherWorkspace.h"
#include "shell/PanelRootView.h"
#include "shell/PinchRecognizer.h"
#include "shell/Spring.h"
#include "shell/TouchFrame.h"
#include "shell/Wallpaper.h"

namespace vintrel {

namespace ui {
class Timer;
class View;
class GestureRecognizer;
}  // namespace ui
namespace system {
class Pointer;
}
class ApplicationPagerInterface;
class DashboardChromePanel;
class DashboardHotKey;
class DashboardViewportView;
class LaunchPanel;
class PanelModel;
class SystemSpaceSwipeMonitor;

// The launcher's presentation controller: one per process, kept for its whole life. It owns
// the launcher window and its two chrome windows, the hosted view tree, the pinch recogniser,
// the show/hide spring and the application-folder watcher, and it is where workspace notices,
// touch frames, key presses, the hot key and the menu turn into showing, hiding, launching
// and edit-mode changes. Every closure it installs holds it weakly. Main thread only.
class LaunchPanelController : public std::enable_shared_from_this<LaunchPanelController> {
public:
    // Runs a task away from the main thread.
    using BackgroundRunner = std::function<void(std::function<void()>)>;
    // Hands the controller's frame handler to one touch source.
    using TouchSourceHook = std::function<void(std::function<void(const TouchFrame&)>)>;
    using CatalogWatcherFactory =
        std::function<std::shared_ptr<ApplicationCatalogWatcher>(ApplicationCatalogWatcher::OnChange onChange)>;

    // Everything the controller works with. `system()` fills each member with the desktop's
    // own; tests replace what they need.
    struct Collaborators {
        std::shared_ptr<PanelModel> model;
        std::shared_ptr<LaunchPanel> panel;
        SystemSpaceSwipeMonitor* spaceSwipeMonitor = nullptr;
        DashboardHotKey* hotKey = nullptr;
        std::shared_ptr<LauncherWorkspace> workspace;
        std::shared_ptr<system::Pointer> pointer;
        std::vector<TouchSourceHook> touchSources;
        PanelRootViewFactory rootViewFactory;
        // Usage events such as "panel_opened"; the program routes them to its analytics.
        std::function<void(std::string_view eventName)> logEvent;
        CatalogWatcherFactory makeCatalogWatcher;
        BackgroundRunner runInBackground;
        // The pointer in global bottom-up points.
        std::function<graphics::Point()> mouseLocation;
        // Whether the active desktop on the screen is taken by a full-screen window.
        std::function<bool(const ui::Screen&)> activeSpaceIsFullscreen;
        // Must be safe on any thread.
        std::function<std::optional<SystemIconAppearance::Signature>()> currentIconAppearance;
        // The screen's desktop picture (main thread).
        std::function<std::optional<Wallpaper::Signature>(const ui::Screen&)> wallpaperSignature;

        // The desktop's own collaborators around `model` (a fresh model scanning the
        // installed applications when null).
        static Collaborators system(std::shared_ptr<PanelModel> model = nullptr);
    };

    // The screen the launcher was last laid out for; an equal geometry (and an unmoved
    // window) makes a new preparation a no-op.
    struct PresentationGeometry {
        std::optional<std::uint32_t> screenNumber;
        graphics::Rect frame;
        graphics::Rect visibleFrame;
        double scale = 1;
        double safeAreaTop = 0;
        double safeAreaBottom = 0;

        explicit PresentationGeometry(const ui::Screen& screen);
        friend bool operator==(const PresentationGeometry&, const PresentationGeometry&) = default;
    };

    static constexpr double springResponse = 0.3;
    static constexpr double editingPressDuration = 0.55;
    static constexpr double editingPressMovement = 4;
    static constexpr double dismissalFallbackInterval = 1.0 / 60;
    static constexpr double dismissalFallbackGap = 1.0 / 30;
    // Below this progress a hide shows nothing more: everything its motion fades is laid at
    // an opacity the painter truncates to none, and the window's blur is rounded to none.
    static constexpr double hiddenProgress = 1.0 / 256;
    static constexpr double preparationInterval = 1;
    static constexpr double preparationTickOffset = 0.03;
    static constexpr double catalogFlushDelay = 0.08;
    // How long a show's picture waits for the live tiles its show started drawing.
    static constexpr std::chrono::milliseconds liveTileWaitForTheShow{10};
    static constexpr double recentInstallWindow = 20;
    static constexpr double iconStyleConfirmation = 0.5;
    static constexpr double chromeFadeDuration = 0.32;

    // Builds the windows and the view tree, wires every hook, registers the document's
    // shortcut, warms the launcher up off screen and starts the one-second tick.
    static std::shared_ptr<LaunchPanelController> create(Collaborators collaborators);
    ~LaunchPanelController();
    LaunchPanelController(const LaunchPanelController&) = delete;
    LaunchPanelController& operator=(const LaunchPanelController&) = delete;

    // ---- What start-up and the menu call
    PanelModel& model() const { return *model_; }
    const std::shared_ptr<PanelModel>& sharedModel() const { return model_; }
    // Shows when hidden or hiding, hides when shown or showing.
    void toggle();
    // Shows the launcher and asks its view tree to open the settings (not during setup).
    void openSettings();
    void enableLoginAtFirstLaunchIfNeeded();
    void startSystemGestureMonitoring();

    // ---- Showing and hiding
    // Starts the spring toward `target` (0 hidden, 1 shown) from the current progress.
    // `completion` is kept only for a hide and runs once it has completed; a show or another
    // hide drops it without running it.
    void animate(double target, double velocity, std::function<void()> completion = {});
    // Stops the running spring where it is; the progress stays.
    void stopSpring();
    // Forgets what was to run after the hide, without running it.
    void dropActionAfterDismiss() { actionAfterDismiss_ = nullptr; }
    // Ends a hide at once: windows ordered out, progress 0, the after-hide action run.
    void completeDismissal();
    // The launcher window is on screen (also while it animates).
    bool isWindowVisible() const;
    // The display link's step (tests call it after moving the clock).
    void step();

    // ---- Input
    // One frame from the active touch source.
    void handle(const TouchFrame& frame);
    // The key monitor: the event to pass on, or nothing when it was consumed.
    std::optional<ui::Event> handleKeyDown(const ui::Event& event);
    // The preparation timer's tick.
    void tick();

    // ---- State, for the program and for tests
    LaunchPanel& panel() const { return *panel_; }
    DashboardChromePanel& dockCurtain() const { return *dockCurtain_; }
    DashboardChromePanel& menuBarCover() const { return *menuBarCover_; }
    const std::shared_ptr<DashboardViewportView>& viewport() const { return viewport_; }
    // The container the root view lives in; the editing press is attached to it.
    const std::shared_ptr<ui::View>& hostingView() const { return hostingView_; }
    const std::shared_ptr<ui::View>& rootView() const { return rootView_; }
    const std::shared_ptr<ui::GestureRecognizer>& editingPress() const { return editingPress_; }
    const std::optional<Spring>& spring() const { return spring_; }
    bool isDismissing() const { return isDismissing_; }
    bool hasActionAfterDismiss() const { return actionAfterDismiss_ != nullptr; }
    bool needsPresentationOnCurrentSpace() const { return needsPresentationOnCurrentSpace_; }
    bool hasDismissalTimer() const { return dismissalTimer_ != nullptr; }
    bool hasDisplayLink() const { return displayLink_ != 0; }
    const PinchRecognizer& recognizer() const { return recognizer_; }
    const CursorPin& cursorPin() const { return cursorPin_; }
    const std::optional<PresentationGeometry>& preparedGeometry() const { return preparedGeometry_; }
    const std::optional<DashboardShortcut>& activeShortcut() const { return activeShortcut_; }
    double chromeDimmingOpacity() const { return chromeDimmingOpacity_; }
    bool layerTransitionTargetIsEditing() const { return layerTransitionTargetIsEditing_; }
    bool layerTransitionSettledIsEditing() const { return layerTransitionSettledIsEditing_; }
    bool isLayerTransitionInFlight() const { return isLayerTransitionInFlight_; }
    int layerTransitionGeneration() const { return layerTransitionGeneration_; }
    const std::shared_ptr<ApplicationCatalogWatcher>& catalogWatcher() const { return catalogWatcher_; }
    bool hasPendingCatalog() const { return pendingCatalogDescriptors_.has_value(); }
    const std::unordered_map<foundation::FileUrl, foundation::Date>& recentlyInstalledCatalogURLs() const {
        return recentlyInstalledCatalogURLs_;
    }
    bool defersCatalogChanges() const;
    const std::optional<Wallpaper::Signature>& appliedWallpaperSignature() const { return appliedWallpaperSignature_; }
    const std::optional<Wallpaper::Signature>& pendingWallpaperSignature() const { return pendingWallpaperSignature_; }
    const std::optional<SystemIconAppearance::Signature>& lastSystemIconAppearance() const {
        return lastSystemIconAppearance_;
    }
    const std::optional<SystemIconAppearance::Signature>& pendingSystemIconAppearance() const {
        return pendingSystemIconAppearance_;
    }
    bool hasPreparedSystemIconRefresh() const { return preparedSystemIconRefresh_.has_value(); }
    bool isSystemIconRefreshRunning() const { return systemIconRefreshTask_ != nullptr; }
    bool isDynamicIconRenderInFlight() const { return liveTileRender_ != nullptr; }
    bool hasPreparedDynamicArtwork() const { return preparedLiveTiles_ != nullptr; }
    // The callbacks the root view was built with.
    const PanelViewCallbacks& panelCallbacks() const { return callbacks_; }

    // The window rectangle (global top-down points) covers the screen rectangle as a
    // full-screen window does: edges within 3 points, the top within 50 points below.
    static bool looksFullscreen(const graphics::Rect& window, const graphics::Rect& screen);
    // The desktop's own test: the active window asks to be full screen, or a window of the
    // active application (never of this process) covers the screen as a full-screen one does.
    // There is no presentation option to ask here.
    static bool systemActiveSpaceIsFullscreen(const ui::Screen& screen);

private:
    explicit LaunchPanelController(Collaborators collaborators);
    void construct();

    // Construction and settings
    PanelViewCallbacks makeCallbacks();
    void settingsDidChange(const DashboardSettings& settings);
    std::vector<std::shared_ptr<ApplicationPagerInterface>> applicationPagers() const;
    void warmUpBackdrops();
    void warmUpWindow();
    void startPreparationTimer();

    // Showing and hiding
    void advanceSpring(double dt);
    void present();
    void updateDashboardProgress(double progress);
    // The progress as the panel and its backdrop show it, and nothing else that follows it.
    void showProgress(double progress);
    void prepareMotionPicture();
    // Once the hide's own passes have run, makes the next show's picture while hidden.
    void prepareNextShowWhileHidden();
    bool isHiding() const { return spring_ && spring_->target == 0; }
    void hideNow(std::function<void()> completion = {});

    // Launching and workspace notices
    void launch(const foundation::FileUrl& url);
    void applicationDidActivate(const LauncherWorkspace::ActivatedApplication& application);
    void activeSpaceDidChange();
    void dismissForSystemSwipe();

    // Pinch and editing press
    void systemSwipeBegan();
    void desktopGestureBegan();
    void updatePagePagingSuppression();
    bool editingPressShouldBegin() const;
    void beginEditing(ui::GestureRecognizer& recognizer);
    static PinchRecognizer freshRecognizer();

    // Callbacks and hooks
    void openSystemLauncher();
    void revealInFileManager(const foundation::FileUrl& url);
    bool openLink(const std::string& url);
    void dockVisibilityChanged(bool visible);
    void returnDragsToLocalOverlay();

    // Edit-mode chrome
    void updateSystemChromeLayers(bool isEditing, std::function<void()> completion);
    void transitionSystemChromeLayers(bool toEditing, std::function<void()> completion);
    void finishSystemChromeTransition(int generation, bool isEditing);
    void animateDockCurtainOpacity(double value, bool easeIn, int generation, bool isEditing);
    void updateChromeDimming(double opacity, bool animated);
    void onNextMainTurn(int generation, std::function<void(LaunchPanelController&)> work);
    void flushTransaction();

    // Geometry
    void preparePresentation(const ui::Screen& screen);
    std::optional<ui::Screen> screenUnderPointer() const;

    // Upkeep
    void flushPendingCatalog();
    void refreshSystemApplicationIconsIfNeeded();
    void handleSystemIconAppearance(const std::optional<SystemIconAppearance::Signature>& signature);
    void discardSystemIconRefresh();
    void refreshDynamicApplicationIconsIfNeeded();
    struct LiveTileRender;
    // What the live tiles show: the Clock the second, the Calendar the day, both in a zone and
    // a language.
    struct LiveTileMoment {
        system::LocalDateComponents second, day;
        std::string zone, locale;
        bool operator==(const LiveTileMoment&) const = default;
    };
    static LiveTileMoment liveTileMomentAt(foundation::Date moment);
    // Which live tiles are to be drawn again: each when what it shows changed.
    struct LiveTilesToDraw {
        bool calendar = false;
        bool clock = false;
    };
    std::vector<ApplicationCatalogDescriptor> liveTileApplications(LiveTilesToDraw which) const;
    void liveTileRenderArrived(const std::shared_ptr<LiveTileRender>& render);
    void applyLiveTiles(const LiveTileRender& render);
    // Live tiles as drawn, with the applications they belong to (standardized).
    struct DrawnLiveTiles {
        std::vector<AppItem> items;
        std::unordered_set<foundation::FileUrl> urls;
    };
    // Any thread: draws the tiles of `live` as they stand at `moment`.
    static DrawnLiveTiles drawLiveTiles(const std::vector<ApplicationCatalogDescriptor>& live, double scale,
                                        foundation::Date moment);
    void storeLiveTiles(const DrawnLiveTiles& tiles, const LiveTileMoment& moment);
    // Start-up, hidden: the tiles drawn for this moment, so that the first show's picture is
    // made with them (and a Calendar of the same day is not drawn again by that show).
    void warmUpLiveTiles();
    // The show's picture is made with the tiles of the render its show started, when they are
    // drawn in time for it.
    void takeLiveTilesForTheShow();
    bool contentShowsAnyOf(const std::unordered_set<foundation::FileUrl>& applications) const;
    void applyPreparedDynamicArtwork();
    bool pagersAreBusy() const;
    void refreshWallpaperIfNeeded(const ui::Screen& screen);
    void applyWallpaper(const graphics::Image& image, const std::optional<Wallpaper::Signature>& signature,
                        const ui::Screen& screen);
    std::optional<ui::Screen> windowScreenOrPointerScreen() const;
    // The screen's blurred picture: cached, else rendered here and cached.
    graphics::Image blurredWallpaper(const ui::Screen& screen) const;

    Collaborators collaborators_;

    // Stored state, in the order the design declares it.
    std::shared_ptr<PanelModel> model_;
    std::shared_ptr<LaunchPanel> panel_;
    std::shared_ptr<DashboardChromePanel> dockCurtain_;
    std::shared_ptr<DashboardChromePanel> menuBarCover_;
    std::shared_ptr<DashboardViewportView> viewport_;
    std::optional<PresentationGeometry> preparedGeometry_;
    std::shared_ptr<ui::Timer> preparationTimer_;
    std::optional<Wallpaper::Signature> appliedWallpaperSignature_;
    std::optional<Wallpaper::Signature> pendingWallpaperSignature_;
    std::uint64_t wallpaperRenderGeneration_ = 0;
    PinchRecognizer recognizer_ = freshRecognizer();
    SystemSpaceSwipeMonitor& spaceSwipeMonitor_;
    CursorPin cursorPin_;
    double progressAtGestureStart_ = 0;
    std::optional<Spring> spring_;
    std::uint64_t displayLink_ = 0;
    std::shared_ptr<ui::Timer> dismissalTimer_;
    double lastSpringStepTime_ = 0;
    std::function<void()> actionAfterDismiss_;
    bool layerTransitionTargetIsEditing_ = false;
    bool layerTransitionSettledIsEditing_ = false;
    bool isLayerTransitionInFlight_ = false;
    int layerTransitionGeneration_ = 0;
    std::function<void()> layerTransitionCompletion_;
    bool isDismissing_ = false;
    bool needsPresentationOnCurrentSpace_ = false;
    double chromeDimmingOpacity_ = 0;
    std::optional<DashboardShortcut> activeShortcut_;
    std::shared_ptr<ApplicationCatalogWatcher> catalogWatcher_;
    std::optional<std::vector<ApplicationCatalogDescriptor>> pendingCatalogDescriptors_;
    std::unordered_map<foundation::FileUrl, foundation::Date> recentlyInstalledCatalogURLs_;
    // Applications whose icons changed on disk since their tiles were made (standardised).
    std::unordered_set<foundation::FileUrl> staleIconTiles_;
    // The moment the Clock and Calendar tiles on screen were drawn for; none before the first.
    std::optional<LiveTileMoment> lastLiveTileMoment_;
    // The store's catalog revision when the show's picture was last made.
    std::optional<std::uint64_t> pictureCatalogRevision_;
    // The live-tile render under way, shared with its worker; none when no render runs.
    std::shared_ptr<LiveTileRender> liveTileRender_;
    // Live tiles rendered while the launcher moves: its motion shows one picture of the
    // content, which a new tile would make again mid-motion; applied once it comes to rest.
    std::shared_ptr<LiveTileRender> preparedLiveTiles_;
    std::optional<SystemIconAppearance::Signature> lastSystemIconAppearance_;
    std::optional<SystemIconAppearance::Signature> pendingSystemIconAppearance_;
    std::optional<foundation::Date> pendingSystemIconAppearanceSince_;
    // A running task is a flag its worker reads: set to true, the task is cancelled.
    std::shared_ptr<std::atomic<bool>> systemIconSampleTask_;
    std::shared_ptr<std::atomic<bool>> systemIconRefreshTask_;
    std::uint64_t systemIconRefreshGeneration_ = 0;
    struct PreparedIconRefresh {
        SystemIconAppearance::Signature signature;
        std::uint64_t catalogStructureRevision = 0;
        std::vector<AppItem> applications;
    };
    std::optional<PreparedIconRefresh> preparedSystemIconRefresh_;

    // Beyond the design's list: the hosting container, the root view, the callbacks it got,
    // the editing press and the key monitor's token (removed when the controller goes).
    std::shared_ptr<ui::View> hostingView_;
    std::shared_ptr<ui::View> rootView_;
    PanelViewCallbacks callbacks_;
    std::shared_ptr<ui::GestureRecognizer> editingPress_;
    std::uint64_t keyMonitor_ = 0;
};

}  // namespace vintrel
