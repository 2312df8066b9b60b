#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/ExpandedBlockStyle.h"
#include "expansion/BlockExpansionElementID.h"
#include "pager/BlockExpansionSource.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"
#include "store/DashboardBlockSnapshot.h"

namespace vintrel {

class BlockSettingsButton;

// Everything of a block that flies while it opens out of its page and closes back: title,
// chevron, automatic-source symbol, count, settings button, empty label, icons and captions,
// each drawn from where the compact block drew it (progress 0) to where the expanded panel
// lays it out (1), as a function of the progress alone, so opening and closing show the same
// picture. Retained: the layer tree is built when an input changes and a progress step only
// moves it (frames, transforms, opacities, clips) in one transaction without actions; a step
// draws no bitmap and makes no layer. Lives in the overlay canvas (top-down points) and takes
// no clicks. Main thread only.
class SharedBlockTransitionLayer final : public ui::View {
public:
    // What the flight is built from; the progress is set apart.
    struct Inputs {
        DashboardBlockSnapshot block;
        std::shared_ptr<const BlockExpansionSource> source;
        // The compact applications the flight starts from: the source's, or the block re-laid
        // for a closing without the application dragged out.
        std::vector<BlockExpansionApplicationSource> sourceApplications;
        // The block's applications the compact preview did not show.
        std::vector<ResolvedBlockApplication> revealedApplications;
        BlockExpansionDestinations destinations;
        ExpandedBlockStyle displayStyle = ExpandedBlockStyle::grid;
        double glassButtonIconSize = 0;
        // Drawn neither as a source nor as a revealed application.
        std::optional<PlacementID> draggedPlacementID;
    };

    static std::shared_ptr<SharedBlockTransitionLayer> create();

    // Builds the tree again when `inputs` differ from the last in anything drawn; otherwise
    // changes nothing. Then stands at the current progress.
    void update(Inputs inputs);
    // Moves every element to `progress` (0 compact, 1 expanded; a spring may carry it beyond).
    void setProgress(double progress);
    double progress() const { return progress_; }
    const Inputs& inputs() const { return inputs_; }
    // How many times the tree was built, for tests.
    std::uint64_t buildCount() const { return buildCount_; }
    // The inert copy of the header's button; null when its frames are not measured.
    const std::shared_ptr<BlockSettingsButton>& settingsButton() const { return settingsButton_; }

    // The uniform scale and translation that map the expanded layout onto the compact
    // preview: from the applications measured in both places, else from the compact block's
    // ratio to the panel. The identity when no positive, finite scale comes out.
    static graphics::AffineTransform compactTransform(const BlockExpansionSource& source,
                                                      const std::vector<BlockExpansionApplicationSource>& applications,
                                                      const BlockExpansionDestinations& destinations);
    // Where a compact chevron stands while its anchor moves from `sourceAnchor` to
    // `currentAnchor` scaled by `scale`: it keeps its gap to the anchor's trailing edge.
    static graphics::Rect disclosureFrame(const graphics::Rect& chevron, const graphics::Rect& sourceAnchor,
                                          const graphics::Rect& currentAnchor, double scale);

    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void layout() override;

protected:
    explicit SharedBlockTransitionLayer(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    void build();
    void clear();
    void apply();
    // The screen pixels a canvas point covers: the density of the pictures the flight keeps.
    // 0 outside a window.
    double pixelsPerPoint() const;

    Inputs inputs_;
    bool hasInputs_ = false;
    double progress_ = 0;
    graphics::Size builtCanvas_;
    std::uint64_t buildCount_ = 0;
    // Each element's motion, run in order at every step.
    std::vector<std::function<void(double progress)>> movers_;
    std::vector<std::shared_ptr<layers::Layer>> elementLayers_;
    std::shared_ptr<BlockSettingsButton> settingsButton_;
    struct Parts;
    std::shared_ptr<Parts> parts_;
};

}  // namespace vintrel
