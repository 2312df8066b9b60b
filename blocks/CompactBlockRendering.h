#pragma once
#include "blocks/CompactBlockRenderResult.h"
#include "platform/graphics/Geometry.h"
#include "store/DashboardBlockSnapshot.h"

namespace vintrel {

// How a compact block is to be drawn, apart from the block and its frame.
struct CompactBlockRenderOptions {
    // Device pixels per point of the window that shows the block (2 without a window): the
    // contents scale of every bitmap and the grid text widths are rounded to.
    double displayScale = 2;
    // The page's cell size relative to the 126-point reference cell; every length constant
    // and length metric is multiplied by it.
    double layoutScale = 1;
    // The document setting that hides the captions of application tiles on the pages.
    bool hidesApplicationTitles = false;
};

// A renderer of one family of compact presentations. Each call builds a new layer tree that
// the caller owns; a renderer keeps no state besides its configuration. Main thread only.
class CompactBlockRendering {
public:
    virtual ~CompactBlockRendering() = default;
    CompactBlockRendering(const CompactBlockRendering&) = delete;
    CompactBlockRendering& operator=(const CompactBlockRendering&) = delete;

    // `frame` is the block's rectangle in page coordinates; the tree is laid out in block
    // coordinates (origin at the block's lower-left corner). Never throws.
    virtual CompactBlockRenderResult makeLayer(const DashboardBlockSnapshot& block, const graphics::Rect& frame,
                                               const CompactBlockRenderOptions& options) const = 0;

protected:
    CompactBlockRendering() = default;
};

}  // namespace vintrel
