#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/ExpandedBlockStyle.h"
#include "document/GridPoint.h"
#include "expansion/BlockApplicationProvider.h"
#include "expansion/BlockApplicationSlot.h"
#include "expansion/BlockExpansionDestinationRegistry.h"
#include "expansion/ExpandedBlockTitleEditor.h"
#include "expansion/ExpandedBlockTransitionOrchestration.h"
#include "grid/ExpandedBlockGridGeometry.h"
#include "panel/ExpandedBlockOverlayInputs.h"
#include "platform/foundation/Signal.h"
#include "platform/ui/EventMonitor.h"

namespace vintrel {

class BlockExpansionDimmer;
class BlockExpansionSurface;
class SharedBlockTransitionLayer;

// The view of an opened block over the whole panel, back to front: the dimmer over the pages,
// the block's glass, the expanded panel, and the flight of the block's texts and icons (shown
// while the panel is not). It owns everything of the opened block (drag context, measured frames, transition,
// title editor, the removal, hide, delete and reveal effects) and never changes the document:
// it calls the owner's callbacks. Its bounds are the canvas in which the pager captured the
// compact block, read top-down. Removing it from its holder is its disappearance. Main thread only.
class ExpandedBlockOverlay final : public ExpandedBlockOverlayView {
public:
    // One position of the panel's grid or list; an empty slot has no application.
    struct LayoutSlot {
        GridPoint origin;
        std::optional<ResolvedBlockApplication> application;
        std::optional<std::int64_t> applicationIndex;
    };

    // How a cell stands while its application is hidden, deleted or shown anew.
    struct CellEffects {
        double opacity = 1;
        double scale = 1;
        graphics::Size offset;
        friend bool operator==(const CellEffects&, const CellEffects&) = default;
    };

    // The view the overlay hosts as its panel; it reads the overlay's state on update().
    class Content : public ui::View {
    public:
        virtual void update() = 0;
        // The block's own area in the content's coordinates: what a drag must leave to be
        // out of the block.
        virtual graphics::Rect blockFrame() const { return bounds(); }

    protected:
        using ui::View::View;
    };
    using ContentFactory = std::function<std::shared_ptr<Content>(const std::shared_ptr<ExpandedBlockOverlay>& overlay)>;

    struct Options {
        BlockApplicationProvider provider;
        // The panel inside; the expanded block panel when empty.
        ContentFactory makeContent;
    };

    // Made by the panel's factory; the panel calls update() with the same value right after.
    static std::shared_ptr<ExpandedBlockOverlay> create(const ExpandedBlockOverlayInputs& inputs, Options options = {});
    // The panel's factory slot, making overlays with `options`.
    static ExpandedBlockOverlayFactory factory(Options options = {});
    ~ExpandedBlockOverlay() override;

    // Acts on what changed since the last inputs; the first call after create() changes nothing.
    void update(const ExpandedBlockOverlayInputs& inputs) override;

    const ExpandedBlockOverlayInputs& inputs() const { return inputs_; }
    const std::shared_ptr<ExpandedBlockDragContext>& dragContext() const { return dragContext_; }
    const ExpandedBlockTransitionOrchestration& orchestration() const { return *orchestration_; }
    ExpandedBlockTitleEditor& titleEditor() { return *titleEditor_; }
    const ExpandedBlockTitleEditor& titleEditor() const { return *titleEditor_; }
    BlockExpansionDestinationRegistry& destinationRegistry() { return registry_; }
    const BlockApplicationProvider& provider() const { return provider_; }
    // Heard after every change of state the panel shows (not on a progress step).
    foundation::Signal<>& stateChanged() { return stateChanged_; }

    // ---- What the panel reads
    // The drag context's live order while a cell drag runs, else the block's own.
    const std::vector<ResolvedBlockApplication>& applications() const;
    bool isManual() const;
    ExpandedBlockStyle style() const;
    std::string displayedTitle() const;
    std::string emptyBlockDescription() const;
    // The applications the compact block did not draw.
    std::vector<ResolvedBlockApplication> revealedApplications() const;
    std::vector<GridPoint> slots(const ExpandedBlockGridGeometry& grid) const;
    std::vector<LayoutSlot> layoutSlots(const ExpandedBlockGridGeometry& grid) const;
    BlockApplicationSlot applicationSlot(const LayoutSlot& slot, const ExpandedBlockGridGeometry& grid,
                                         std::optional<double> captionWidth) const;
    CellEffects cellEffects(const LayoutSlot& slot) const;
    // Whether a cell of this style publishes its transition frames now.
    bool measuresApplicationDestinations() const;
    bool emptyStateRevealed() const { return orchestration_->emptyStateRevealed(); }
    bool isRemovingBlock() const { return isRemovingBlock_; }

