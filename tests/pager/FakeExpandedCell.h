#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "pager/ExpandedApplicationDragSource.h"

namespace vintrel::testing {

// An expanded block's coordinator as the pager sees it: records what the pager asks.
class FakeExpandedDragContext : public ExpandedApplicationDragContext {
public:
    // Counted, not flagged, so that a test can tell one call from two.
    void endPresentation() override { ++ended; }
    // Held weakly, so a cell that outlives the pager does not keep it alive.
    void connect(const std::shared_ptr<ApplicationPagerView>& pager) override { connectedPager = pager; }
    void setExtracting(bool extracting) { isExtracting_.set(extracting); }
    int ended = 0;
    std::weak_ptr<ApplicationPagerView> connectedPager;
};

// An expanded block's application cell with plain fields the test sets; a landing is kept for
// the test to finish by hand.
class FakeExpandedCell : public ExpandedApplicationDragSource, public ui::DraggingSource {
public:
    std::shared_ptr<ExpandedApplicationDragContext> dragContext() const override { return context; }
    bool isDragging() const override { return dragging; }
    bool isSettling() const override { return settling; }
    std::optional<ResolvedBlockApplication> dragApplication() const override { return dragged; }
    std::optional<ResolvedBlockApplication> application() const override { return shown; }
    bool isAutomatic() const override { return automatic; }
    BlockID blockID() const override { return block; }
    std::shared_ptr<ExpandedApplicationDragScene> dragScene() const override { return scene; }
    std::optional<ApplicationDropArtwork> retainedArtwork() const override { return retained; }
    std::shared_ptr<ApplicationDraggingArtworkState> nativeArtworkState() const override { return artworkState; }
    std::optional<graphics::Point> latestPointerScreenPoint() const override { return latestPointer; }
    std::optional<graphics::Point> dragStartScreenPoint() const override { return startPoint; }
    std::optional<graphics::Rect> dragStartScreenFrame() const override { return startFrame; }
    graphics::Rect cellBounds() const override { return bounds; }
    bool nativeDashboardLandingPending() const override { return landingPending; }

    // A settling cell refuses before the point is recorded, so latestPointer keeps its old value.
    // Otherwise the point is recorded even when allowsPageExtraction makes the answer false.
    bool preparePageExtraction(graphics::Point screenPoint) override {
        if (settling) return false;
        latestPointer = screenPoint;
        return allowsPageExtraction;
    }
    // Both flags stay set until finishLanding, and settling makes preparePageExtraction refuse in
    // the meantime.
    void beginDashboardLanding(DashboardLandingRequest request) override {
        landingPending = true;
        settling = true;
        landings.push_back(std::move(request));
    }
    // Ends the last landing as the cell's scene would.
    void finishLanding() {
        // The flags are cleared before the completion runs, so code called from it already finds
        // the cell at rest. The landing stays in the list for checking, so call this once per
        // landing: a second call would run the same completion again.
        landingPending = false;
        settling = false;
        if (!landings.empty() && landings.back().settlementCompletion) landings.back().settlementCompletion();
    }
    // The dragging item is ignored; only the artwork and its frame are kept.
    void installNativeDraggingArtwork(const ApplicationDropArtwork& artwork, const std::shared_ptr<ui::DraggingItem>&,
                                      const graphics::Rect& frame) override {
        installedArtworks.push_back({artwork, frame});
    }
    ui::DragOperation draggingSessionOperationMask(ui::DraggingSession&, ui::DraggingContext) override {
        return ui::DragOperations::move | ui::DragOperations::copy;
    }

    std::shared_ptr<FakeExpandedDragContext> context = std::make_shared<FakeExpandedDragContext>();
    // A new cell counts as already being dragged, so a test of a resting cell must clear this.
    bool dragging = true;
    bool settling = false;
    std::optional<ResolvedBlockApplication> dragged, shown;
    bool automatic = false;
    BlockID block;
    std::shared_ptr<ExpandedApplicationDragScene> scene;
    std::optional<ApplicationDropArtwork> retained;
    std::shared_ptr<ApplicationDraggingArtworkState> artworkState;
    std::optional<graphics::Point> latestPointer, startPoint;
    std::optional<graphics::Rect> startFrame;
    graphics::Rect bounds{0, 0, 112, 126};
    bool landingPending = false;
    bool allowsPageExtraction = true;
    // In the order they were asked for; finishLanding completes the last.
    std::vector<DashboardLandingRequest> landings;
    struct InstalledArtwork {
        ApplicationDropArtwork artwork;
        graphics::Rect frame;
    };
    std::vector<InstalledArtwork> installedArtworks;
};

}  // namespace vintrel::testing
