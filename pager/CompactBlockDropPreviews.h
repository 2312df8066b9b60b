#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "blocks/CompactBlockRenderResult.h"
#include "pager/PagerHitRecord.h"
#include "pager/PlacementMotion.h"
#include "store/ApplicationDragPayload.h"
#include "store/DashboardRenderSnapshot.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel::ui {
class GlassEffectView;
}

namespace vintrel {

class DashboardRemovalButton;

// Owns what a compact block shows while an application is dragged over it or out of it: the gap
// a manual block opens where the application would go, the gap its source block closes with the
// applications that frees from the overflow, and the glass that swells under a hovering
// application. It asks the pager only through Host.
class CompactBlockDropPreviews {
public:
    // What the previews may ask of the pager that drives them.
    class Host {
    public:
        virtual ~Host() = default;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        // The size of a grid cell; none without grid geometry.
        virtual std::optional<graphics::Size> itemSize() const = 0;
        virtual double displayScale() const = 0;
        virtual std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const = 0;
        // The block `blockID` as drawn on any page; null when none draws it.
        virtual const PagerHitRect* blockHit(const BlockID& blockID) const = 0;
        // The running item drag's preview, which stays where the drag puts it; null without one.
        virtual std::shared_ptr<layers::Layer> draggedPreviewLayer() const = 0;
        virtual bool hasActiveItemDrag() const = 0;
        // Edit mode's removal badges of the block's applications, where they show and whether
        // the hover includes their target.
        virtual std::vector<std::shared_ptr<DashboardRemovalButton>> removalControls(const PagerHitRect& hit) const = 0;
        virtual void moveRemovalControl(const std::shared_ptr<DashboardRemovalButton>& badge,
                                        const graphics::Rect& frame) = 0;
        virtual bool hoverIncludes(const std::optional<DashboardRemovalTarget>& target) const = 0;
        // The layer already has its new position; shows the move from `oldPosition`.
        virtual void animatePlacementLayer(layers::Layer& layer, graphics::Point oldPosition) = 0;
        // The glass of a block's view (its first glass subview); null when none.
        virtual std::shared_ptr<ui::GlassEffectView> glassOf(const std::shared_ptr<ui::View>& view) const = 0;
        // Where the running motion of `glass` goes; none when it does not move.
        virtual std::optional<graphics::Rect> glassMotionTarget(const ui::View& glass) const = 0;
        virtual void animateGlass(const std::shared_ptr<ui::GlassEffectView>& glass, const graphics::Rect& target,
                                  GlassMotionOptions motion) = 0;
    };

    explicit CompactBlockDropPreviews(std::unique_ptr<Host> host) : host_(std::move(host)) {}

    // ---- Insertion: a manual block opens a gap where the application would go
    struct Insertion {
        ApplicationDragPayload payload;
        PlacementID previewPlacementID;
        BlockID blockID;
        std::optional<std::int64_t> insertionIndex;
        friend bool operator==(const Insertion&, const Insertion&) = default;
    };
    // The block `blockID` drawn with the application inserted at `insertionIndex` (at the end
    // when none) under the identity `previewPlacementID`, at `frame`; none without geometry,
    // block or a resolvable application.
    std::optional<CompactBlockRenderResult> insertionRendering(const BlockID& blockID, const ApplicationDragPayload& payload,
                                                               const PlacementID& previewPlacementID,
                                                               std::optional<std::int64_t> insertionIndex,
                                                               const graphics::Rect& frame) const;
    struct InsertionRequest {
        ApplicationDragPayload payload;
        PlacementID previewPlacementID;
        std::optional<std::int64_t> insertionIndex;
        bool activatesTargetScale = true;
    };
    // Shows the insertion into the block `hit` and answers its drawing; none when the same
    // insertion already shows or the block cannot be drawn with it.
    std::optional<CompactBlockRenderResult> previewInsertion(const PagerHitRect& hit, const InsertionRequest& request);
    // Ends the insertion; keeping the layout only forgets the record, the target scale stays
    // when asked. A block that is also the source goes back to its look without the application.
    void restoreInsertion(bool keepingLayout, bool keepingTargetScale);
    const std::optional<Insertion>& insertion() const { return insertion_; }

    // ---- Extraction: the block an application is pulled out of closes the gap
    struct Extraction {
        BlockID blockID;
        PlacementID placementID;
    };
    // The first request of a drag stays; an application freed from the overflow fades in.
    void previewExtraction(const BlockID& blockID, const PlacementID& placementID);
    // The pages were built again while the application is still held out: the block drawn
    // afresh goes without it at once, as it did before the build.
    void reshowExtraction(const BlockID& blockID, const PlacementID& placementID);
    // Puts the block back as the page drew it; keeping the layout only forgets the record.
    void restoreExtraction(bool keepingLayout);
    const std::optional<Extraction>& extraction() const { return extraction_; }
    const std::unordered_map<BlockID, std::unordered_map<PlacementID, std::shared_ptr<layers::Layer>>>&
    revealedLayers() const {
        return revealedLayers_;
    }

    // Moves the block's application layers to where `rendering` draws them; those it pushes
    // out fade away, and with `revealsOverflow` those it frees from the overflow fade in.
    void animateApplications(const PagerHitRect& hit, const CompactBlockRenderResult& rendering, bool revealsOverflow);
    // The pages were rebuilt or left: every record goes, the layers with the pages.
    void forget();

    // ---- What the pages draw in a compact block
    // The caption in a block's drawing inside its glass; null when the drawing has none.
    static std::shared_ptr<layers::Layer> glassContentCaption(const ui::GlassEffectView& glass);
    // The sublayer of a compact block's layer that shows the block's empty text; null when none.
    static std::shared_ptr<layers::Layer> compactEmptyLabel(const std::shared_ptr<layers::Layer>& blockLayer);
    // Sets the label's opacity, fading over 0.24 s from `from` (what shows when absent) when
    // the two differ ("compactEmptyLabelFade").
    static void animateCompactEmptyLabel(layers::Layer& label, double opacity, std::optional<double> from = std::nullopt);

private:
    Host& host() const { return *host_; }
    std::optional<CompactBlockRenderResult> extractionRendering(const BlockID& blockID, const PlacementID& placementID,
                                                                const graphics::Rect& frame) const;
    // Every application layer of the block back where the page drew it, but the dragged one.
    void restoreBlockAsRendered(const PagerHitRect& hit);
    // Fades the block's empty text in or out unless it already shows so.
    void showEmptyLabel(const PagerHitRect& hit, bool shown);
    void moveLayer(layers::Layer& layer, const graphics::Rect& to);
    // Swells the block's glass a little while an application hovers it.
    void setTargetScale(const PagerHitRect& hit, bool active);
    // Moves the application's badge to its place at `transitionRect` (block coordinates).
    void placeBadge(const std::shared_ptr<DashboardRemovalButton>& badge, const graphics::Rect& transitionRect);

    std::unique_ptr<Host> host_;
    std::optional<Insertion> insertion_;
    std::optional<Extraction> extraction_;
    std::unordered_map<BlockID, std::unordered_map<PlacementID, std::shared_ptr<layers::Layer>>> revealedLayers_;
};

}  // namespace vintrel
