#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "document/GridSize.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Binding.h"
#include "platform/ui/View.h"
#include "ui-kit/DashboardKitSupport.h"

namespace vintrel {

// Where the squares of a preview lie on its canvas (points, origin top-left, y downwards).
struct GridSizePreviewGeometry {
    std::int64_t columns = 0, rows = 0;
    double cell = 0;          // side of every square
    double cornerRadius = 0;  // continuous corners
    graphics::Point origin;   // top-left of the first square; negative when the grid overhangs
    static constexpr double gap = 2;

    // The square of `row` (0 at the top) and `column` (0 at the left).
    graphics::Rect square(std::int64_t row, std::int64_t column) const {
        return {origin.x + double(column) * (cell + gap), origin.y + double(row) * (cell + gap), cell, cell};
    }
    friend bool operator==(const GridSizePreviewGeometry&, const GridSizePreviewGeometry&) = default;
};

// A miniature of a page grid, drawn beside the grid-size fields: a faint rounded background
// and, inside a 12-point margin, one tinted square per cell, centred both ways. A grid size
// outside 1 to 32 either way draws the background only, so a typed size that is not valid yet
// shows no grid at all. One accessibility element ("Grid preview: 9 by 6"), its children
// ignored. It reads the size from the binding and follows it (and the language) by itself; it
// never writes the binding.
class GridSizePreview : public ui::View {
public:
    static constexpr double canvasInset = 12;

    static std::shared_ptr<GridSizePreview> create(ui::Binding<GridSize> gridSize);

    GridSize gridSize() const { return shown_; }
    // The squares of `size` on a canvas of `canvas` points; nothing when either dimension lies
    // outside 1 to 32. Cells of a point or less become exactly one point, so a large grid in a
    // small canvas may overhang it.
    static std::optional<GridSizePreviewGeometry> geometry(GridSize size, graphics::Size canvas);

    bool isFlipped() const override { return true; }
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit GridSizePreview(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }

private:
    void showBoundSize();
    void refreshLabel();
    std::optional<ui::Binding<GridSize>> binding_;
    GridSize shown_;
    ui::BindingObservation observation_;
    std::unique_ptr<LanguageChangeObserver> language_;
};

}  // namespace vintrel
