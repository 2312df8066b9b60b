#include "panel/PanelPager.h"

#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerView.h"

namespace vintrel {

namespace {

// The flows' view of the application pager. The pager does not play removals, hand-backs or
// palette drags yet: every animation answers false, so the flows commit at once.
class ApplicationPagerViewPanelPager : public PanelPager {
public:
    explicit ApplicationPagerViewPanelPager(std::shared_ptr<ApplicationPagerView> pager) : pager_(std::move(pager)) {}

    bool animateApplicationHide(const PlacementID&, std::function<bool()>) override { return false; }
    bool animateBlockRemoval(const BlockID&, std::function<bool()>) override { return false; }
    bool animateApplicationDeletion(const ApplicationID&, std::function<bool()>) override { return false; }
    void pinResizeHandles(const BlockID&) override {}
    void completeBlockCollapse(const BlockID&) override {}
    void prepareClickedBlockCreation(const BlockID&, graphics::Point) override {}
    void startClickedBlockCreation(const BlockID&) override {}
    bool beginPaletteBlockDrag(const DashboardBlockSnapshot&, const GridSpan&, graphics::Point) override { return false; }
    void updatePaletteBlockDrag(graphics::Point) override {}
    bool finishPaletteBlockDrag(graphics::Point) override { return false; }
    void cancelPaletteBlockDrag() override {}

private:
    std::shared_ptr<ApplicationPagerView> pager_;
};

}  // namespace

std::shared_ptr<PanelPager> panelPager(const BlockPaletteDragBridge& bridge) {
    auto pager = bridge.pager.lock();
    if (!pager) return nullptr;
    return std::make_shared<ApplicationPagerViewPanelPager>(std::move(pager));
}

}  // namespace vintrel
