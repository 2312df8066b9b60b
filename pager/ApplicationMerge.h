#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "blocks/CompactBlockRenderResult.h"
#include "grid/GridGeometry.h"
#include "pager/ApplicationDropArtwork.h"
#include "pager/ApplicationMergeGlass.h"
#include "pager/PagerHitRecord.h"
#include "pager/PlacementMotion.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel::ui {
class GlassEffectView;
}

namespace vintrel {

// Owns an application dropped onto another, from hover to the new block: the merge glass that
// grows out of the hovered icon and shrinks back, and an accepted merge's landing, which draws
// the new block into that glass, moves it onto the block's surface and flies the target's icon
// into its cell. It asks the pager only through Host.
class ApplicationMerge : public std::enable_shared_from_this<ApplicationMerge> {
public:
    // What the merge may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        // The owner's snapshot as it is now; none when the owner gives none.
        virtual std::optional<DashboardRenderSnapshot> ownerSnapshot() const = 0;
        virtual const std::vector<std::vector<PagerHitRect>>& pageHitRects() const = 0;
        virtual const std::optional<GridGeometry>& gridGeometry() const = 0;
        virtual double displayScale() const = 0;
        // One page's width on the pages' canvas.
        virtual double pageWidth() const = 0;
        virtual std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const = 0;
        virtual std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer) const = 0;
        // A block's view at `frame` (canvas points) drawing `rendering` on its glass.
        virtual std::shared_ptr<ui::View> makeBlockView(const graphics::Rect& frame,
                                                        const CompactBlockRenderResult& rendering) = 0;
        // The view above the pages that holds the blocks' glass.
        virtual ui::View& glassPagesView() = 0;
        // The glass of a block's view (its first glass subview); null when none.
        virtual std::shared_ptr<ui::GlassEffectView> glassOf(const std::shared_ptr<ui::View>& view) const = 0;
        // The page's caption widths are measured again; the width of `placement`'s caption,
        // asked only for a standard group, none when the page gives it none.
        virtual void forgetCaptionWidths(std::int64_t pageIndex) = 0;
        virtual std::optional<double> captionWidth(std::int64_t pageIndex, const PlacementID& placement) = 0;
        virtual void animateGlass(const std::shared_ptr<ui::GlassEffectView>& glass, const graphics::Rect& target,
                                  GlassMotionOptions motion) = 0;
    };

    static std::shared_ptr<ApplicationMerge> create(std::unique_ptr<Host> host) {
        return std::make_shared<ApplicationMerge>(std::move(host));
    }
    explicit ApplicationMerge(std::unique_ptr<Host> host) : host_(std::move(host)) {}

    // ---- The preview: a glass grows out of the hovered application's icon
    void showPreview(const PagerHitRect& hit, std::int64_t pageIndex);
    // The glass shrinks back and is removed; keeping the view only forgets the record.
    void clearPreview(bool keepingView);

    // ---- The landing: the merge glass becomes the new block, which the next rebuild adopts
    struct LandingRequest {
        PlacementID targetPlacementID;  // the application dropped onto
        std::int64_t pageIndex = 0;     // its page and cell
        GridPoint targetOrigin;
        PlacementID arrivingPlacementID;  // the dropped application in the new block
    };
    struct LandingResult {
        graphics::Rect targetFrame;  // page points
        ApplicationDropArtwork artwork;
    };
    // Right after the owner accepted a merge: draws the new block into the merge glass, moves
    // the glass to the block's surface, flies the target's icon into its cell and answers
    // where the dropped application lands. None, with nothing changed but the page's cached
    // caption widths, when a piece is missing.
    std::optional<LandingResult> stageLanding(const LandingRequest& request);

    // Who holds the merge glass: the preview, the one shrinking, the staged landing and the
    // glass still landing.
    ApplicationMergeGlass& glass() { return glass_; }
    const ApplicationMergeGlass& glass() const { return glass_; }

private:
    Host& host() const { return *host_; }
    // The target application's icon flies from its tile at `hit` to `frame` (page points) and
    // fades as it arrives; its layer goes when the flight ends.
    void animateTargetIcon(const PagerHitRect& hit, const graphics::Rect& frame, std::int64_t pageIndex);
    // Cuts the merge preview's picture of the target tile (frame and bounds at the tile's
    // cell) down to what lies below the tile's icon.
    void keepCaptionOfTargetPicture(layers::Layer& picture) const;
    // Shows the tiles of `placementID` again.
    void showTarget(const PlacementID& placementID) const;

    std::unique_ptr<Host> host_;
    ApplicationMergeGlass glass_;
};

}  // namespace vintrel
