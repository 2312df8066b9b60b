#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocks/BlockSurfaceHandoff.h"
#include "blocks/CompactBlockRenderResult.h"
#include "document/Identifier.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "store/DashboardBlockSnapshot.h"

namespace vintrel {

// One application as the compact block drew it. Rectangles are in transition coordinates
// (the window content view's points from its top-left corner, y downward) unless a field says
// otherwise.
struct BlockExpansionApplicationSource {
    PlacementID id;
    std::string name;
    graphics::Rect frame;  // the icon as drawn
    std::optional<graphics::Rect> nameFrame;
    std::optional<double> nameFontSize;
    std::optional<graphics::Image> nameImage;
    // The name image is the renderer's own centred caption raster.
    bool hasCenteredNameImage = false;
    // The full name is wider than its frame.
    bool isNameTruncated = false;
    std::optional<graphics::Image> iconImage;
    // Everything of the re-composed tile below the icon.
    std::optional<graphics::Image> captionImage;
    // The visible pixels of the caption strip in tile points, top-down.
    std::optional<graphics::Rect> captionInkBounds;
    // The visible pixels of the name image in points of the name frame, top-down.
    std::optional<graphics::Rect> nameInkBounds;
    // Where the icon sits in a 112 × 126-point tile, bottom-up tile points.
    graphics::Rect tileIconFrame;
    double tileCaptionHeight = 0;  // the tile below the icon
};

struct BlockExpansionEmptyLabelSource {
    graphics::Rect frame;
    graphics::Image image;
};

struct BlockExpansionDisclosureSource {
    graphics::Rect frame;
    graphics::Image image;
};

// How an application's compact caption cross-fades into its expanded name; filled and read by
// the caption transition.
struct BlockExpansionApplicationCaptionGeometry {
    graphics::Rect sourceCanvas;
    graphics::Rect destinationCanvas;
    double destinationRevealWidth = 0;
    double sourceOpacity = 0;
    double destinationOpacity = 0;
    friend bool operator==(const BlockExpansionApplicationCaptionGeometry&,
                           const BlockExpansionApplicationCaptionGeometry&) = default;
};

// A compact block as it looked on the page when it was pressed or clicked, for the opening
// and closing transition: its frames in transition coordinates, the images the transition
// morphs, and the hand-over of its glass (the one shared part: later changes of the page
// change nothing else here).
class BlockExpansionSource {
public:
    // Lays the compact block out again as the page draws it now, for a block snapshot without
    // one placement: its header (a rename since the opening changes it) and its applications,
    // with this source's hand-over. Holds the pager weakly and answers null once it is gone or
    // no longer draws the block.
    using CompactLayout = std::function<std::shared_ptr<const BlockExpansionSource>(
        const DashboardBlockSnapshot&, const std::optional<PlacementID>&)>;

    BlockExpansionSource(BlockID blockID, std::shared_ptr<BlockSurfaceHandoff> surfaceHandoff)
        : blockID_(std::move(blockID)), surfaceHandoff_(std::move(surfaceHandoff)) {}
    virtual ~BlockExpansionSource() = default;

    const BlockID& blockID() const { return blockID_; }
    // None when the block has no glass view.
    const std::shared_ptr<BlockSurfaceHandoff>& surfaceHandoff() const { return surfaceHandoff_; }

    graphics::Rect frame;
    double cornerRadius = 0;
    graphics::Rect titleFrame;
    double titleFontSize = 0;
    CompactBlockTitleTransitionStyle titleTransitionStyle = CompactBlockTitleTransitionStyle::morph;
    bool showsTitle = true;
    // None when the block shows no count or its rectangle does not convert.
    std::optional<graphics::Rect> countFrame;
    // Present whenever the block has a count.
    std::optional<double> countFontSize;
    std::vector<BlockExpansionApplicationSource> applications;
    CompactLayout compactLayout;
    std::optional<BlockExpansionEmptyLabelSource> emptyLabel;
    std::optional<graphics::Image> titleImage;
    std::optional<double> titleBaselineOffset;  // from the top of the title frame
    std::optional<BlockExpansionDisclosureSource> disclosure;

    // The block's frame united with every application's frame and name frame.
    graphics::Rect applicationContentFrame() const {
        graphics::Rect content = frame;
        for (const auto& application : applications) {
            content = content.unionWith(application.frame);
            if (application.nameFrame) content = content.unionWith(*application.nameFrame);
        }
        return content;
    }

private:
    BlockID blockID_;
    std::shared_ptr<BlockSurfaceHandoff> surfaceHandoff_;
};

}  // namespace vintrel
