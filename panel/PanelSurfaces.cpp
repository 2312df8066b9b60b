/*
 * Collects what the panel's dialogs and overlays show and wires their events back to PanelFlows.
 * The builders copy values out of the store and the session state when they are called, so a later
 * change to a copied value does not reach a surface that is already built. Events travel the other
 * way through onFlows, which locks the flows for one call and runs the wrapped action on them.
 * Handlers the caller passes in, such as those for revealing, launching or opening a URL, are
 * handed on unwrapped, so what they capture must live long enough by the caller's own care.
 */
#include "panel/PanelSurfaces.h"

#include "grid/GridLayoutEngine.h"
#include "panel/PanelBlockDeletion.h"
#include "panel/PanelDialogTexts.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "ui-kit/BlockSurfaceBackdrop.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel::PanelSurfaces {

namespace {
// Runs `action` on the flows while they live.
template <class Action>
auto onFlows(PanelFlows& flows, Action action) {
    // The flows must already be owned by a shared_ptr, or shared_from_this throws. Capturing the
    // reference itself would dangle as soon as a surface outlived the flows. Arguments are passed
    // on as lvalues, so an action can take them by value or by const reference, but not by rvalue
    // reference.
    return [weak = std::weak_ptr<PanelFlows>(flows.shared_from_this()), action](auto&&... arguments) {
        using Result = decltype(action(std::declval<PanelFlows&>(), arguments...));
        // The locked pointer keeps the flows alive until the action returns, even if the action
        // makes their last other owner let go. Once they are gone, a handler with a result gives a
        // value-initialised one instead: false for a bool, an empty value for an optional.
        if (auto self = weak.lock()) return action(*self, arguments...);
        if constexpr (!std::is_void_v<Result>) return Result{};
    };
}
}  // namespace

// Each return fills one half and leaves the other empty, so users of the pair can pass both on
// without looking at the style again.
Backdrops backdrops(const DashboardSettings& settings, const graphics::Image& wallpaper) {
    // The glass style never touches the wallpaper, so no frosted picture is made for it; blur and
    // darkness come straight from the settings.
    if (settings.backgroundStyle == DashboardBackgroundStyle::glass)
        return {graphics::Image(), BlockLiveBackdropConfiguration{settings.blockGlassBlur, settings.blockGlassDarkness}};
    return {BlockSurfaceBackdrop::frostedImage(wallpaper), std::nullopt};
}

// Needs both the block's snapshot and its placement. If the store lacks either one, the result is
// null, so the caller must be ready to show no sheet.
std::shared_ptr<BlockSettingsOverlay> blockSettingsSheet(PanelFlows& flows, const BlockID& block) {
    auto snapshot = flows.store().blockSnapshot(block);
    auto placement = flows.store().blockPlacement(block);
    if (!snapshot || !placement) return nullptr;
    BlockSettingsOverlayInputs inputs;
    inputs.block = std::move(*snapshot);
    inputs.currentSpan = placement->span;
    inputs.gridSize = flows.store().renderSnapshot().gridSize;
    // The error text is the one held at this moment; a message set after a failed apply needs a
    // new sheet or an update from elsewhere to be seen.
    inputs.errorMessage = flows.state().blockSettingsError;
    // The block id is captured by value because `block` is a reference that may be gone by the
    // time the sheet asks. The sheet gets the flows' verdict on a span back as the return value.
    inputs.validateResize = onFlows(flows, [block](PanelFlows& self, GridSpan span) {
        return self.validateBlockResize(block, span);
    });
    inputs.onCancel = onFlows(flows, [block](PanelFlows& self) { self.dismissBlockSettings(block, nullptr); });
    inputs.onApply = onFlows(flows, [block](PanelFlows& self, const BlockSettingsUpdate& update) {
        self.applyBlockSettings(block, update);
    });
    inputs.onDelete = onFlows(flows, [block](PanelFlows& self) { self.deleteBlock(block); });
    return BlockSettingsOverlay::create(std::move(inputs));
}

