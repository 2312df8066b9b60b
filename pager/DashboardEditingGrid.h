#pragma once
#include <memory>

#include "document/GridSize.h"
#include "grid/GridGeometry.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/ui/View.h"

namespace vintrel {

namespace graphics {
class Painter;
}

// The cell lattice of the page grid in canvas coordinates (top-left origin, y down): the
// outer boundary is each cell grown by half a gap on every side.
struct DashboardEditingGridLayout {
    graphics::Rect gridRect;
    double cellWidth = 0;   // item width + column spacing
    double cellHeight = 0;  // item height + row spacing
    std::int64_t columns = 1;
    std::int64_t rows = 1;

    DashboardEditingGridLayout(const GridGeometry& geometry, const graphics::Rect& viewportFrame);
    // The lattice continued, dashed, over the rest of a canvas of `size`; nothing of it lies
    // inside the grid.
    graphics::Path exteriorPath(graphics::Size size) const;
    // The lines between the grid's cells.
    graphics::Path divisionsPath() const;
};

// The faint lattice the panel draws behind the pager in edit mode: the grid's outline, the
// lines between its cells (in the middles of the pager's gaps, as it uses the pager's grid
// style) and the lattice continued, dashed, to the canvas edges. No state, no interaction;
// the panel creates and places it. Main thread only.
class DashboardEditingGrid : public ui::View {
public:
    static std::shared_ptr<DashboardEditingGrid> create(const graphics::Rect& frame = {}) {
        return make<DashboardEditingGrid>(frame);
    }

    const GridSize& gridSize() const { return gridSize_; }
    void setGridSize(const GridSize& size);
    // The main grid's viewport in this view's (flipped) coordinates.
    const graphics::Rect& viewportFrame() const { return viewportFrame_; }
    void setViewportFrame(const graphics::Rect& frame);
    double topInset() const { return topInset_; }
    void setTopInset(double inset);
    double bottomInset() const { return bottomInset_; }
    void setBottomInset(double inset);

    // Draws the lattice for a canvas of `size` (top-down) on a display of `displayScale`
    // pixels per point: one-pixel lines on dense displays, one-point lines otherwise.
    void drawLattice(graphics::Painter& painter, graphics::Size size, double displayScale) const;

    bool isFlipped() const override { return true; }
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void viewDidChangeBackingProperties() override { setNeedsDisplay(); }

protected:
    explicit DashboardEditingGrid(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }

private:
    GridSize gridSize_{9, 6};
    graphics::Rect viewportFrame_;
    double topInset_ = 0;
    double bottomInset_ = 0;
};

}  // namespace vintrel
