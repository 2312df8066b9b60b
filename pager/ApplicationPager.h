#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/BlockRecord.h"
#include "document/GridPoint.h"
#include "document/GridSpan.h"
#include "document/Identifier.h"
#include "pager/DashboardContextAction.h"
#include "platform/foundation/FileUrl.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardRemovalTarget.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

class ApplicationPagerView;
class BlockExpansionSource;
class DashboardSettingsBlockContent;

// A value the owner holds and the pager reads and writes: the visible page, the page count.
struct PageBinding {
    std::function<std::int64_t()> get;
    std::function<void(std::int64_t)> set;
};

// The panel's link to one pager for palette drags and the operations it asks of the pager.
// Main thread only.
class BlockPaletteDragBridge {
public:
    std::weak_ptr<ApplicationPagerView> pager;
    // Called when a palette block drag is abandoned.
    std::function<void()> onCancelled;
};

// Everything the owner hands a pager, in one value made anew on every update of the owner's
// state; ApplicationPagerHost copies it into its view. Callbacks left empty are absent.
struct ApplicationPager {
    // Window points per canvas point of the owner's content; 1 unless the host scales it.
    double windowToCanvasScale = 1;
    SharedRenderSnapshot snapshot;
    bool isEditing = false;
    PageBinding currentPage;
    PageBinding pageCount;
    // The block whose expanded overlay is open; its compact block is hidden.
    std::optional<BlockID> hiddenBlockID;
    std::function<void(const foundation::FileUrl&)> onLaunch;
    std::function<void(std::shared_ptr<const BlockExpansionSource>)> onOpenBlock;
    std::function<void(std::shared_ptr<const BlockExpansionSource>)> onPrepareBlock;
    std::function<void()> onCancelPreparedBlock;
    // Proposals answer whether the owner's store took them.
    std::function<bool(const PlacementID&, const PageID&, const GridPoint&, const std::vector<PageID>&)> onMovePlacement;
    std::function<bool(const BlockID&, const GridPoint&, const GridSpan&)> onResizeBlock;
    std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
    // A click landed on no placement.
    std::function<void()> onDismiss;
    std::shared_ptr<BlockPaletteDragBridge> paletteDragBridge;
    std::function<bool(const BlockRecord&, const PlacementID&, const GridSpan&, const PageID&, const GridPoint&,
                       const std::vector<PageID>&)>
        onCreateBlock;
    // Set only for the search-results pager.
    std::function<void()> onSearchDragBegan;
    std::function<void()> onSearchDragEnded;
    std::function<bool(const DashboardRemovalTarget&)> onRemove;
    std::function<void(const DashboardContextAction&)> onContextAction;
    // The store's snapshot now, read synchronously.
    std::function<DashboardRenderSnapshot()> currentSnapshot;
    bool searchRenderingPaused = false;
    // Bumped by the owner to put the search results' selection on their first application.
    std::optional<std::uint64_t> applicationSelectionRevision;
    std::function<std::shared_ptr<DashboardSettingsBlockContent>(const BlockID&)> settingsBlockContent;
};

}  // namespace vintrel
