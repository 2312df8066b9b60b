#pragma once
#include <cstdint>
#include <vector>

#include "blocks/CompactBlockRendering.h"
#include "document/CompactBlockStyle.h"

namespace vintrel {

// Draws a block in one of the three compact styles: a grid of icons with names, a denser
// grid of small icons, or a list of rows. Every style shares a header row (title, count and
// the disclosure mark "›") and the "Empty block" label. The registry makes one per style and
// draws every unknown presentation kind with the grid one.
class CompactGridBlockRenderer final : public CompactBlockRendering {
public:
    explicit CompactGridBlockRenderer(CompactBlockStyle style) : style_(style) {}

    CompactBlockStyle style() const { return style_; }

    // `options.hidesApplicationTitles` is not read: whether a grid draws names follows the
    // snapshot's `showsCompactGridApplicationTitles`.
    CompactBlockRenderResult makeLayer(const DashboardBlockSnapshot& block, const graphics::Rect& frame,
                                       const CompactBlockRenderOptions& options) const override;

    // The icon grid of a grid or small-grid block, lengths already multiplied by the layout
    // scale. Public for tests and for views that lay cells out the same way.
    struct ApplicationIconLayout {
        double iconSize = 0;
        double columnSpacing = 0;
        double rowSpacing = 0;
        double itemWidth = 0;
        double itemHeight = 0;
        double captionHeight = 0;  // 0 when no names are drawn
        double iconTitleSpacing = 0;
        double captionFontSize = 0;
        double captionSpacing = 0;
        graphics::Rect contentRect;
        std::int64_t columns = 0;
        std::int64_t visibleCount = 0;
        graphics::Rect gridRect;

        // The cell of application `index`, block coordinates; index 0 is the top-left cell.
        graphics::Rect itemFrame(std::int64_t index) const;
    };

private:
    CompactBlockStyle style_;
};

}  // namespace vintrel