std::shared_ptr<DashboardRenameOverlay> renameDialog(PanelFlows& flows, const DashboardRenameTarget& target) {
    return DashboardRenameOverlay::create(
        L10n::tr(target.isApplication() ? "Rename Application" : "Rename Block"), target.name(),
        onFlows(flows, [](PanelFlows& self) { self.dismissRename(); }),
        onFlows(flows, [target](PanelFlows& self, const std::string& name) { self.saveContextRename(target, name); }));
}

// Null when the store cannot resolve the application. The item is looked up once and moved into
// the dialog, which therefore does not depend on the store entry staying there.
std::shared_ptr<ApplicationDeletionOverlay> applicationDeletionDialog(
    PanelFlows& flows, const ApplicationID& application, std::function<void(const foundation::FileUrl&)> onReveal,
    ApplicationDeletionServices services) {
    auto item = flows.store().application(application);
    if (!item) return nullptr;
    // One closure serves both closing callbacks below. What tells the outcomes apart is the flag
    // the dialog passes, which the flows receive together with the application id.
    auto closed = onFlows(flows, [application](PanelFlows& self, bool bundleWasTrashed) {
        self.dismissApplicationDeletion(application, bundleWasTrashed);
    });
    // The order follows the fields of Callbacks: two ways of closing, then reveal. Only the first
    // two are guarded by the weak pointer; `onReveal` runs whether or not the flows still exist.
    ApplicationDeletionOverlay::Callbacks callbacks{closed, closed, std::move(onReveal)};
    return ApplicationDeletionOverlay::create(std::move(*item), std::move(callbacks), std::move(services));
}

// The block is used only for the title and message. Neither button passes its id on, so which
// block is deleted is decided by what the flows hold, and the dialog has to be built for that same
// block.
std::shared_ptr<DashboardSystemConfirmation> blockDeletionConfirmation(PanelFlows& flows, const BlockID& block) {
    auto snapshot = flows.store().blockSnapshot(block);
    if (!snapshot) return nullptr;
    return DashboardSystemConfirmation::create(PanelBlockDeletion::confirmationTitle(*snapshot),
                                               PanelBlockDeletion::confirmationMessage(*snapshot),
                                               L10n::tr("Delete Block"),
                                               onFlows(flows, [](PanelFlows& self) { self.cancelBlockDeletion(); }),
                                               onFlows(flows, [](PanelFlows& self) { self.confirmBlockDeletion(); }));
}

// As with block deletion, `confirmation` only supplies the text, and both buttons call the flows
// without it. The flows' own pending confirmation must therefore match the one passed here.
std::shared_ptr<DashboardSystemConfirmation> importConfirmation(PanelFlows& flows,
                                                                const DashboardSettingsConfirmation& confirmation) {
    return DashboardSystemConfirmation::create(
        L10n::tr("Replace the current dashboard?"), settingsConfirmationMessage(confirmation), L10n::tr("Restore from file"),
        onFlows(flows, [](PanelFlows& self) { self.cancelSettingsConfirmation(); }),
        onFlows(flows, [](PanelFlows& self) { self.confirmSettingsConfirmation(); }));
}

std::shared_ptr<DashboardSystemNotice> importResultNotice(PanelFlows& flows) {
    return DashboardSystemNotice::create(L10n::tr("Vintrel restored"), L10n::tr("The layout from the file has been restored."),
                                         onFlows(flows, [](PanelFlows& self) { self.dismissImportResult(); }));
}

