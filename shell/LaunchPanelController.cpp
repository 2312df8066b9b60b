/*
 * Builds the launcher's controller and turns touch frames, system gestures, workspace notices and
 * view callbacks into showing, hiding, launching and editing. Creation has two steps: the
 * constructor fills in missing collaborators, then construct() builds the windows and views and
 * installs handlers that hold the controller weakly. The model's progress, 0 hidden and 1 shown,
 * ties the paths together: a moving pinch sets it directly, while a released pinch and the other
 * paths start a spring through animate(). Work that must follow a hide travels as animate()'s
 * completion, so a newer gesture or notice can drop it before it runs.
 */
#include "shell/LaunchPanelController.h"

#include <unistd.h>

#include <algorithm>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/layers/FrameTicker.h"
#include "platform/system/Pointer.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/PressGestureRecognizer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/View.h"
#include "shell/ApplicationPagerInterface.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardChromePanel.h"
#include "shell/DashboardHotKey.h"
#include "shell/DashboardOnboardingStep.h"
#include "shell/DashboardViewportView.h"
#include "shell/GestureEventTap.h"
#include "shell/LaunchPanel.h"
#include "shell/MultitouchMonitor.h"
#include "shell/PanelModel.h"
#include "shell/SystemSpaceSwipeMonitor.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

namespace {
// Both chrome windows are created at this one level, so the level alone does not order them
// against each other.
constexpr int chromeLevel = 102;
}

// ---- Collaborators --------------------------------------------------------------------------

LaunchPanelController::Collaborators LaunchPanelController::Collaborators::system(std::shared_ptr<PanelModel> model) {
    // Members not set here, such as the view factory and the background runner, stay empty for the
    // constructor to fill. It gives logEvent no fallback, so that one must be tested before a
    // call.
    Collaborators c;
    c.model = model ? std::move(model) : PanelModel::create();
    c.panel = LaunchPanel::create();
    c.spaceSwipeMonitor = &SystemSpaceSwipeMonitor::shared();
    c.hotKey = &DashboardHotKey::shared();
    c.workspace = LauncherWorkspace::system();
    c.pointer = system::Pointer::system();
    // Both sources get the same frame handler, but nothing is started here: a source that never
    // runs simply delivers no frames.
    c.touchSources = {
        [](std::function<void(const TouchFrame&)> handler) { MultitouchMonitor::shared().setOnFrame(std::move(handler)); },
        [](std::function<void(const TouchFrame&)> handler) { GestureEventTap::shared().setOnFrame(std::move(handler)); },
    };
    return c;
}

// ---- Construction ---------------------------------------------------------------------------

PinchRecognizer LaunchPanelController::freshRecognizer() {
    // Serves both as the member's initial value and as the reset when the gesture is turned off,
    // so the tuning lives in one place and a reset also discards any half-recognised pinch.
    PinchRecognizer r;
    r.minimumFingers = 4;
    r.minimumSwipeFingers = 3;
    r.fullPinchRatio = 0.55;
    r.engageThreshold = 0.02;
    r.swipeTravel = 0.018;
    r.preflightSwipeTravel = 0.012;
    r.aspectRatio = 1.6;
    return r;
}

// weak_from_this() yields nothing until a shared_ptr owns the object, so the handlers cannot be
// installed from the constructor. The constructor is private, which rules out make_shared.
std::shared_ptr<LaunchPanelController> LaunchPanelController::create(Collaborators collaborators) {
    std::shared_ptr<LaunchPanelController> controller(new LaunchPanelController(std::move(collaborators)));
    controller->construct();
    return controller;
}

