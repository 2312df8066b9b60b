#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "blocks/BlockCreationOverlay.h"
#include "blocks/BlockSettingsOverlay.h"
#include "blocks/BlockSurface.h"
#include "grid/GridGeometry.h"
#include "panel/DashboardRenameOverlay.h"
#include "panel/DashboardSettingsOverlayInputs.h"
#include "panel/ExpandedBlockOverlayInputs.h"
#include "panel/PanelFlows.h"
#include "ui-kit/DashboardSystemDialogs.h"
#include "uninstall/ApplicationDeletionOverlay.h"

namespace vintrel {

// What the panel's surfaces are made of and wired to: the contents of the seven dialog slots,
// the inputs of the expanded block, the picker and the settings overlay. Callbacks reach the
// flows weakly, so a surface that outlives the panel does nothing. Main thread only.
namespace PanelSurfaces {

// The panel's own editing handlers that the expanded block shares with the grids.
struct EditingHandlers {
    std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
    std::function<bool(const DashboardRemovalTarget&)> onRemove;
    std::function<void()> finishEditing;
};

// Exactly one of the two is set for a background style: the frosted desktop picture behind
// block surfaces for the wallpaper style, the live blur for the glass style.
struct Backdrops {
    graphics::Image frostedWallpaper;
    std::optional<BlockLiveBackdropConfiguration> liveBackdrop;
};
Backdrops backdrops(const DashboardSettings& settings, const graphics::Image& wallpaper);

// ---- The dialog slots; each null while its content cannot be built.

// The sheet of a block the store still has on a page.
std::shared_ptr<BlockSettingsOverlay> blockSettingsSheet(PanelFlows& flows, const BlockID& block);
std::shared_ptr<DashboardRenameOverlay> renameDialog(PanelFlows& flows, const DashboardRenameTarget& target);
// The uninstall sheet of an application the store resolves.
std::shared_ptr<ApplicationDeletionOverlay> applicationDeletionDialog(
    PanelFlows& flows, const ApplicationID& application, std::function<void(const foundation::FileUrl&)> onReveal,
    ApplicationDeletionServices services = ApplicationDeletionServices::standard());
std::shared_ptr<DashboardSystemConfirmation> blockDeletionConfirmation(PanelFlows& flows, const BlockID& block);
std::shared_ptr<DashboardSystemConfirmation> importConfirmation(PanelFlows& flows,
                                                                const DashboardSettingsConfirmation& confirmation);
std::shared_ptr<DashboardSystemNotice> importResultNotice(PanelFlows& flows);

// ---- Inputs of the canvas's overlays and of the settings overlay, made anew on every pass.

struct ExpandedBlockContext {
    DashboardBlockSnapshot block;
    GridGeometry mainGrid;
    bool isEditing = false;
    bool suppressesDimming = false;
    double glassButtonIconSize = 0;
    Backdrops backdrops;
    std::function<void(const foundation::FileUrl&)> onLaunch;
    std::function<void(bool coversPage)> onPageCoverChanged;
};
ExpandedBlockOverlayInputs expandedBlockOverlayInputs(PanelFlows& flows, ExpandedBlockContext context,
                                                      const EditingHandlers& editing);

BlockCreationOverlayInputs blockCreationInputs(PanelFlows& flows, GridSize gridSize, const Backdrops& backdrops,
                                               double glassButtonIconSize, double applicationTitleFontSize);

DashboardSettingsOverlayInputs settingsOverlayInputs(PanelFlows& flows, std::function<bool(const std::string&)> openURL);

// The first-launch settings block of `block`: the shared save path, its removal when the
// walk-through is done, the shell's close and gesture-page callbacks, and the panel's way of
// opening a web page.
DashboardSettingsBlockInputs settingsBlockInputs(PanelFlows& flows, const BlockID& block, std::function<void()> onClose,
                                                 std::function<void()> onGestureStepShown,
                                                 std::function<bool(const std::string&)> openURL = {});

}  // namespace PanelSurfaces
}  // namespace vintrel
