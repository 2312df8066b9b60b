#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "pager/PagerHitRecord.h"
#include "platform/foundation/Uuid.h"
#include "platform/ui/Cursor.h"
#include "store/DashboardRemovalTarget.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

class DashboardRemovalButton;
class DashboardContextAction;

// Owns edit mode's chrome on the pages: the removal badges (made, wired, lifted into the window and
// put back, moved with their items), the hover that shows badges and handles, the pinned handles, and
// the removals a badge or the owner starts. It asks the pager only through Host: the hit records of
// the pages, its view's coordinates and window, whether an interaction is busy, and the owner's calls.
class EditModeChrome : public std::enable_shared_from_this<EditModeChrome> {
public:
    // What edit mode's chrome may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its bounds, coordinates and window.
        virtual ui::View& view() = 0;
        virtual const ui::View& view() const = 0;
        virtual std::shared_ptr<ui::View> sharedView() = 0;
        virtual bool isEditing() const = 0;
        virtual std::int64_t currentPage() const = 0;
        virtual double currentPagesTranslation() const = 0;
        virtual const std::vector<std::vector<PagerHitRect>>& pageHitRects() const = 0;
        virtual const std::optional<BlockID>& hiddenBlockID() const = 0;
        virtual const std::shared_ptr<ui::View>& glassPagesView() const = 0;
        // The hit record under a point of the current page, and the block a record draws.
        virtual const PagerHitRect* hitAt(graphics::Point point) const = 0;
        virtual const DashboardBlockSnapshot* blockAt(std::int64_t pageIndex, const PlacementID& placement) const = 0;
        virtual bool applicationTargetContains(const CompactBlockApplicationTarget& target,
                                               graphics::Point point) const = 0;
        virtual bool hasActiveItemDrag() const = 0;
        // Edits are refused while the pages move, an item is held or a block resizes.
        virtual bool isInteractionBusy() const = 0;
        // The owner's removal callback; none makes no badges.
        virtual const std::function<bool(const DashboardRemovalTarget&)>& onRemove() const = 0;
        virtual void reportContextAction(const DashboardContextAction& action) = 0;
        // The layer already has its new position; shows the move from `from` with the pager's spring.
        virtual void animatePlacementLayer(layers::Layer& layer, graphics::Point from) = 0;
    };

    static std::shared_ptr<EditModeChrome> create(std::unique_ptr<Host> host);
    explicit EditModeChrome(std::unique_ptr<Host> host) : host_(std::move(host)) {}

    // ---- Hover
    // Which removal badges and resize handles show for a pointer location (pager points); no
    // location, a hidden block or a drag hides them. `force` re-applies an unchanged hover.
    void updateHover(std::optional<graphics::Point> location, bool animated, bool force);
    // The hover again at the last location.
    void refreshHover(bool animated, bool force) { updateHover(lastHoverLocation_, animated, force); }
    // Pages were rebuilt: nothing is hovered until the next update.
    void forgetHover();
    const std::optional<DashboardRemovalTarget>& hoveredTarget() const { return hoveredTarget_; }
    const std::optional<graphics::Point>& lastHoverLocation() const { return lastHoverLocation_; }
    // Whether the hover shows the badge of `target` now.
    bool hoverIncludes(const std::optional<DashboardRemovalTarget>& target) const;
    // A window point outside the pager (a badge lifted into the window overhangs it).
    void updateOverflowHover(graphics::Point windowPoint);
    // Keeps one block's resize handles shown; cleared when edit mode ends.
    const std::optional<BlockID>& pinnedResizeBlockID() const { return pinnedResizeBlockID_; }
    void setPinnedResizeBlockID(std::optional<BlockID> blockID) { pinnedResizeBlockID_ = std::move(blockID); }
    // Fades one block's resize handles in or out (0.14 s when animated).
    void setResizeHandlesVisible(bool visible, const PagerHitRect& hit, bool animated);
    // Arrows over the items, each handle's cursor over its zone, on the pager's view.
    void addCursorRects();

    // ---- Badges
    // Badges and handles of a tile and of a block, made hidden by page building.
    void addTileDecorations(PagerHitRect& hit, const ResolvedDashboardApplication& resolved,
                            const graphics::Rect& iconFrame, std::int64_t pageIndex);
    void addBlockDecorations(PagerHitRect& hit, const DashboardBlockSnapshot& block,
                             const std::optional<graphics::Rect>& surfaceFrame);
    // The block's badge on its view, where page blocks and the palette's preview show it; null
    // without a removal callback.
    std::shared_ptr<DashboardRemovalButton> makeBlockBadge(const DashboardBlockSnapshot& block,
                                                           const std::shared_ptr<ui::View>& view,
                                                           const std::optional<graphics::Rect>& surfaceFrame);
    // Every badge of a hit record: its own, those inside its block view, and those of its
    // block view lifted into the window.
    std::vector<std::shared_ptr<DashboardRemovalButton>> removalControls(const PagerHitRect& hit) const;
    static std::vector<std::shared_ptr<DashboardRemovalButton>> removalControls(const std::shared_ptr<ui::View>& view);
    // Hides the badges of a hidden block at once, returning lifted ones to the block.
    void hideRemovalControls(const PagerHitRect& hit);
    // Moves a badge with its item to `frame` (its collapsed corner frame), springing from
    // where it shows; a badge lifted into the window is first collapsed and put back.
    void moveRemovalControl(const std::shared_ptr<DashboardRemovalButton>& control, const graphics::Rect& frame);
    // A badge's corner frame in the parent it was made in.
    graphics::Rect originalCornerFrame(const DashboardRemovalButton& button) const;
    void restoreAllMountedRemovalControls();
    bool ownsMountedRemovalControl(const ui::View& view) const;
    // The badge step of hit testing (pager points): set when a badge decides.
    std::optional<std::shared_ptr<ui::View>> removalControlHit(graphics::Point point);

    // ---- Removals (EditModeChrome+Removal.cpp)
    // Removals that fade the item for 0.22 s before the callback changes the document. True:
    // the callback runs once after the animation (or a running removal of the same item does
    // the work); false: nothing animates and the callback never runs.
    bool animateBlockRemoval(const BlockID& blockID, std::function<bool()> onRemove);
    bool animateApplicationHide(const PlacementID& placementID, std::function<bool()> onHide);
    bool animateApplicationDeletion(const ApplicationID& applicationID, std::function<bool()> onDelete);
    const std::unordered_set<DashboardRemovalTarget>& pendingRemovalTargets() const { return pendingRemovalTargets_; }

    // How long a put-back waits for a running expand or collapse, and a little more.
    static constexpr double kMountedRestoreDelay = 0.22 + 0.03;

