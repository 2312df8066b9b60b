#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "blocks/CompactBlockRenderResult.h"
#include "document/GridPlacement.h"
#include "document/Identifier.h"
#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Geometry.h"
#include "platform/layers/Layer.h"
#include "platform/ui/View.h"

namespace vintrel {

class DashboardRemovalButton;

// What a click on a drawn placement does: launch an application or open a block.
class PagerAction {
public:
    enum class Case { application, openBlock };
    static PagerAction application(ApplicationID id, foundation::FileUrl url) {
        return PagerAction(Case::application, std::move(id), std::move(url));
    }
    static PagerAction openBlock(BlockID id) { return PagerAction(std::move(id)); }
    Case kind() const { return kind_; }
    const std::optional<ApplicationID>& applicationID() const { return applicationID_; }
    const std::optional<foundation::FileUrl>& url() const { return url_; }
    const std::optional<BlockID>& blockID() const { return blockID_; }

private:
    PagerAction(Case kind, ApplicationID id, foundation::FileUrl url)
        : kind_(kind), applicationID_(std::move(id)), url_(std::move(url)) {}
    explicit PagerAction(BlockID id) : kind_(Case::openBlock), blockID_(std::move(id)) {}
    Case kind_;
    std::optional<ApplicationID> applicationID_;
    std::optional<foundation::FileUrl> url_;
    std::optional<BlockID> blockID_;
};

// One drawn placement of the pager: where it is, what a click does, and what draws it. The
// pager's parts read these records; only page building makes them.
struct PagerHitRect {
    graphics::Rect rect;  // page coordinates
    GridPlacement placement;
    PagerAction action = PagerAction::openBlock(BlockID());
    std::optional<CompactBlockTitleTarget> blockTitleTarget;
    bool blockShowsTitle = true;
    std::optional<CompactBlockTitleTarget> blockCountTarget;
    std::optional<CompactBlockTitleTarget> blockEmptyLabelTarget;
    std::optional<CompactBlockTitleTarget> blockDisclosureTarget;
    std::optional<graphics::Rect> blockTransitionRect;
    bool blockApplicationsAreInteractive = true;
    bool blockIsResizable = false;
    std::vector<CompactBlockApplicationTarget> blockApplicationTargets;
    // The block's container view (its first subview is the glass); none for tiles.
    std::shared_ptr<ui::View> glassView;
    std::vector<std::shared_ptr<layers::Layer>> supplementaryContentLayers;
    std::shared_ptr<layers::Layer> layer;
    // The placement's removal badge in edit mode (a tile's or a block's own).
    std::shared_ptr<DashboardRemovalButton> removalButton;
};

}  // namespace vintrel