// Takes the context by value so that its block and callbacks can be moved out, while the editing
// handlers are copied because the caller goes on sharing them.
ExpandedBlockOverlayInputs expandedBlockOverlayInputs(PanelFlows& flows, ExpandedBlockContext context,
                                                      const EditingHandlers& editing) {
    const PanelSessionState& state = flows.state();
    // Copied before the next lines move `context.block` away; reading the id after the move could
    // give an empty one. The callbacks below capture this copy.
    const BlockID block = context.block.id();
    ExpandedBlockOverlayInputs inputs;
    inputs.block = std::move(context.block);
    inputs.mainGrid = context.mainGrid;
    inputs.isEditing = context.isEditing;
    inputs.isPresented = state.isExpandedBlockPresented;
    inputs.glassButtonIconSize = context.glassButtonIconSize;
    // The source of the expansion wins when it is set; until then the prepared one stands in, so
    // the overlay can be given a source before the expansion has its own.
    inputs.source = state.expandedBlockSource ? state.expandedBlockSource : state.preparedBlockSource;
    inputs.suppressesDimming = context.suppressesDimming;
    inputs.frostedWallpaper = context.backdrops.frostedWallpaper;
    inputs.liveBackdrop = context.backdrops.liveBackdrop;
    inputs.slowsAnimations = PanelFlows::slowsBlockAnimations();
    inputs.showsWindowShadow = true;
    inputs.onLaunch = std::move(context.onLaunch);
    inputs.onPageCoverChanged = std::move(context.onPageCoverChanged);
    inputs.onMoveApplication = editing.onMoveApplication;
    inputs.onOpenSettings = onFlows(flows, [block](PanelFlows& self) { self.openExpandedBlockSettings(block); });
    inputs.onRename = onFlows(flows, [block](PanelFlows& self, const std::string& title) {
        return self.renameExpandedBlock(block, title);
    });
    inputs.onRenameStateChanged = onFlows(flows, [](PanelFlows& self, bool renaming) { self.setExpandedBlockRenaming(renaming); });
    // Dismissal goes through the variant that can ignore a click arriving right after opening. The
    // final cleanup is a separate step, reported through onCollapseCompleted.
    inputs.onDismiss = onFlows(flows, [](PanelFlows& self) { self.dismissExpandedBlockUnlessJustOpened(); });
    inputs.onEmptyClick = editing.finishEditing;
    inputs.onCompactVisibilityChanged = onFlows(flows, [](PanelFlows& self, bool visible) { self.setCompactBlockVisible(visible); });
    inputs.onCollapseCompleted = onFlows(flows, [block](PanelFlows& self) { self.finishDismissingExpandedBlock(block); });
    inputs.onRemove = editing.onRemove;
    // A removal, a hide or a deletion asked for elsewhere reaches the overlay as a request value
    // from the state. The overlay answers through the matching onRequested callback, and the flows
    // make the change there, with the result returned to the overlay.
    inputs.requestedRemoval = state.expandedBlockRemovalRequest;
    inputs.onRequestedRemove = onFlows(flows, [block](PanelFlows& self) { return self.removeExpandedBlock(block); });
    inputs.requestedApplicationHide = state.expandedApplicationHideRequest;
    inputs.applicationToHide = state.expandedApplicationToHide;
    inputs.onRequestedApplicationHide = onFlows(flows, [block](PanelFlows& self, const PlacementID& placement) {
        return self.commitExpandedApplicationHide(block, placement);
    });
    inputs.requestedApplicationDeletion = state.expandedApplicationDeletionRequest;
    inputs.applicationToDelete = state.expandedApplicationToDelete;
    // Takes only the application id, unlike the removal and hide callbacks, which are bound to the
    // expanded block.
    inputs.onRequestedApplicationDeletion = onFlows(flows, [](PanelFlows& self, const ApplicationID& application) {
        return self.finishApplicationDeletion(application);
    });
    inputs.onContextAction = onFlows(flows, [](PanelFlows& self, const DashboardContextAction& action) {
        self.handleContextAction(action);
    });
    return inputs;
}

