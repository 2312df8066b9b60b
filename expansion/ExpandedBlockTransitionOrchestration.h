#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "expansion/BlockExpansionElementID.h"
#include "expansion/BlockExpansionTransitionState.h"
#include "expansion/ExpandedBlockDragContext.h"
#include "pager/BlockExpansionSource.h"
#include "platform/ui/SpringDriver.h"

namespace vintrel {

// When an open block's glass flies between its page and its panel, and back: it collects the
// frames the panel measured, starts the opening once every frame it needs is known, steps the
// progress along a retargeting spring (a reversal bends the motion where it stands), defers a
// closing while a drag preview still flies back into its cell, and tells the owner when the
// compact block must show again and when a closing with removal is done. Main thread only.
class ExpandedBlockTransitionOrchestration {
public:
    // What it reads of the overlay and whom it tells.
    struct Environment {
        std::function<bool()> isPresented;
        std::function<std::shared_ptr<const BlockExpansionSource>()> source;
        std::function<bool()> hasApplications;
        std::function<bool()> isListStyle;
        std::function<bool()> slowsAnimations;
        // The compact block re-laid for the closing as the page draws it now (its title may
        // have been renamed), without an application being dragged out; null when the source
        // cannot lay it out.
        std::function<std::shared_ptr<const BlockExpansionSource>()> compactLayout;
        std::function<void(bool showsCompact)> onCompactVisibilityChanged;
        std::function<void()> onCollapseCompleted;
        // Progress, frames, list measuring or the empty state changed: the overlay redraws.
        std::function<void()> onChange;
        // Each frame of a run, after the progress moved.
        std::function<void(double progress)> onProgress;
    };

    // Springs as the design states them; played at `openingSpeed` (or the slow one).
    static constexpr double openingResponse = 0.56;
    static constexpr double closingResponse = 0.46;
    static constexpr double dampingFraction = 0.86;
    static constexpr double speed = 1.875;
    static constexpr double slowSpeed = 0.3125;
    // The empty state's fade once the panel shows (ease-out).
    static constexpr double emptyStateRevealDuration = 0.24;

    ExpandedBlockTransitionOrchestration(std::shared_ptr<ExpandedBlockDragContext> dragContext, Environment environment);
    ~ExpandedBlockTransitionOrchestration();
    ExpandedBlockTransitionOrchestration(const ExpandedBlockTransitionOrchestration&) = delete;
    ExpandedBlockTransitionOrchestration& operator=(const ExpandedBlockTransitionOrchestration&) = delete;

    const BlockExpansionTransitionState& transition() const { return transition_; }
    double progress() const { return transition_.progress.value(); }
    // The frames the drawing follows.
    const BlockExpansionDestinations& destinations() const { return destinations_; }
    // The latest frames measured, kept without a redraw.
    const BlockExpansionDestinationCache& measuredDestinations() const { return measured_; }
    // In the list style the cells publish their frames only while this holds.
    bool measuresListApplicationDestinations() const { return measuresListApplicationDestinations_; }
    std::optional<bool> pendingListClose() const { return pendingListClose_; }
    // What the closing flies back to; null before a closing, or when it flies to the source
    // as captured.
    const std::shared_ptr<const BlockExpansionSource>& compactTransitionSource() const { return compactTransitionSource_; }
    bool emptyStateRevealed() const { return emptyStateRevealed_; }
    bool isAnimating() const { return !spring_->isSettled(); }

    // The frames the overlay's element views publish after a layout pass; only a changed map
    // is acted on.
    void collect(const BlockExpansionDestinations& frames);
    // The owner's presented flag changed.
    void presentedDidChange(bool isPresented);
    // An application of the block left it for the pages (true) or came back (false).
    void extractingDidChange(bool isExtracting);

    void startIfReady();
    void reverse(bool removing);

private:
    void run(double target, double response, std::function<void()> completion);
    void changed();

    std::shared_ptr<ExpandedBlockDragContext> dragContext_;
    Environment environment_;
    BlockExpansionTransitionState transition_;
    BlockExpansionDestinations destinations_;
    BlockExpansionDestinationCache measured_;
    bool hasCollected_ = false;
    bool measuresListApplicationDestinations_ = true;
    std::optional<bool> pendingListClose_;
    std::int64_t previewCloseToken_ = 0;
    std::shared_ptr<const BlockExpansionSource> compactTransitionSource_;
    bool emptyStateRevealed_ = false;
    std::shared_ptr<ui::SpringDriver> spring_;
    std::function<void()> runCompletion_;
    // Cancels work posted to the main queue when this object goes.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vintrel