// The model, panel and swipe monitor have no fallback and must be given; the monitor is
// dereferenced before the body runs. collaborators_ is declared first in the class, so it is
// already filled when the other members read it. The workspace and pointer may stay null, which is
// why their uses are guarded.
LaunchPanelController::LaunchPanelController(Collaborators collaborators)
    : collaborators_(std::move(collaborators)),
      model_(collaborators_.model),
      panel_(collaborators_.panel),
      spaceSwipeMonitor_(*collaborators_.spaceSwipeMonitor) {
    // Whatever a caller left empty falls back to something harmless or to the system's own.
    auto& c = collaborators_;
    if (!c.hotKey) c.hotKey = &DashboardHotKey::shared();
    if (!c.rootViewFactory) c.rootViewFactory = makePlaceholderPanelView;
    if (!c.runInBackground) c.runInBackground = [](std::function<void()> task) { foundation::GlobalQueue::async(std::move(task)); };
    if (!c.mouseLocation) c.mouseLocation = [] { return ui::Event::mouseLocation(); };
    if (!c.currentIconAppearance) c.currentIconAppearance = [] { return SystemIconAppearance::currentSignature(); };
    if (!c.activeSpaceIsFullscreen) c.activeSpaceIsFullscreen = systemActiveSpaceIsFullscreen;
    if (!c.wallpaperSignature) c.wallpaperSignature = [](const ui::Screen& screen) { return Wallpaper::signature(screen); };
    if (!c.makeCatalogWatcher)
        c.makeCatalogWatcher = [](ApplicationCatalogWatcher::OnChange onChange) {
            return ApplicationCatalogWatcher::create(std::nullopt, std::move(onChange));
        };
}

LaunchPanelController::~LaunchPanelController() {
    // The program never lets the controller go; tests do, and must not leave its monitor,
    // timers or frame requests behind.
    if (keyMonitor_) ui::EventMonitor::removeMonitor(keyMonitor_);
    if (preparationTimer_) preparationTimer_->invalidate();
    if (dismissalTimer_) dismissalTimer_->invalidate();
    if (displayLink_) layers::FrameTicker::shared().remove(displayLink_);
}

