#pragma once
#include <memory>
#include <optional>

#include "blocks/CompactBlockRenderResult.h"
#include "document/Identifier.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace vintrel {

// The one glass of an application dropped onto another, from hover to rebuild: the preview
// growing out of the hovered icon, a preview shrinking away (taken back when its target is
// hovered again), the landing an accepted merge stages in it, and the glass whose landing
// motion still runs. The pager drives the motions and views; this keeps who holds the view.
// Main thread only.
class ApplicationMergeGlass {
public:
    struct Preview {
        PlacementID placementID;  // the hovered application
        std::shared_ptr<ui::View> view;
        graphics::Rect collapsedGlassFrame;  // in the view's own coordinates
        graphics::Rect expandedGlassFrame;
    };
    // A staged landing: the new block, its placement, the preview's view now drawing the
    // block, and that drawing.
    struct Landing {
        BlockID blockID;
        PlacementID placementID;
        std::shared_ptr<ui::View> view;
        CompactBlockRenderResult rendering;
    };

    const std::optional<Preview>& preview() const { return preview_; }
    const std::optional<Preview>& exiting() const { return exiting_; }
    const std::optional<Landing>& landing() const { return landing_; }
    std::shared_ptr<ui::View> settlingGlass() const { return settlingGlass_.lock(); }

    // `preview` is the one shown now.
    void show(Preview preview) { preview_ = std::move(preview); }
    // The shrinking preview of `placementID` is shown again when its view is still in place;
    // null when there is none to take back.
    const Preview* takeBack(const PlacementID& placementID) {
        if (!exiting_ || exiting_->placementID != placementID || !exiting_->view || !exiting_->view->superview())
            return nullptr;
        preview_ = std::move(exiting_);
        exiting_.reset();
        return &*preview_;
    }
    // Ends the preview shown and returns it; unless its view is kept, it becomes the one
    // shrinking away (replacing the record of an earlier one, which still removes its view).
    std::optional<Preview> clear(bool keepingView) {
        std::optional<Preview> ended = std::move(preview_);
        preview_.reset();
        if (ended && !keepingView) exiting_ = ended;
        return ended;
    }
    // A shrink ended: its record goes unless a later preview has replaced it.
    void exitEnded(const ui::View* view) {
        if (exiting_ && exiting_->view.get() == view) exiting_.reset();
    }
    // An accepted merge took the shown preview's view over; `glass` moves onto the block.
    void stage(Landing landing, const std::shared_ptr<ui::View>& glass) {
        landing_ = std::move(landing);
        settlingGlass_ = glass;
        preview_.reset();
    }
    // The landing motion of `glass` ended.
    void landingMotionEnded(const std::shared_ptr<ui::View>& glass) {
        const auto current = settlingGlass_.lock();
        if (!current || current == glass) settlingGlass_.reset();
    }
    // The rebuild takes the staged landing; the previews belonged to the pages it replaces.
    std::optional<Landing> takeLanding() {
        std::optional<Landing> taken = std::move(landing_);
        landing_.reset();
        return taken;
    }
    void forgetPreviews() {
        preview_.reset();
        exiting_.reset();
    }
    void forgetSettlingGlass() { settlingGlass_.reset(); }
    // Every view it holds leaves the screen and everything is forgotten.
    void removeAll() {
        for (const auto* held : {&preview_, &exiting_})
            if (*held && (*held)->view) (*held)->view->removeFromSuperview();
        if (landing_ && landing_->view) landing_->view->removeFromSuperview();
        forgetPreviews();
        landing_.reset();
        settlingGlass_.reset();
    }

private:
    std::optional<Preview> preview_;
    std::optional<Preview> exiting_;
    std::optional<Landing> landing_;
    std::weak_ptr<ui::View> settlingGlass_;
};

}  // namespace vintrel