private:
    struct MountedRemovalControl {
        std::shared_ptr<DashboardRemovalButton> button;
        std::shared_ptr<ui::View> originalParent;
        foundation::Uuid token;
    };
    Host& host() const { return *host_; }
    // The hit records of the current page; null while the pages have no such page.
    const std::vector<PagerHitRect>* currentPageHits() const;
    std::optional<DashboardRemovalTarget> editingTarget(graphics::Point point) const;
    std::optional<BlockID> editingBlock(graphics::Point point) const;
    bool isMounted(const DashboardRemovalButton& button) const;
    // Lifts a badge into the window's content view when its corner square leaves the pager
    // (or always when forced), and puts it back.
    void mountIfNeeded(const std::shared_ptr<DashboardRemovalButton>& button, bool forced);
    void restoreMounted(const std::shared_ptr<DashboardRemovalButton>& button);
    void restoreMountedAfterActionTransition(const std::shared_ptr<DashboardRemovalButton>& button, bool onlyIfHidden);
    std::shared_ptr<DashboardRemovalButton> makeBadge(const DashboardRemovalTarget& target,
                                                      const std::optional<ApplicationID>& applicationID,
                                                      const std::string& label, const graphics::Rect& frame,
                                                      const std::shared_ptr<ui::View>& parent,
                                                      std::shared_ptr<layers::Layer> removalLayer);
    void pressBadge(const std::shared_ptr<DashboardRemovalButton>& button, const DashboardRemovalTarget& target,
                    const std::shared_ptr<layers::Layer>& removalLayer);
    bool animateRemoval(const DashboardRemovalTarget& target, const std::vector<std::shared_ptr<layers::Layer>>& layers,
                        const std::shared_ptr<DashboardRemovalButton>& button, std::function<bool()> onRemove);
    bool animateApplicationLayers(std::vector<std::shared_ptr<layers::Layer>> layers, const std::string& request,
                                  std::function<bool()> onDone);

    std::unique_ptr<Host> host_;
    std::optional<BlockID> pinnedResizeBlockID_;
    std::optional<graphics::Point> lastHoverLocation_;
    std::optional<DashboardRemovalTarget> hoveredTarget_;
    std::optional<BlockID> hoveredBlockID_;
    std::weak_ptr<DashboardRemovalButton> expandedRemovalControl_;
    // In mounting order.
    std::vector<MountedRemovalControl> mountedRemovalControls_;
    std::unordered_set<DashboardRemovalTarget> pendingRemovalTargets_;
};

}  // namespace vintrel