void LaunchPanelController::construct() {
    // Handlers capture this instead of a shared pointer: the controller owns most of what stores
    // them, and a strong capture would form a cycle that keeps it alive.
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    auto& store = model_->dashboardStore();

    // 1. The chrome windows.
    dockCurtain_ = DashboardChromePanel::create(chromeLevel, false);
    menuBarCover_ = DashboardChromePanel::create(chromeLevel, true);

    // 3. The icon style the tiles were rendered in.
    lastSystemIconAppearance_ = collaborators_.currentIconAppearance();

    // 4. The Dock revealed for an application drag.
    panel_->onApplicationDragDockVisibilityChanged = [weak](bool visible) {
        if (auto self = weak.lock()) self->dockVisibilityChanged(visible);
    };

    // 5. The system's own gestures.
    spaceSwipeMonitor_.setOnSwipeBegan([weak] {
        if (auto self = weak.lock()) self->systemSwipeBegan();
    });
    spaceSwipeMonitor_.setOnDesktopGestureBegan([weak] {
        if (auto self = weak.lock()) self->desktopGestureBegan();
    });

    // 6. The application folders.
    catalogWatcher_ = collaborators_.makeCatalogWatcher([weak](std::vector<ApplicationCatalogDescriptor> descriptors) {
        auto self = weak.lock();
        if (!self) return;
        // Kept apart from the scan: a newer scan replaces a waiting one, and the tiles whose
        // icons changed are still owed.
        for (const auto& descriptor : descriptors)
            if (descriptor.iconChanged) self->staleIconTiles_.insert(descriptor.url.standardized());
        // Only the newest scan is kept, as each one replaces the waiting list whole, while the
        // stale icon set above keeps growing across scans.
        self->pendingCatalogDescriptors_ = std::move(descriptors);
        self->flushPendingCatalog();
    });

    // 7. Settings, which registers the hot key the first time.
    store.setSettingsDidChange([weak](const DashboardSettings& settings) {
        if (auto self = weak.lock()) self->settingsDidChange(settings);
    });
    // Called by hand so the stored settings apply at start-up. The chrome windows must exist by
    // now, because they are used without a test; the viewport does not exist yet and is tested
    // for.
    settingsDidChange(store.document().settings);

    // 8. Workspace notices.
    if (collaborators_.workspace) {
        collaborators_.workspace->setOnApplicationActivated([weak](const LauncherWorkspace::ActivatedApplication& app) {
            if (auto self = weak.lock()) self->applicationDidActivate(app);
        });
        collaborators_.workspace->setOnActiveSpaceChanged([weak] {
            if (auto self = weak.lock()) self->activeSpaceDidChange();
        });
    }

    // 9. The view tree, in a plain container that imposes no size on the window.
    callbacks_ = makeCallbacks();
    // The callbacks are stored before the factory runs because the root view is built with them. A
    // factory may return null, and the container then stays empty.
    rootView_ = collaborators_.rootViewFactory(model_, callbacks_);
    hostingView_ = ui::View::create();
    if (rootView_) {
        rootView_->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
        hostingView_->addSubview(rootView_);
    }

    // 10. The viewport around it.
    viewport_ = DashboardViewportView::create(hostingView_);
    // The picture is checked again for the screen the window is on, or the pointer's screen when
    // the window has none.
    viewport_->onEffectiveAppearanceChanged = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto screen = self->windowScreenOrPointerScreen()) self->refreshWallpaperIfNeeded(*screen);
    };

    // 11. The editing press, on the container rather than the viewport.
    auto press = ui::PressGestureRecognizer::create();
    press->setMinimumPressDuration(editingPressDuration);
    press->setAllowableMovement(editingPressMovement);
    // The release of the press that turned edit mode on is that press's end, not a click: it
    // must not launch the tile under it, nor (on empty space) leave edit mode again.
    press->setConsumesRelease(true);
    press->setShouldBegin([weak](ui::GestureRecognizer&) {
        auto self = weak.lock();
        return self && self->editingPressShouldBegin();
    });
    press->setAction([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->beginEditing(recognizer);
    });
    // The gesture sits on the container, so it covers the whole root view and works the same
    // whichever view the factory made.
    hostingView_->addGestureRecognizer(press);
    editingPress_ = press;

    // 12.
    panel_->setContentView(viewport_);

    // 13, 14. Everything the first show would otherwise render.
    warmUpBackdrops();
    warmUpWindow();

    // 15.
    startPreparationTimer();

    // 16. Touch frames, from whichever source start-up runs.
    for (const auto& hook : collaborators_.touchSources)
        if (hook)
            hook([weak](const TouchFrame& frame) {
                if (auto self = weak.lock()) self->handle(frame);
            });

    // 17. Keys. The handler keeps the window and the model alive, as the design has it.
    keyMonitor_ = ui::EventMonitor::addLocalMonitor(
        ui::eventMask(ui::EventType::keyDown),
        [weak, panel = panel_, model = model_](const ui::Event& event) -> std::optional<ui::Event> {
            auto self = weak.lock();
            // Returning the event passes it on; an empty result would swallow the key press.
            if (!self) return event;
            return self->handleKeyDown(event);
        });
}

// Runs on every settings change, not just those that concern it, so each step must be harmless to
// repeat.
void LaunchPanelController::settingsDidChange(const DashboardSettings& settings) {
    spaceSwipeMonitor_.configure(settings.opensWithTrackpadGesture, false);
    // Once the gesture is off, handle() ignores further frames, so a pinch in progress would never
    // see its end. Its recogniser state, touch ownership and pinned pointer are therefore cleared
    // here.
    if (!settings.opensWithTrackpadGesture) {
        recognizer_ = freshRecognizer();
        spaceSwipeMonitor_.resetGestureOwnership();
        if (collaborators_.pointer) cursorPin_.release(*collaborators_.pointer);
        updatePagePagingSuppression();
    }
    if (viewport_) viewport_->backgroundView()->setAppearance(settings);
    dockCurtain_->backgroundView()->setAppearance(settings);
    menuBarCover_->backgroundView()->setAppearance(settings);

    // Registration is skipped unless the shortcut itself changed, so altering another setting
    // leaves the hot key alone. The stored value starts unset, which lets the first real shortcut
    // through.
    if (settings.shortcut == activeShortcut_) return;
    activeShortcut_ = settings.shortcut;
    // The shortcut was stored before this attempt, so a failed one is not retried by later
    // unrelated changes and the failure flag stays up until a different shortcut is tried.
    const bool registered = collaborators_.hotKey->configure(activeShortcut_);
    model_->shortcutRegistrationFailed.set(!registered);
}

