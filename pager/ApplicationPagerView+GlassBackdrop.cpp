// The pager's side of the backdrop blurred once: the host its glass backdrop part asks.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/GlassBackdrop.h"
#include "platform/ui/Window.h"

namespace vintrel {

// Gives the backdrop live answers from the pager, which must outlive it. The strip and the glass
// pages are dereferenced without a check, so both views must exist before the backdrop asks for
// them.
class ApplicationPagerView::Parts::GlassBackdropHost final : public GlassBackdrop::Host {
public:
    explicit GlassBackdropHost(ApplicationPagerView& pager) : pager_(pager) {}

    std::shared_ptr<layers::Layer> pagerLayer() const override { return pager_.layer(); }
    const ui::View& strip() const override { return *pager_.pagesView_; }
    const ui::View& glassPages() const override { return *pager_.glassPagesView_; }
    double displayScale() const override { return pager_.displayScale(); }
    // Any one of editing, an item drag or a search results pager is enough for tiles to pass under
    // the glass.
    bool tilesMayPassUnderGlass() const override {
        return pager_.isEditing_ || pager_.hasActiveItemDrag() || pager_.isSearchResultsPager();
    }
    // A pager without a window counts as off screen.
    bool isOnScreen() const override {
        const auto window = pager_.window();
        return window && window->isVisible();
    }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<GlassBackdrop> ApplicationPagerView::Parts::makeGlassBackdrop(ApplicationPagerView& pager) {
    return GlassBackdrop::create(std::make_unique<GlassBackdropHost>(pager));
}

}  // namespace vintrel
