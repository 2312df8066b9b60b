#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "blocks/BlockSurface.h"
#include "document/Identifier.h"
#include "grid/GridGeometry.h"
#include "pager/BlockExpansionSource.h"
#include "pager/DashboardContextAction.h"
#include "platform/foundation/FileUrl.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardBlockSnapshot.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel {

// Everything the panel hands the expanded-block overlay, in the overlay's own order. The
// panel makes a fresh value on every pass; callbacks capture the panel weakly.
struct ExpandedBlockOverlayInputs {
    DashboardBlockSnapshot block;
    GridGeometry mainGrid;
    bool isEditing = false;
    bool isPresented = false;
    double glassButtonIconSize = 0;
    std::shared_ptr<const BlockExpansionSource> source;
    // A dialog above draws the dimming; the overlay then draws none of its own.
    bool suppressesDimming = false;
    graphics::Image frostedWallpaper;  // null with the glass background
    std::optional<BlockLiveBackdropConfiguration> liveBackdrop;
    bool slowsAnimations = false;
    bool showsWindowShadow = true;
    std::function<void(const foundation::FileUrl&)> onLaunch;
    std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
    std::function<void()> onOpenSettings;
    // The new title; answers an error text, or none when the store took it.
    std::function<std::optional<std::string>(const std::string&)> onRename;
    std::function<void(bool isRenaming)> onRenameStateChanged;
    std::function<void()> onDismiss;
    std::function<void()> onEmptyClick;
    std::function<void(bool showsCompact)> onCompactVisibilityChanged;
    // The block's flight or its opened panel began or ceased to cover the page; the page
    // beneath holds still meanwhile (but for its live tiles).
    std::function<void(bool coversPage)> onPageCoverChanged;
    std::function<void()> onCollapseCompleted;
    std::function<bool(const DashboardRemovalTarget&)> onRemove;
    // Each request is a token: a new value that is not none asks the overlay to play the
    // removal once and then call the matching callback, whose false answer brings it back.
    std::optional<foundation::Uuid> requestedRemoval;
    std::function<bool()> onRequestedRemove;
    std::optional<foundation::Uuid> requestedApplicationHide;
    std::optional<PlacementID> applicationToHide;
    std::function<bool(const PlacementID&)> onRequestedApplicationHide;
    std::optional<foundation::Uuid> requestedApplicationDeletion;
    std::optional<ApplicationID> applicationToDelete;
    std::function<bool(const ApplicationID&)> onRequestedApplicationDeletion;
    std::function<void(const DashboardContextAction&)> onContextAction;
};

// The view the expansion subsystem makes for one block id. The panel hands it every later
// inputs value of the same block, sets its alpha to the panel's presentation progress, and
// makes a new view for another block id; removing the old view is its disappearance.
class ExpandedBlockOverlayView : public ui::View {
public:
    virtual void update(const ExpandedBlockOverlayInputs& inputs) = 0;

protected:
    using ui::View::View;
};

// Filled by the application at start-up (the expansion subsystem sits above the panel);
// without it no overlay is drawn, while the panel's state still runs.
using ExpandedBlockOverlayFactory =
    std::function<std::shared_ptr<ExpandedBlockOverlayView>(const ExpandedBlockOverlayInputs& inputs)>;

}  // namespace vintrel