void LaunchPanelController::enableLoginAtFirstLaunchIfNeeded() {
    auto& store = model_->dashboardStore();
    if (!store.shouldEnableLoginAtFirstLaunch()) return;
    // Cleared before the attempt, so a registration that throws still uses up the one automatic
    // try.
    store.setShouldEnableLoginAtFirstLaunch(false);
    try {
        store.setLaunchAtLogin(true);
    } catch (...) {
        store.setInitialLoginItemError(localizedErrorDescription(std::current_exception()));
    }
    // Posted after success and failure alike, since an observer waits for the attempt to finish;
    // the early return above posts nothing.
    foundation::NotificationCenter::defaultCenter().post(DashboardStore::initialLoginItemRegistrationDidFinish);
}

void LaunchPanelController::startSystemGestureMonitoring() {
    // start() marks the monitor started and, with the gesture on, installs its tap without
    // asking and watches for the permission.
    spaceSwipeMonitor_.start();
    // Covers set-up that already stands on the gesture step when monitoring starts. The
    // onGestureStepShown callback does nothing before the monitor has started, so it handles only
    // the opposite order.
    if (model_->dashboardStore().isInitialSetup() &&
        DashboardOnboardingFlow::currentStep() == DashboardOnboardingStep::gesture && spaceSwipeMonitor_.hasStarted() &&
        spaceSwipeMonitor_.isEnabled())
        spaceSwipeMonitor_.installTap(true);
}

// Pagers are looked up afresh on each call, so a rebuilt view tree leaves no stale pointers.
// Without a content view the list is empty and callers' loops do nothing.
std::vector<std::shared_ptr<ApplicationPagerInterface>> LaunchPanelController::applicationPagers() const {
    const auto& content = panel_->contentView();
    if (!content) return {};
    return LaunchPanel::applicationPagers(content);
}

bool LaunchPanelController::isWindowVisible() const { return panel_->isVisible(); }

// Can still be empty when no screen is found under the pointer either, so callers must test the
// result.
std::optional<ui::Screen> LaunchPanelController::windowScreenOrPointerScreen() const {
    if (auto screen = panel_->screen()) return screen;
    return screenUnderPointer();
}

// ---- View-tree callbacks and hooks ----------------------------------------------------------

PanelViewCallbacks LaunchPanelController::makeCallbacks() {
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    PanelViewCallbacks c;
    c.onLaunch = [weak](const foundation::FileUrl& url) {
        if (auto self = weak.lock()) self->launch(url);
    };
    // The system's launcher is opened from the hide's completion, so it does not appear beneath
    // this window. A show that starts meanwhile cancels it.
    c.onSearch = [weak] {
        if (auto self = weak.lock())
            self->animate(0, 0, [weak] {
                if (auto self = weak.lock()) self->openSystemLauncher();
            });
    };
    c.onDismiss = [weak] {
        if (auto self = weak.lock()) self->hideNow();
    };
    c.onRevealInFinder = [weak](const foundation::FileUrl& url) {
        auto self = weak.lock();
        if (!self) return;
        // With nothing to show it in, hiding would leave the user with nothing at all: the
        // launcher stays up and sounds the alert.
        if (self->collaborators_.workspace && !self->collaborators_.workspace->canRevealInFileManager()) {
            foundation::log("Show in Files: no file manager and no handler for folders");
            self->collaborators_.workspace->beep();
            return;
        }
        // The URL is captured by value because the hide outlives this call and the caller's
        // reference may not.
        self->animate(0, 0, [weak, url] {
            if (auto self = weak.lock()) self->revealInFileManager(url);
        });
    };
    c.onApplicationDeleted = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The waiting list may have been scanned before the deletion and would bring the
        // application back if flushed, so it is dropped and a new scan requested. Owed icon
        // updates in staleIconTiles_ are kept.
        self->pendingCatalogDescriptors_.reset();
        if (self->catalogWatcher_) self->catalogWatcher_->requestRefresh();
    };
    // Ignored during a dismissal, so leaving edit mode as part of the hide does not start a chrome
    // transition of its own.
    c.onEditingChanged = [weak](bool editing) {
        if (auto self = weak.lock(); self && !self->isDismissing_) self->updateSystemChromeLayers(editing, nullptr);
    };
    c.onChromeDimmingChanged = [weak](double opacity) {
        if (auto self = weak.lock()) self->updateChromeDimming(opacity, true);
    };
    c.onGestureStepShown = [weak] {
        auto self = weak.lock();
        if (self && self->spaceSwipeMonitor_.hasStarted() && self->spaceSwipeMonitor_.isEnabled())
            self->spaceSwipeMonitor_.installTap(true);
    };
    c.openURL = [weak](const std::string& url) {
        auto self = weak.lock();
        return self && self->openLink(url);
    };
    return c;
}