    // ---- Title editor, as the panel's header and the taps use it
    void beginTitleRename() { titleEditor_->begin(); }
    void endTitleRename() { titleEditor_->end(); }
    bool saveTitleRename() { return titleEditor_->save(); }

    // Shrinks and fades the whole block, then runs `action`; a false answer brings it back.
    // False (and nothing) while a removal already runs.
    bool animateRemoval(std::function<bool()> action);

    // ---- View
    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void mouseDown(const ui::Event& event) override;
    void mouseDragged(const ui::Event& event) override;
    void mouseUp(const ui::Event& event) override;
    void layout() override;

    const std::shared_ptr<BlockExpansionDimmer>& dimmer() const { return dimmer_; }
    const std::shared_ptr<BlockExpansionSurface>& surface() const { return surface_; }
    const std::shared_ptr<Content>& content() const { return content_; }
    // The flight of texts and icons between the page and the panel.
    const std::shared_ptr<SharedBlockTransitionLayer>& transitionLayer() const { return transitionLayer_; }

protected:
    ExpandedBlockOverlay(const ExpandedBlockOverlayInputs& inputs, Options options);
    friend class ui::View;
    void viewDidCreate() override;
    void viewDidMoveToSuperview() override;

private:
    void stateDidChange();
    void applyProgress();
    void applyPresentation();
    // Whether the flight stands in for the panel now: a compact origin, neither collapsed nor
    // open, and no closing holding the opened panel.
    bool showsTransition() const;
    // Whether the glass at `progress` would stand less than half a device pixel from the
    // opened panel, so that a frame of the flight there would show nothing move.
    bool standsAsOpened(double progress) const;
    void reportPageCover(bool covers);
    void updateTransition();
    void collectDestinations();
    bool isInteractive() const;
    void dimmerTapped();
    void installBackgroundTapMonitor();
    void removeBackgroundTapMonitor();
    void backgroundTap(graphics::Point locationInWindow);
    void disappear();
    void requestApplicationHide();
    void requestApplicationDeletion();
    void finishRequestedApplicationDeletion(const ApplicationID& application);
    void applicationsDidChange(const std::vector<PlacementID>& old);
    // Runs `changes` in an ease-in-out animation of `duration`, `completion` when it is done.
    void animate(double duration, const std::function<void()>& changes, std::function<void()> completion = {});

    ExpandedBlockOverlayInputs inputs_;
    BlockApplicationProvider provider_;
    ContentFactory makeContent_;
    std::shared_ptr<ExpandedBlockDragContext> dragContext_;
    std::unique_ptr<ExpandedBlockTransitionOrchestration> orchestration_;
    std::unique_ptr<ExpandedBlockTitleEditor> titleEditor_;
    BlockExpansionDestinationRegistry registry_;
    foundation::Signal<> stateChanged_;
    std::uint64_t extractingToken_ = 0;
    std::uint64_t draggingToken_ = 0;
    std::uint64_t sourceApplicationsToken_ = 0;

    bool isRemovingBlock_ = false;
    bool reportedPageCover_ = false;  // what the panel was last told of the page beneath
    std::optional<PlacementID> hidingApplicationPlacementID_;
    std::optional<ApplicationID> deletingApplicationID_;
    std::unordered_map<PlacementID, graphics::Size> deletionReflowOffsets_;
    std::unordered_set<ApplicationID> appearingApplicationIDs_;

    std::shared_ptr<BlockExpansionDimmer> dimmer_;
    std::shared_ptr<BlockExpansionSurface> surface_;
    std::shared_ptr<ui::View> contentHolder_;
    std::shared_ptr<Content> content_;
    std::shared_ptr<SharedBlockTransitionLayer> transitionLayer_;
    // Laid over the block so that its drag coordinator knows where the block ends.
    std::shared_ptr<ui::View> boundary_;

    std::optional<graphics::Point> pressLocation_;
    ui::EventMonitor::Token tapMonitor_ = 0;
    std::optional<graphics::Point> backgroundPress_;
    bool isLayingOut_ = false;
    bool hasDisappeared_ = false;
    // A closing still shows the opened panel: its motion does not show yet (see applyPresentation).
    bool holdsOpenedPanel_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    // The removal, hide, deletion and reveal state that the cells' effects follow.
    const std::optional<PlacementID>& hidingApplicationPlacementID() const { return hidingApplicationPlacementID_; }
    const std::optional<ApplicationID>& deletingApplicationID() const { return deletingApplicationID_; }
    const std::unordered_map<PlacementID, graphics::Size>& deletionReflowOffsets() const { return deletionReflowOffsets_; }
    const std::unordered_set<ApplicationID>& appearingApplicationIDs() const { return appearingApplicationIDs_; }
};

}  // namespace vintrel
