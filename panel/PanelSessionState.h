#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/Identifier.h"
#include "pager/ApplicationPager.h"
#include "pager/BlockExpansionSource.h"
#include "panel/DashboardRenameTarget.h"
#include "panel/DashboardSettingsConfirmation.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Geometry.h"
#include "store/DashboardBlockSnapshot.h"

namespace vintrel {

// Everything the panel keeps between two update passes: the main grid's page, every overlay's
// and dialog's content and presented flag, the error text of each surface and the measured
// main-grid viewport. Lives as long as the root view (the process); only the handlers of the
// root and of its flows clear it. Main thread only.
struct PanelSessionState {
    // Main grid paging, bound both ways to the main grid's pager.
    std::int64_t visiblePage = 0;
    std::int64_t pageCount = 1;

    // The expanded block.
    std::optional<BlockID> expandedBlockID;
    std::shared_ptr<const BlockExpansionSource> expandedBlockSource;
    // Last snapshot of an expanded block that left the store, drawn while the overlay closes.
    std::optional<DashboardBlockSnapshot> removedExpandedBlockSnapshot;
    // Captured at a mouse-down on a compact block while none is expanded.
    std::shared_ptr<const BlockExpansionSource> preparedBlockSource;
    bool isExpandedBlockPresented = false;
    // While true the expanded block's compact tile stays on its page.
    bool showsCompactBlock = false;
    std::function<void()> expandedBlockDismissCompletion;
    // Uptime in seconds at the last opening.
    double expandedBlockOpenedAt = 0;

    // The block settings sheet.
    std::optional<BlockID> settingsBlockID;
    bool isBlockSettingsPresented = false;

    // The block picker and its palette drag.
    bool isAddingBlock = false;
    bool isBlockCreationPresented = false;
    bool isPaletteDragActive = false;
    bool hasPaletteDragDismissed = false;
    bool didAcceptPaletteDrag = false;
    std::int64_t paletteDragDismissGeneration = 0;
    // Made once with the session and never replaced, so the pager a grid host attaches stays
    // reachable from every later pass.
    const std::shared_ptr<BlockPaletteDragBridge> paletteDragBridge = std::make_shared<BlockPaletteDragBridge>();
    const std::shared_ptr<BlockPaletteDragBridge> searchPagerBridge = std::make_shared<BlockPaletteDragBridge>();

    // The settings overlay.
    bool isShowingSettings = false;
    bool isDashboardSettingsPresented = false;
    bool showsDebugAppearance = false;

    // Error texts, one per surface; `editingError` shows in the toolbar's banner.
    std::optional<std::string> blockCreationError;
    std::optional<std::string> settingsError;
    std::optional<std::string> editingError;
    std::optional<std::string> blockSettingsError;
    std::optional<std::string> renameError;  // the rename dialog's own, under its field

    // The main grid's viewport as its host last reported it ("dashboard-root" space).
    graphics::Size mainGridViewportSize;
    graphics::Rect mainGridViewportFrame;

    // Dialogs.
    bool isShowingImportResult = false;
    bool isImportResultPresented = false;
    std::optional<DashboardSettingsConfirmation> settingsConfirmation;
    bool isSettingsConfirmationPresented = false;
    std::optional<DashboardRenameTarget> contextRenameTarget;
    bool isRenamePresented = false;
    std::optional<ApplicationID> deletionApplicationID;
    bool isApplicationDeletionPresented = false;
    std::optional<BlockID> contextDeleteBlockID;
    bool isBlockDeletionPresented = false;
    // The deletion was asked from the block settings sheet: cancelling brings the sheet back.
    bool blockDeletionReturnsToSettings = false;

    // Requests to the expanded overlay: a fresh token each time.
    std::optional<foundation::Uuid> expandedBlockRemovalRequest;
    bool expandedBlockRemovalReturnsToSettings = false;
    std::optional<foundation::Uuid> expandedApplicationHideRequest;
    std::optional<PlacementID> expandedApplicationToHide;
    std::optional<foundation::Uuid> expandedApplicationDeletionRequest;
    std::optional<ApplicationID> expandedApplicationToDelete;
};

}  // namespace vintrel