// Returns true as soon as the hide has been started; the link is opened later, so the result says
// nothing about whether that worked.
bool LaunchPanelController::openLink(const std::string& url) {
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    animate(0, 0, [weak, url] {
        if (auto self = weak.lock(); self && self->collaborators_.workspace) self->collaborators_.workspace->openURL(url);
    });
    return true;
}

void LaunchPanelController::revealInFileManager(const foundation::FileUrl& url) {
    if (collaborators_.workspace) collaborators_.workspace->revealInFileManager(url);
}

void LaunchPanelController::openSystemLauncher() {
    auto& workspace = collaborators_.workspace;
    if (!workspace) return;
    // Tried in order, and the first one installed wins. The result of opening it is ignored; the
    // alert sounds only when neither is found.
    for (const char* identifier : {"com.apple.apps.launcher", "com.apple.launchpad.launcher"}) {
        if (auto url = workspace->applicationURL(identifier)) {
            workspace->openApplication(*url, [](std::optional<std::string>) {});
            return;
        }
    }
    workspace->beep();
}

// Also reverses a hide under way: the spring stops where it is, the hide's pending action is
// forgotten, and the show continues from the current progress. During initial setup the launcher
// is shown without the settings request.
void LaunchPanelController::openSettings() {
    stopSpring();
    dropActionAfterDismiss();
    animate(1, 0);
    if (!model_->dashboardStore().isInitialSetup()) model_->shouldOpenSettings.set(true);
}

// Only a Dock that goes away outside edit mode needs a follow-up: drags are handed back to the
// pagers from the layer update's completion, not before. During a dismissal the chrome is left to
// the hide.
void LaunchPanelController::dockVisibilityChanged(bool visible) {
    if (isDismissing_) return;
    const bool editing = model_->dashboardStore().interactionMode() == DashboardInteractionMode::editing;
    if (visible || editing) {
        updateSystemChromeLayers(editing, nullptr);
        return;
    }
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    updateSystemChromeLayers(false, [weak] {
        if (auto self = weak.lock()) self->returnDragsToLocalOverlay();
    });
}

void LaunchPanelController::returnDragsToLocalOverlay() {
    // Runs as a completion, so things may have changed since it was queued: the launcher may be
    // hidden or the Dock revealed again, and then drags must stay where they are.
    if (!isWindowVisible() || panel_->isApplicationDragDockVisible() || !panel_->contentView()) return;
    // A pager is left alone while it edits, when it does not use the window-level overlay, or
    // while a native landing scene is still playing in it.
    for (const auto& pager : applicationPagers()) {
        if (pager->isEditing() || !pager->usesWindowLevelDragOverlay() || pager->hasNativeApplicationLandingScene())
            continue;
        // The pager lives in this window, whose Dock is hidden (checked above).
        std::optional<ApplicationPagerInterface::DragTarget> target = pager->blockDragTarget();
        // The pager's own block drag comes first; an external drag is consulted only when there is
        // none and it uses live artwork. With no target at all, the comparison below is false and
        // nothing moves.
        if (!target && pager->externalApplicationUsesLiveArtwork()) target = pager->externalApplicationDragTarget();
        if (target == ApplicationPagerInterface::DragTarget::application) pager->useLocalDragOverlay();
    }
}

