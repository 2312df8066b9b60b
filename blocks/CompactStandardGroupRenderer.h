#pragma once
#include <optional>
#include <string>

#include "blocks/CompactBlockRendering.h"

namespace vintrel {

// Draws a standard group (a one-cell block) like an application tile among the tiles of a
// page: a rounded square holding up to nine small icons in a 3 × 3 grid where a tile has its
// icon, and the group's title as a tile caption under it. The glass is only that square; the
// caption comes back as a separate layer for the caller to show above the glass.
class CompactStandardGroupRenderer final : public CompactBlockRendering {
public:
    explicit CompactStandardGroupRenderer(std::string kind) : kind_(std::move(kind)) {}

    // The presentation kind it is registered under; drawing does not read it.
    const std::string& kind() const { return kind_; }

    // `pageCaptionWidth` is the width in page points the page gives the captions of the
    // group's row of cells; without one the caption takes a tile caption's natural width.
    CompactBlockRenderResult makeLayer(const DashboardBlockSnapshot& block, const graphics::Rect& frame,
                                       const CompactBlockRenderOptions& options,
                                       std::optional<double> pageCaptionWidth) const;

    // As above with no page caption width.
    CompactBlockRenderResult makeLayer(const DashboardBlockSnapshot& block, const graphics::Rect& frame,
                                       const CompactBlockRenderOptions& options) const override;

private:
    std::string kind_;
};

}  // namespace vintrel