// The grid size, backdrops and sizes are supplied by the caller; only the error text is read from
// the session state.
BlockCreationOverlayInputs blockCreationInputs(PanelFlows& flows, GridSize gridSize, const Backdrops& backdrops,
                                               double glassButtonIconSize, double applicationTitleFontSize) {
    BlockCreationOverlayInputs inputs;
    inputs.gridSize = gridSize;
    inputs.frostedWallpaper = backdrops.frostedWallpaper;
    inputs.liveBackdrop = backdrops.liveBackdrop;
    inputs.errorMessage = flows.state().blockCreationError;
    inputs.glassButtonIconSize = glassButtonIconSize;
    inputs.applicationTitleFontSize = applicationTitleFontSize;
    inputs.onCancel = onFlows(flows, [](PanelFlows& self) { self.dismissBlockCreation(nullptr); });
    // Choosing a template without dragging creates the block at once, with no value for the third
    // argument of createBlock.
    inputs.onSelect = onFlows(flows, [](PanelFlows& self, const BlockPaletteTemplate& blockTemplate,
                                        BlockCreationContentChoice choice, graphics::Point point) {
        self.createBlock(blockTemplate, choice, std::nullopt, point);
    });
    inputs.onDragChanged = onFlows(flows, [](PanelFlows& self, const BlockPaletteTemplate& blockTemplate,
                                             BlockCreationContentChoice choice, graphics::Point point) {
        self.updatePaletteDrag(blockTemplate, choice, point);
    });
    // The end of a drag hands on just the point. The template and the choice reach the flows
    // through updatePaletteDrag, so change reports have to come before the end.
    inputs.onDragEnded = onFlows(flows, [](PanelFlows& self, const BlockPaletteTemplate&, BlockCreationContentChoice,
                                           graphics::Point point) { self.finishPaletteDrag(point); });
    return inputs;
}

DashboardSettingsOverlayInputs settingsOverlayInputs(PanelFlows& flows, std::function<bool(const std::string&)> openURL) {
    DashboardStore& store = flows.store();
    const PanelSessionState& state = flows.state();
    DashboardSettingsOverlayInputs inputs;
    inputs.currentSettings = store.document().settings;
    inputs.historyRestorationRevision = store.historyRestorationRevision();
    // This switch goes straight to the store, while the other settings pass through saveSettings.
    // The store is fetched anew from the locked flows, so the local `store` reference is not
    // captured.
    inputs.onLaunchAtLoginChange = onFlows(flows, [](PanelFlows& self, bool enabled) { self.store().setLaunchAtLogin(enabled); });
    inputs.showsDebugAppearance = state.showsDebugAppearance;
    inputs.shortcutRegistrationFailed = flows.model().shortcutRegistrationFailed.value();
    inputs.minimumGridSize = store.minimumGlobalGridSize();
    inputs.errorMessage = state.settingsError;
    inputs.onChange = onFlows(flows, [](PanelFlows& self, const DashboardSettings& settings) { self.saveSettings(settings); });
    inputs.onClose = onFlows(flows, [](PanelFlows& self) { self.dismissSettings(nullptr); });
    inputs.onReset = onFlows(flows, [](PanelFlows& self) { self.resetStandardLayout(); });
    inputs.onRestartOnboarding = onFlows(flows, [](PanelFlows& self) { self.restartOnboarding(); });
    inputs.onReorganize = onFlows(flows, [](PanelFlows& self) { return self.reorganizeDashboard(); });
    inputs.onExport = onFlows(flows, [](PanelFlows& self) { return self.exportBackup(); });
    // Importing does not replace anything yet: the document is wrapped in a confirmation, and the
    // flows act on it when the user confirms.
    inputs.onImport = onFlows(flows, [](PanelFlows& self, const DashboardDocument& document) {
        self.presentSettingsConfirmation(DashboardSettingsConfirmation::importDocument(document));
    });
    inputs.openURL = std::move(openURL);
    return inputs;
}

DashboardSettingsBlockInputs settingsBlockInputs(PanelFlows& flows, const BlockID& block, std::function<void()> onClose,
                                                 std::function<void()> onGestureStepShown,
                                                 std::function<bool(const std::string&)> openURL) {
    DashboardSettingsBlockInputs inputs;
    inputs.store = flows.model().sharedDashboardStore();
    // Saves through saveLaunchSettings, not the saveSettings of the settings overlay, and returns
    // its result to the block.
    inputs.onChange = onFlows(flows, [](PanelFlows& self, const DashboardSettings& settings) {
        return self.saveLaunchSettings(settings);
    });
    // Finishing the walk-through removes the block with its animation.
    inputs.onDone = onFlows(flows, [block](PanelFlows& self) { self.animateBlockDeletion(block, false); });
    inputs.onClose = std::move(onClose);
    inputs.onGestureStepShown = std::move(onGestureStepShown);
    inputs.openURL = std::move(openURL);
    return inputs;
}

}  // namespace vintrel::PanelSurfaces