// ---- Launching and workspace notices --------------------------------------------------------

void LaunchPanelController::launch(const foundation::FileUrl& url) {
    // The hide started at the end of this method makes isHiding() true, so a second click on a
    // fading tile does not launch again.
    if (!isWindowVisible() || isHiding()) return;
    if (collaborators_.workspace) {
        std::weak_ptr<LaunchPanelController> weak = weak_from_this();
        collaborators_.workspace->openApplication(url, [weak, url](std::optional<std::string> error) {
            // Any thread: only hop to the main thread from here.
            if (error) return;
            // The store is touched only on the main thread, and only after the open reported no
            // error, so failed launches do not count as use. The controller is looked up again
            // there, as it may be gone by then.
            foundation::MainQueue::post([weak, url] {
                if (auto self = weak.lock()) self->model_->dashboardStore().recordApplicationUse(url, std::nullopt);
            });
        });
    }
    // Hides at once without waiting for the open's result, which may arrive much later.
    hideNow();
}

void LaunchPanelController::applicationDidActivate(const LauncherWorkspace::ActivatedApplication& application) {
    // No window manager can raise the window it makes active above the launcher's, so another
    // program's window would take the keyboard unseen beneath it: the launcher makes way, as
    // it does for a change of desktop.
    if (application.processIdentifier != ::getpid()) dismissForSystemSwipe();
    // Recording is stricter than dismissing: an activated background program still makes the
    // launcher hide above, but only a regular application with a bundle URL counts as used.
    if (!application.isRegular || application.processIdentifier == ::getpid() || !application.bundleURL) return;
    model_->dashboardStore().recordApplicationUse(*application.bundleURL, application.bundleIdentifier);
}

void LaunchPanelController::activeSpaceDidChange() {
    // A pinch begun on the previous desktop must not go on driving progress here, so the
    // recogniser, touch ownership and pinned pointer are let go before the hide.
    recognizer_.cancel();
    spaceSwipeMonitor_.setPinchOwnsTouches(false);
    if (collaborators_.pointer) cursorPin_.release(*collaborators_.pointer);
    updatePagePagingSuppression();
    // Progress is tested as well as visibility, because a pinch can have raised it before the
    // window is up. The flag makes the next pinch call present() even if the window still counts
    // as visible.
    if (isWindowVisible() || model_->progress.value() > 0) {
        needsPresentationOnCurrentSpace_ = true;
        dismissForSystemSwipe();
    }
}

void LaunchPanelController::dismissForSystemSwipe() {
    if (!isWindowVisible() && model_->progress.value() <= 0) return;
    // Dropped even when a hide is already running, so a link or settings-like action queued behind
    // it does not fire after the user has moved elsewhere. The running hide itself is left to
    // finish instead of being restarted.
    dropActionAfterDismiss();
    if (isHiding()) return;
    hideNow();
}

// The old action is dropped before the new completion is handed over; the other way round would
// lose the new one.
void LaunchPanelController::hideNow(std::function<void()> completion) {
    stopSpring();
    dropActionAfterDismiss();
    animate(0, 0, std::move(completion));
}

// ---- Pinch, system gestures and the editing press --------------------------------------------

