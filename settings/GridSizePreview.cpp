/*
 * Draws a centred grid of rounded squares with the bound numbers of columns and rows, and presents
 * it to accessibility as one labelled image. A change of the binding is copied into shown_, from
 * which both the label and the drawing are made. The layout is worked out afresh on each draw from
 * that size and the current bounds.
 */
#include "settings/GridSizePreview.h"

#include <algorithm>
#include <string>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Application.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Color;
using graphics::CornerStyle;
using graphics::Path;

namespace {
constexpr std::int64_t largestDimension = 32;
constexpr double backgroundRadius = 14;
}  // namespace

std::optional<GridSizePreviewGeometry> GridSizePreview::geometry(GridSize size, graphics::Size canvas) {
    const auto drawable = [](std::int64_t n) { return n >= 1 && n <= largestDimension; };
    // Sizes outside 1 to 32 in either direction give no geometry, which also keeps zero out of the
    // divisions below; draw then shows the background alone.
    if (!drawable(size.columns) || !drawable(size.rows)) return std::nullopt;
    constexpr double gap = GridSizePreviewGeometry::gap;
    const double c = double(size.columns), r = double(size.rows);
    GridSizePreviewGeometry g;
    g.columns = size.columns;
    g.rows = size.rows;
    // The tighter direction decides, so the cells stay square. If the gap were 4, 5 columns by 4
    // rows on 196 × 112 would allow 36 across and 25 down, giving 25; the origin would then be
    // 27.5, 0.
    g.cell = std::min((canvas.width - (c - 1) * gap) / c, (canvas.height - (r - 1) * gap) / r);
    // Written as a negation so that NaN also ends up as 1. On a very small canvas the grid may
    // then be larger than the canvas, with a negative origin that keeps it centred.
    if (!(g.cell > 1)) g.cell = 1;
    // A fifth of the cell up to a cell of 20 points, then 4.
    g.cornerRadius = std::min(g.cell * 0.2, 4.0);
    g.origin = {(canvas.width - ((c - 1) * gap + g.cell * c)) / 2, (canvas.height - ((r - 1) * gap + g.cell * r)) / 2};
    return g;
}

std::shared_ptr<GridSizePreview> GridSizePreview::create(ui::Binding<GridSize> gridSize) {
    auto view = make<GridSizePreview>(graphics::Rect{});
    view->binding_ = gridSize;
    view->shown_ = gridSize.get();
    view->setAccessibilityElement(true);
    view->setAccessibilityChildrenIgnored(true);
    view->setAccessibilityRole("image");
    std::weak_ptr<GridSizePreview> weak = view;
    view->observation_ = gridSize.observe([weak] {
        if (auto self = weak.lock()) self->showBoundSize();
    });
    view->language_ = std::make_unique<LanguageChangeObserver>([weak] {
        // Only the label holds words, so a new language needs no redraw.
        if (auto self = weak.lock()) self->refreshLabel();
    });
    view->refreshLabel();
    return view;
}

void GridSizePreview::showBoundSize() {
    const GridSize size = binding_->get();
    if (size == shown_) return;  // the binding's owner may report changes of other fields too
    // Stored before refreshLabel, which builds its text from shown_.
    shown_ = size;
    refreshLabel();
    setNeedsDisplay();
}

void GridSizePreview::refreshLabel() {
    // Decimal digits as typed, never grouped: the label names the numbers in the fields.
    setAccessibilityLabel(
        L10n::tr("Grid preview: %@ by %@", {std::to_string(shown_.columns), std::to_string(shown_.rows)}));
}

void GridSizePreview::draw(graphics::Painter& painter, const graphics::Rect&) {
    const graphics::Rect b = bounds();
    painter.fill(Path::roundedRect(b, backgroundRadius, CornerStyle::continuous), Color::black(0.035));
    const graphics::Rect canvas = b.insetBy(canvasInset, canvasInset);
    const auto g = geometry(shown_, canvas.size);
    if (!g) return;
    const Color fill = ui::Application::shared().accentColor().withAlpha(0.13);
    const Color line = Color::black(0.13);
    graphics::StrokeStyle stroke;
    stroke.width = 0.75;
    for (std::int64_t row = 0; row < g->rows; ++row) {
        for (std::int64_t column = 0; column < g->columns; ++column) {
            // The geometry is relative to the inset canvas, so each square is shifted into the
            // view's coordinates.
            const graphics::Rect square = g->square(row, column).offsetBy(canvas.origin.x, canvas.origin.y);
            const Path path = Path::roundedRect(square, g->cornerRadius, CornerStyle::continuous);
            painter.fill(path, fill);
            painter.stroke(path, line, stroke);
        }
    }
}

}  // namespace vintrel
