/*
 * Adapts the application pager to the narrow interface the panel's flows use. A caller passes a
 * bridge, its weak reference is locked, and a live pager comes back wrapped in an adapter that
 * forwards each call to the part in charge: edit mode, block opening, palette drag or the view
 * itself. The adapter keeps no state beyond its pager, so commit steps and results pass through
 * unchanged.
 */
#include "panel/PanelPager.h"

#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockOpening.h"
#include "pager/EditModeChrome.h"
#include "pager/PaletteBlockDrag.h"

namespace vintrel {

namespace {

// The flows' view of the application pager.
class ApplicationPagerViewPanelPager : public PanelPager {
public:
    // The pager must not be null, since every forwarder dereferences it unchecked; panelPager
    // tests it first.
    explicit ApplicationPagerViewPanelPager(std::shared_ptr<ApplicationPagerView> pager) : pager_(std::move(pager)) {}

    bool animateApplicationHide(const PlacementID& placement, std::function<bool()> onHide) override {
        return pager_->editMode().animateApplicationHide(placement, onHide);
    }
    bool animateBlockRemoval(const BlockID& block, std::function<bool()> onRemove) override {
        return pager_->editMode().animateBlockRemoval(block, onRemove);
    }
    bool animateApplicationDeletion(const ApplicationID& application, std::function<bool()> onDelete) override {
        return pager_->editMode().animateApplicationDeletion(application, onDelete);
    }
    void pinResizeHandles(const BlockID& block) override {
        // Pinned before the refresh, so the hover pass already runs with this block as the pinned
        // one.
        pager_->editMode().setPinnedResizeBlockID(block);
        pager_->editMode().refreshHover(false, true);
    }
    void completeBlockCollapse(const BlockID& block) override { pager_->completeBlockCollapse(block); }
    void prepareClickedBlockCreation(const BlockID& block, graphics::Point point) override {
        pager_->blockOpening().prepareClickedCreation(block, point);
    }
    void startClickedBlockCreation(const BlockID& block) override { pager_->blockOpening().startClickedCreation(block); }
    bool beginPaletteBlockDrag(const DashboardBlockSnapshot& block, const GridSpan& span, graphics::Point point) override {
        return pager_->paletteDrag().begin(block, span, point);
    }
    void updatePaletteBlockDrag(graphics::Point point) override { pager_->paletteDrag().update(point); }
    bool finishPaletteBlockDrag(graphics::Point point) override { return pager_->paletteDrag().finish(point); }
    void cancelPaletteBlockDrag() override { pager_->paletteDrag().cancel(); }

private:
    std::shared_ptr<ApplicationPagerView> pager_;
};

}  // namespace

// Each call builds a new adapter, so two results for the same pager differ as pointers. The result
// owns the pager: holding on to it keeps the view alive, while asking again picks up a replaced or
// vanished pager.
std::shared_ptr<PanelPager> panelPager(const BlockPaletteDragBridge& bridge) {
    auto pager = bridge.pager.lock();
    if (!pager) return nullptr;
    return std::make_shared<ApplicationPagerViewPanelPager>(std::move(pager));
}

}  // namespace vintrel