void LaunchPanelController::handle(const TouchFrame& frame) {
    if (!model_->dashboardStore().document().settings.opensWithTrackpadGesture) return;
    spaceSwipeMonitor_.updateContacts(frame.touches);
    // The recogniser sees the progress as it stood before this frame. Ownership is read only after
    // it has consumed the frame, so the swipe monitor and pointer pin follow the newest decision.
    const auto events = recognizer_.consume(frame, model_->progress.value());
    const bool owns = recognizer_.ownsTouches();
    spaceSwipeMonitor_.setPinchOwnsTouches(owns);
    if (collaborators_.pointer) cursorPin_.update(frame, owns, *collaborators_.pointer);
    updatePagePagingSuppression();
    for (const auto& event : events) {
        if (event.isBegan()) {
            spaceSwipeMonitor_.setOwnsPinchContactSequence(true);
            stopSpring();
            dropActionAfterDismiss();
            // The pinch takes over from wherever a running animation was stopped, and its amounts
            // count from here: begun at 0.6 during a hide, an amount of -0.2 gives 0.4 instead of
            // a jump.
            progressAtGestureStart_ = model_->progress.value();
        } else if (event.isChanged()) {
            // Clamped because the hand can travel past either end: a start of 1 with an amount of
            // 0.3 stays at 1.
            const double p = std::clamp(progressAtGestureStart_ + event.amount(), 0.0, 1.0);
            updateDashboardProgress(p);
            // The window is brought up by the first positive progress, so a pinch that never opens
            // anything shows no window.
            if (p > 0 && (!isWindowVisible() || needsPresentationOnCurrentSpace_)) present();
        } else if (event.isEnded()) {
            stopSpring();
            dropActionAfterDismiss();
            // The release is judged by where the motion is heading, 0.15 of its velocity ahead.
            // From 0 with an amount of 0.4, a velocity of 1 gives 0.55 and shows, while a still
            // hand gives 0.4 and hides; exactly 0.5 hides.
            const double projected = progressAtGestureStart_ + event.amount() + 0.15 * event.velocity();
            animate(projected > 0.5 ? 1 : 0, event.velocity());
        }
        // swipeBegan: the recogniser has already let the hand go.
    }
}

void LaunchPanelController::systemSwipeBegan() {
    // With the gesture off, the recogniser was reset and receives no frames, so there is nothing
    // to reject.
    if (model_->dashboardStore().document().settings.opensWithTrackpadGesture) recognizer_.reject();
    if (collaborators_.pointer) cursorPin_.release(*collaborators_.pointer);
    updatePagePagingSuppression();
    dismissForSystemSwipe();
}

// Gives up the pinch but leaves the launcher up, unlike systemSwipeBegan(). If the desktop really
// changes, activeSpaceDidChange() hides it.
void LaunchPanelController::desktopGestureBegan() {
    recognizer_.reject();
    if (collaborators_.pointer) cursorPin_.release(*collaborators_.pointer);
    updatePagePagingSuppression();
}

void LaunchPanelController::updatePagePagingSuppression() {
    // Paging is allowed only when the launcher rests fully shown and no pinch is being tracked.
    // The hiding test is needed because progress is still 1 when a hide has just begun.
    const bool allowed = recognizer_.isIdle() && model_->progress.value() >= 1 && !isHiding();
    for (const auto& pager : applicationPagers()) pager->setPagePagingSuppressed(!allowed);
}

bool LaunchPanelController::editingPressShouldBegin() const {
    return isWindowVisible() && !isHiding() && model_->acceptsEditingPress();
}

void LaunchPanelController::beginEditing(ui::GestureRecognizer& recognizer) {
    // The action may be called for other states of the same press, and only its beginning may turn
    // edit mode on.
    if (recognizer.state() != ui::GestureRecognizer::State::began) return;
    auto& store = model_->dashboardStore();
    // The conditions are tested again in case they changed after the press was allowed to begin.
    // Initial setup and an edit mode already on are refused only here.
    if (!isWindowVisible() || isHiding() || !model_->acceptsEditingPress() || store.isInitialSetup() ||
        store.interactionMode() == DashboardInteractionMode::editing)
        return;
    store.setInteractionMode(DashboardInteractionMode::editing);
}

}  // namespace vintrel
