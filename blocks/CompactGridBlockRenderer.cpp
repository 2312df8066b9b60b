/*
 * Builds the layer tree of a compact block in the grid, small-grid and list styles, and reports
 * where each text and application landed. makeLayer reads the settings, lets layOutHeader divide
 * the block into a header row and a content area, then fills the content through layOutIcons and
 * addApplicationIcons, or through addListRows. Layout runs in block coordinates with y pointing
 * up, so the first row has the largest y; makeLayer shifts the rectangles to page coordinates
 * once, at the end. Lengths from the block are multiplied by the layout scale `s`, while `d` is
 * device pixels per point. Grid caption pictures outlive a call in one shared cache.
 */
#include "blocks/CompactGridBlockRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/BlockTextRaster.h"
#include "blocks/CompactBlockDrawing.h"
#include "catalog/ApplicationIconRaster.h"
#include "document/CompactBlockSettings.h"
#include "grid/BlockApplicationCaptionGeometry.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using namespace CompactBlockDrawing;
using graphics::Color;
using graphics::Font;
using graphics::FontWeight;
using graphics::Rect;
using graphics::TextAlignment;

namespace {

// Keeps an exact fit from being lost to rounding: four 40-point icons with 10-point gaps in 190
// points give 200 / 50, which must count as 4 even if the quotient comes out a hair lower.
constexpr double kFitTolerance = 0.0000001;
constexpr double kListFitTolerance = 0.000001;
// A grid caption is at most 0.8 of the 28-point caption strip of an application tile.
constexpr double kLargestGridCaptionFontSize = 22.4;
// Used for the slot width, the layer's transform and contents scale, and the transition target's
// font size and raster; these agree only while they share this one factor.
constexpr double kDisclosureEnlargement = 1.5;
constexpr const char* kDisclosureGlyph = "›";
constexpr const char* kEmptyLabelKey = "Empty block";

// Values as the snapshot stores them, before the layout scale; layOutHeader multiplies them by
// `s`.
struct StyleMetrics {
    double contentInset;
    double headerSpacing;
};

StyleMetrics styleMetrics(CompactBlockStyle style, const DashboardBlockSnapshot& b) {
    switch (style) {
        case CompactBlockStyle::grid: return {b.compactGridContentInset, b.compactGridHeaderSpacing};
        case CompactBlockStyle::smallGrid: return {b.compactSmallGridContentInset, b.compactSmallGridHeaderSpacing};
        case CompactBlockStyle::list: return {b.compactListContentInset, b.compactListHeaderSpacing};
    }
    // Reached only by a value outside the three enumerators; the block is then laid out without
    // inset or spacing.
    return {0, 0};
}

// The header row and the content area below it, block coordinates.
struct Header {
    double fontSize = 0;   // F
    double rowHeight = 0;  // R
    double rowBottom = 0;  // T
    Rect content;
    Rect title;
    // Set only when the count is shown, so it may be dereferenced only under the same condition.
    std::optional<Rect> count;
    // The room for the mark after its enlargement; dividing the width by kDisclosureEnlargement
    // gives the box the glyph is set in.
    Rect disclosureSlot;
};

// Shares the row's width in order of priority: the disclosure slot first, then its gap, the count,
// the count's gap, and last the title, which takes what is left and is the part that gets
// truncated. With W = 100, s = 1, a 6-point glyph and an 8-point count: S = 9, G = 6, A = 85, C =
// 8, K = 8, so the title gets at most 69. The header is computed even when the title is hidden,
// because the result reports a title rectangle either way.
Header layOutHeader(const DashboardBlockSnapshot& block, const CompactBlockSettings& settings, CompactBlockStyle style,
                    graphics::Size size, double s, double d, const std::string& title, const std::string& countText,
                    bool showsCount) {
    const StyleMetrics metrics = styleMetrics(style, block);
    Header header;
    const double x = s * metrics.contentInset;
    const double y = s * metrics.headerSpacing;
    header.fontSize = s * block.compactTitleFontSize;
    // At least 22 points before scaling: a 13-point title gives ceil(16.25) = 17 and so 22, a
    // 20-point title gives 25.
    header.rowHeight = s * std::max(std::ceil(1.25 * block.compactTitleFontSize), 22.0);
    // The row hangs 10 scaled points below the top edge. In a block too short for that its bottom
    // stops at 0, which leaves no content height under a shown title.
    header.rowBottom = std::max(size.height - 10 * s - header.rowHeight, 0.0);
    const double width = std::max(size.width - 2 * x, 1.0);
    // With the title hidden the content takes the block's full height, less the spacing above and
    // below.
    const double available = settings.showsTitle ? header.rowBottom : size.height;
    header.content = Rect(x, y, width, std::max(available - 2 * y, 0.0));

    const double F = header.fontSize;
    const double R = header.rowHeight;
    const double T = header.rowBottom;
    const double W = width;
    const double g = measuredWidth(kDisclosureGlyph, Font::system(F, FontWeight::medium()), d);
    // The W - 1 limit holds back a point for the title, so in a very narrow block the mark shrinks
    // before the title vanishes. The gaps and the count below are limited the same way.
    const double S = std::min(std::max(W - 1, 0.0), kDisclosureEnlargement * g);
    const double G = std::min(6 * s, std::max(W - S - 1, 0.0));
    const double A = std::max(W - S - G, 1.0);
    double C = 0, K = 0;
    if (showsCount) {
        C = std::min(std::max(A - 1, 0.0), measuredWidth(countText, Font::system(F, FontWeight::medium()), d));
        K = std::min(8 * s, std::max(A - C - 1, 0.0));
    }
    const double L = std::min(measuredWidth(title, Font::system(F, FontWeight::semibold()), d), std::max(A - C - K, 1.0));
    // Title, count and mark are centred as one group, so the title alone sits left of the block's
    // middle. C and K are 0 without a count.
    const double titleX = size.width / 2 - (C + K + L + G + S) / 2;
    header.title = Rect(titleX, T, L, R);
    double slotX = header.title.maxX() + G;
    if (showsCount) {
        header.count = Rect(header.title.maxX() + K, T, C, R);
        slotX = header.count->maxX() + G;
    }
    header.disclosureSlot = Rect(slotX, T, S, R);
    return header;
}

// The disclosure mark is enlarged about the centre of its visible ink, so the glyph sits
// optically centred in its slot whatever the font's side bearings.
std::shared_ptr<layers::TextLayer> makeDisclosureLayer(const Header& header, double d) {
    // The box is the slot's width before enlargement, so the transformed layer spans the slot
    // again.
    const double F = header.fontSize;
    const double R = header.rowHeight;
    const double boxWidth = header.disclosureSlot.width() / kDisclosureEnlargement;
    auto layer = makeTextLayer("compactBlockDisclosure", kDisclosureGlyph,
                               {FontWeight::medium(), F, Color::white(1, 0.65), TextAlignment::left, false,
                                kDisclosureEnlargement * d});
    layer->setBounds({0, 0, boxWidth, R});
    // Ink is measured from the top while layers measure from the bottom, hence R - midY: in a
    // 22-point row, ink centred 13 points down gives a = 9. If the glyph can't be rastered or has
    // no ink, the row's middle is used.
    const double scale = BlockTextRaster::screenScale();
    double a = R / 2;
    if (auto raster = BlockTextRaster::raster({kDisclosureGlyph, F, FontWeight::medium(), {boxWidth, R}, scale,
                                               TextAlignment::left}))
        if (auto ink = BlockTextRaster::inkBounds(*raster, scale)) a = R - ink->midY();
    // The anchor fraction and the position must use the same `a`: the transform scales about the
    // anchor, so the ink's centre keeps its height in the row. A zero row height would otherwise
    // divide by zero.
    layer->setAnchorPoint({0.5, R > 0 ? a / R : 0.5});
    layer->setPosition({header.disclosureSlot.midX(), header.rowBottom + a});
    layer->setTransform(graphics::Transform3D::scale(kDisclosureEnlargement, kDisclosureEnlargement, 1));
    return layer;
}

std::optional<graphics::Image> rasterImage(const BlockTextRaster::TextSpec& spec) {
    if (auto raster = BlockTextRaster::raster(spec)) return raster->image;
    return std::nullopt;
}

// The first pixel row, from the top, holding a pixel of the white text itself: alpha not 0
// and colour not black, so the captions' black shadow does not count.
// Read a pixel at a time (it stops at the first ink): bytes() would keep a second copy of
// every caption.
std::optional<int> firstTextInkRow(const graphics::Image& image) {
    // Rows are scanned from the top, so the first hit is the highest ink. A picture without any
    // text ink gives nullopt, which callers must keep apart from row 0.
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const graphics::PremultipliedPixel p = image.pixel(x, y);
            if (p.a != 0 && (p.r != 0 || p.g != 0 || p.b != 0)) return y;
        }
    return std::nullopt;
}

// Applications' names under their icons, drawn once per name, size and scale, and cut to
// their ink once per cut: a block built again (an edit, a resize, a page rebuilt) shows the
// pictures it showed before. Keyed as block text is, but kept apart from it: a caption is
// centred on its ink and casts a shadow, so its pixels are not the block text raster's.
graphics::CostCache<std::string, graphics::Image>& gridCaptions() {
    // Allocated once and not deleted, so no destructor runs for it at exit. The budget is 4 × 2^20
    // = 4,194,304, and each picture is charged its byteCount; full captions and their cuts share
    // it.
    static auto* captions = new graphics::CostCache<std::string, graphics::Image>(std::size_t(4) << 20);
    return *captions;
}

// `key` has to cover everything that affects the pixels, since a hit is returned without looking
// at the other arguments. A failed drawing is not stored, so the next call tries again.
std::optional<graphics::Image> gridCaption(const std::string& key, const std::string& name, double fontSize,
                                           graphics::Size size, double scale) {
    if (auto kept = gridCaptions().object(key)) return *kept;
    auto drawn = ApplicationIconRaster::titleImage(name, fontSize, size, scale);
    if (drawn) gridCaptions().setObject(key, *drawn, drawn->byteCount());
    return drawn;
}

// `caption` (the picture kept under `key`) without its `top` rows above the ink.
graphics::Image gridCaptionBelow(const std::string& key, const graphics::Image& caption, int top) {
    if (top == 0) return caption;
    // The number of rows removed is part of the key because the same caption can stand beside
    // different neighbours and need a different cut.
    const std::string cutKey = key + "|" + std::to_string(top);
    if (auto kept = gridCaptions().object(cutKey)) return *kept;
    // The rectangle is in pixels counted from the top, not in points. Callers make sure `top` is
    // less than the picture's height, so at least one row remains.
    graphics::Image cut = caption.cropped(Rect(0, top, caption.pixelWidth(), caption.pixelHeight() - top));
    if (!cut.isNull()) gridCaptions().setObject(cutKey, cut, cut.byteCount());
    return cut;
}

using Layout = CompactGridBlockRenderer::ApplicationIconLayout;

// Works out the grid in block coordinates: icon and caption sizes first, then how many columns and
// rows fit, then the rectangle that itemFrame places cells in. `applicationCount` is the count
// after the preview limit.
Layout layOutIcons(CompactBlockStyle style, const DashboardBlockSnapshot& block, const CompactBlockSettings& settings,
                   const Rect& content, std::size_t applicationCount, double s, double d) {
    Layout layout;
    layout.contentRect = content;
    const bool names = style == CompactBlockStyle::grid && block.showsCompactGridApplicationTitles;
    // The cap applies to the unscaled size; `s` comes in afterwards, both here in the caption
    // height and in captionFontSize below.
    const double captionFont = std::min(block.compactApplicationTitleFontSize, kLargestGridCaptionFontSize);
    layout.captionHeight = names ? ApplicationIconRaster::compactTitleHeight(captionFont, s, d) : 0;
    layout.iconTitleSpacing = names ? s * block.compactGridIconTitleSpacing : 0;
    const bool small = style == CompactBlockStyle::smallGrid;
    layout.columnSpacing = s * (small ? block.compactSmallGridItemSpacing : block.compactGridItemSpacing);
    layout.rowSpacing = s * (small ? block.compactSmallGridVerticalItemSpacing : block.compactGridVerticalItemSpacing);
    layout.iconSize = small ? s * 23 * block.compactSmallGridIconScale / 100
                            : s * block.compactGridReferenceIconSize * block.compactGridIconScale / 100;
    // The extra spacing in the dividend balances the last column, which needs no gap after it: 200
    // points with 40-point icons and 10-point gaps gives 210 / 50 = 4.2, so 4 columns. Rows are
    // counted the same way from the item height.
    layout.columns =
        fittingCount(layout.columnSpacing + content.width(), layout.columnSpacing + layout.iconSize, kFitTolerance);
    layout.itemHeight = layout.iconTitleSpacing + layout.captionHeight + layout.iconSize;
    const std::int64_t rows =
        fittingCount(layout.rowSpacing + content.height(), layout.rowSpacing + layout.itemHeight, kFitTolerance);
    layout.visibleCount = std::min<std::int64_t>(layout.columns * rows, static_cast<std::int64_t>(applicationCount));
    // Normally the grid is as tall as all the rows that fit, so a few applications start at its
    // top. When centred, only filled rows count, rounded up: 5 applications in 4 columns give (5 +
    // 3) / 4 = 2 rows. Zero columns must not reach the division.
    std::int64_t rowsUsed = rows;
    if (settings.verticalLayout == CompactBlockVerticalLayout::centered)
        rowsUsed = layout.columns > 0 ? (layout.visibleCount + layout.columns - 1) / layout.columns : 0;
    const double columns = static_cast<double>(layout.columns);
    // The width covers all columns even when fewer are filled, so a short row stays at the left: 4
    // columns of 40 with gaps of 10 are 190 wide, and in 200 points the grid starts 5 in.
    const double gridWidth = layout.iconSize * columns + layout.columnSpacing * (layout.columns >= 2 ? columns - 1 : 0);
    const double gridHeight = layout.itemHeight * static_cast<double>(rowsUsed) +
                              layout.rowSpacing * static_cast<double>(std::max<std::int64_t>(rowsUsed - 1, 0));
    layout.gridRect = Rect(content.minX() + std::max((content.width() - gridWidth) / 2, 0.0),
                           content.midY() - gridHeight / 2, gridWidth, gridHeight);
    layout.captionFontSize = s * captionFont;
    layout.captionSpacing = s * block.blockApplicationTitleSpacing;
    layout.itemWidth = layout.iconSize;
    return layout;
}

// What alignCaptionsByInk needs to know about a cell beyond its target. The list of these runs
// parallel to the targets, index by index.
struct DrawnCell {
    std::shared_ptr<layers::Layer> caption;  // null without names
    Rect iconFrame;                          // cell coordinates
    std::string captionKey;                  // its picture's in the kept captions
};

// Lines the names of each row of cells up on one height by their ink: the tallest letters of
// the row touch the line `iconTitleSpacing` below the row's lowest icon.
void alignCaptionsByInk(std::vector<CompactBlockApplicationTarget>& targets, const std::vector<DrawnCell>& cells,
                        const Layout& layout) {
    // Must be positive, or the loop below would not advance; addApplicationIcons returns early
    // when there are no columns.
    const std::size_t columns = static_cast<std::size_t>(layout.columns);
    for (std::size_t start = 0; start < targets.size(); start += columns) {
        const std::size_t end = std::min(targets.size(), start + columns);
        // Cells of one row share the same bottom edge and height, so icon edges in cell
        // coordinates can be compared directly across them.
        double iconBottom = INFINITY;
        std::optional<int> inkTop;
        for (std::size_t i = start; i < end; ++i) {
            iconBottom = std::min(iconBottom, cells[i].iconFrame.minY());
            if (!cells[i].caption) continue;
            if (auto row = firstTextInkRow(cells[i].caption->contents()))
                inkTop = inkTop ? std::min(*inkTop, *row) : *row;
        }
        // A row whose captions show no text ink keeps the frames it was given at first.
        if (!inkTop) continue;
        for (std::size_t i = start; i < end; ++i) {
            auto& target = targets[i];
            if (!target.transitionNameTarget) continue;
            auto caption = target.layer->firstLayerWithNamePrefix("blockCaption:");
            if (!caption) continue;
            const graphics::Image& old = caption->contents();
            if (old.isNull() || *inkTop >= old.pixelHeight()) continue;
            // Every caption of the row loses the same number of pixel rows, the smallest blank
            // margin among them. Cutting each to its own ink would lift short letters and break
            // the line the names share.
            graphics::Image cropped = gridCaptionBelow(cells[i].captionKey, old, *inkTop);
            if (cropped.isNull()) continue;
            const Rect oldFrame = caption->frame();
            // The frame shrinks in proportion to the pixels so the text is not stretched: a
            // 20-point caption of 40 pixels that loses 6 becomes 20 × 34 / 40 = 17 points high.
            const double height = oldFrame.height() * cropped.pixelHeight() / old.pixelHeight();
            const Rect frame(oldFrame.minX(), iconBottom - layout.iconTitleSpacing - height, oldFrame.width(), height);
            caption->setFrame(frame);
            caption->setContents(cropped);
            const Rect cell = target.layer->frame();
            // The target must follow the moved and cropped layer, or the transition would start
            // from a place and picture no longer on screen. The rectangle is still in block
            // coordinates here.
            target.transitionNameTarget->rect = offset(frame, cell.origin);
            target.transitionNameImage = cropped;
        }
    }
}

// Adds one cell per visible application to `clip` and returns the targets in block coordinates. It
// goes in three passes: caption widths row by row, then the cells, then the alignment, which needs
// a whole row's pictures to exist.
std::vector<CompactBlockApplicationTarget> addApplicationIcons(const std::vector<ResolvedBlockApplication>& applications,
                                                               layers::Layer& clip, const Layout& layout, double d) {
    std::vector<CompactBlockApplicationTarget> targets;
    // A negative count is raised to 0 before the cast, since it would turn into a huge unsigned
    // number.
    const std::size_t count = std::min(applications.size(), static_cast<std::size_t>(std::max<std::int64_t>(layout.visibleCount, 0)));
    if (count == 0 || layout.columns <= 0) return targets;
    const bool names = layout.captionHeight > 0;
    const std::size_t columns = static_cast<std::size_t>(layout.columns);

    std::vector<double> captionWidths(count, 0);
    if (names) {
        const BlockApplicationCaptionGeometry::Bounds bounds{layout.contentRect.minX(), layout.contentRect.maxX()};
        // Widths are settled a row at a time because rowWidths takes the centres and natural
        // widths of all the row's captions together with the content's edges; a caption may
        // therefore differ in width from its cell.
        for (std::size_t start = 0; start < count; start += columns) {
            const std::size_t end = std::min(count, start + columns);
            std::vector<double> centres, naturals;
            for (std::size_t i = start; i < end; ++i) {
                centres.push_back(layout.itemFrame(static_cast<std::int64_t>(i)).midX());
                naturals.push_back(ApplicationIconRaster::cachedTitleWidth(applications[i].resolved.application.name,
                                                                           layout.captionFontSize));
            }
            const auto widths = BlockApplicationCaptionGeometry::rowWidths(centres, naturals, layout.captionSpacing, bounds);
            // An entry missing from the answer becomes width 0, and such a cell gets no name
            // target below.
            for (std::size_t i = start; i < end; ++i) captionWidths[i] = i - start < widths.size() ? widths[i - start] : 0;
        }
    }

    std::vector<DrawnCell> cells;
    targets.reserve(count);
    cells.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& application = applications[i];
        const AppItem& item = application.resolved.application;
        const Rect cellFrame = layout.itemFrame(static_cast<std::int64_t>(i));
        auto cell = layers::Layer::create();
        cell->setFrame(cellFrame);
        clip.addSublayer(cell);

        const double mid = cellFrame.width() / 2;
        // With y pointing up, the icon box fills the top of the cell and the caption starts at its
        // bottom; iconTitleSpacing is what remains between them.
        const Rect box(mid - layout.iconSize / 2, cellFrame.height() - layout.iconSize, layout.iconSize, layout.iconSize);
        const Rect iconFrame = ApplicationIconRaster::fittedIconFrame(item.cachedIconImage, box, true);
        cell->addSublayer(makeIconLayer("compactGridIcon", item.cachedIconImage, iconFrame, d));

        CompactBlockApplicationTarget target{cellFrame, offset(iconFrame, cellFrame.origin), std::nullopt, application,
                                             cell, std::nullopt};
        DrawnCell drawn{nullptr, iconFrame};
        if (names) {
            const double width = captionWidths[i];
            const Rect captionFrame(mid - width / 2, 0, width, layout.captionHeight);
            auto caption = layers::Layer::create();
            // alignCaptionsByInk finds the layer again by this prefix, so the two must change
            // together.
            caption->setName("blockCaption:" + item.name);
            caption->setFrame(captionFrame);
            caption->setContentsScale(d);
            const graphics::Size captionSize{width, layout.captionHeight};
            // The key is built from the values the picture is drawn with, including its size and
            // `d`, so a caption given another width gets a picture of its own.
            drawn.captionKey = BlockTextRaster::textKey({item.name, layout.captionFontSize, FontWeight::medium(), captionSize, d});
            const auto raster = gridCaption(drawn.captionKey, item.name, layout.captionFontSize, captionSize, d);
            if (raster) caption->setContents(*raster);
            cell->addSublayer(caption);
            drawn.caption = caption;
            if (width > 0) {
                target.transitionNameTarget = CompactBlockTitleTarget{
                    offset(captionFrame, cellFrame.origin), layout.captionFontSize,
                    CompactBlockTitleTransitionStyle::morph, std::nullopt, std::nullopt};
                target.transitionNameImage = raster;
            }
        }
        targets.push_back(std::move(target));
        cells.push_back(std::move(drawn));
    }
    if (names) alignCaptionsByInk(targets, cells, layout);
    return targets;
}

// Stacks full-width rows, each with an icon at the left and a name beside it, and returns their
// targets in block coordinates. Rows that don't fit are left out.
std::vector<CompactBlockApplicationTarget> addListRows(const DashboardBlockSnapshot& block,
                                                       const std::vector<ResolvedBlockApplication>& applications,
                                                       const CompactBlockSettings& settings, layers::Layer& clip,
                                                       const Rect& content, double s, double d) {
    std::vector<CompactBlockApplicationTarget> targets;
    if (applications.empty()) return targets;
    const double I = s * 26 * block.compactListIconScale / 100;
    const double Y = s * block.compactListItemSpacing;
    const double N = s * block.compactApplicationTitleFontSize;
    const Font captionFont = Font::system(N, FontWeight::medium());
    const double lineHeight = captionFont.metrics().lineHeight();
    const double rowHeight = std::max(lineHeight, I);
    const double X = s * block.compactListIconTitleSpacing;
    // No rows at all unless the icon, the gap and at least one point of name fit across.
    // Otherwise, 26-point rows with 4-point gaps in 100 points give 104 / 30 = 3.46, so 3 rows.
    const std::int64_t rows =
        X + I + 1 <= content.width() ? fittingCount(Y + content.height(), Y + rowHeight, kListFitTolerance) : 0;
    const std::size_t shown = std::min(applications.size(), static_cast<std::size_t>(rows));
    // Centring counts the rows shown; otherwise the list is as tall as the rows that fit, so a
    // short list begins at the top of that space.
    const double rowsUsed =
        static_cast<double>(settings.verticalLayout == CompactBlockVerticalLayout::centered ? static_cast<std::int64_t>(shown) : rows);
    // The top edge of the first row. Three 26-point rows with 4-point gaps are 86 high, so it lies
    // 43 above the content's middle.
    const double listTop = content.midY() + (rowHeight * rowsUsed + Y * std::max(rowsUsed - 1, 0.0)) / 2;

    for (std::size_t i = 0; i < shown; ++i) {
        const auto& application = applications[i];
        const AppItem& item = application.resolved.application;
        const double index = static_cast<double>(i);
        const Rect rowFrame(content.minX(), listTop - rowHeight * (index + 1) - Y * index, content.width(), rowHeight);
        auto row = layers::Layer::create();
        row->setName("compactListRow");
        row->setFrame(rowFrame);
        clip.addSublayer(row);

        const Rect iconFrame(0, rowHeight / 2 - I / 2, I, I);
        auto icon = makeIconLayer("compactListIcon", item.cachedIconImage, iconFrame, d);
        row->addSublayer(icon);
        const Rect captionFrame(iconFrame.maxX() + X, rowHeight / 2 - lineHeight / 2,
                                std::max(content.width() - iconFrame.maxX() - X, 1.0), lineHeight);
        auto caption = makeTextLayer("compactListCaption", item.name,
                                     {FontWeight::medium(), N, Color::white(), TextAlignment::left, true, d});
        caption->setFrame(captionFrame);
        row->addSublayer(caption);

        // The layer gets the whole square slot, while the transition needs the rectangle the image
        // itself covers in it.
        const Rect drawnIcon = ApplicationIconRaster::fittedIconFrame(item.cachedIconImage, iconFrame, false);
        targets.push_back({rowFrame, offset(drawnIcon, rowFrame.origin),
                           CompactBlockTitleTarget{offset(captionFrame, rowFrame.origin), N,
                                                   CompactBlockTitleTransitionStyle::morph, std::nullopt, std::nullopt},
                           application, row, std::nullopt});
    }
    return targets;
}

CompactBlockTitleTarget textTarget(const Rect& rect, double fontSize) {
    return {rect, fontSize, CompactBlockTitleTransitionStyle::morph, std::nullopt, std::nullopt};
}

}  // namespace

// Cells run left to right and then down from the grid's top-left corner: with 4 columns, index 5
// is column 1, row 1. Without columns it gives the first cell's place, which avoids a remainder by
// zero.
Rect CompactGridBlockRenderer::ApplicationIconLayout::itemFrame(std::int64_t index) const {
    if (columns <= 0) return Rect(gridRect.minX(), gridRect.maxY() - itemHeight, itemWidth, itemHeight);
    const double column = static_cast<double>(index % columns);
    const double row = static_cast<double>(index / columns);
    return Rect(gridRect.minX() + (itemWidth + columnSpacing) * column,
                gridRect.maxY() - itemHeight * (row + 1) - rowSpacing * row, itemWidth, itemHeight);
}

CompactBlockRenderResult CompactGridBlockRenderer::makeLayer(const DashboardBlockSnapshot& block, const Rect& frame,
                                                             const CompactBlockRenderOptions& options) const {
    const double s = options.layoutScale;
    const double d = options.displayScale;
    const graphics::Size size{frame.width(), frame.height()};
    const graphics::Point origin = frame.origin;

    const CompactBlockSettings settings = CompactBlockSettings::fromPayload(block.record.compactPresentation.configuration);
    const bool showsCount = settings.showsTitle && settings.showsApplicationCount;

    // 16 points for a height of 100 at s = 1; from a height of 162.5 the limit of 26 applies.
    const double cornerRadius = std::min(0.16 * size.height, 26 * s);
    auto root = layers::Layer::create();
    root->setFrame(frame);
    root->setCornerRadius(cornerRadius);
    root->setCornerCurve(graphics::CornerStyle::continuous);
    auto clip = layers::Layer::create();
    clip->setFrame({0, 0, size.width, size.height});
    clip->setCornerRadius(cornerRadius);
    clip->setCornerCurve(graphics::CornerStyle::continuous);
    // Only this inner layer cuts its content to the rounded shape. It starts at the root's origin,
    // so block coordinates serve for its sublayers unchanged.
    clip->setMasksToBounds(true);
    root->addSublayer(clip);

    const std::string title = displayTitle(block);
    // Counts all of the block's applications, not just those left after the preview limit below.
    const std::string countText = std::to_string(block.applications.size());
    const Header header = layOutHeader(block, settings, style_, size, s, d, title, countText, showsCount);
    const double F = header.fontSize;

    std::shared_ptr<layers::TextLayer> disclosure;
    if (settings.showsTitle) {
        auto titleLayer = makeTextLayer("compactBlockTitle", title,
                                        {FontWeight::semibold(), F, Color::white(), TextAlignment::left, true, d});
        titleLayer->setFrame(header.title);
        clip->addSublayer(titleLayer);
        disclosure = makeDisclosureLayer(header, d);
        clip->addSublayer(disclosure);
    }
    if (showsCount) {
        auto countLayer = makeTextLayer("compactBlockCount", countText,
                                        {FontWeight::medium(), F, Color::white(1, 0.65), TextAlignment::right, false, d});
        countLayer->setFrame(*header.count);
        clip->addSublayer(countLayer);
    }
    const Rect& content = header.content;
    const Rect emptyFrame(content.minX(), content.midY() - 10 * s, content.width(), 22 * s);
    const std::string emptyText = L10n::tr(kEmptyLabelKey);
    auto emptyLabel = makeTextLayer("compactBlockEmptyLabel", emptyText,
                                    {FontWeight::medium(), 12 * s, Color::white(1, 0.58), TextAlignment::center, false, d});
    emptyLabel->setFrame(emptyFrame);
    // The label is part of the tree either way and is merely transparent when there are
    // applications; its target, further down, is reported only for an empty block.
    emptyLabel->setOpacity(block.applications.empty() ? 1 : 0);
    clip->addSublayer(emptyLabel);

    std::vector<ResolvedBlockApplication> preview = block.applications;
    // A limit of 0 or less means no limit. The snapshot's own list stays whole because a copy is
    // shortened.
    if (settings.previewLimit > 0 && static_cast<std::size_t>(settings.previewLimit) < preview.size())
        preview.resize(static_cast<std::size_t>(settings.previewLimit));

    std::vector<CompactBlockApplicationTarget> targets;
    if (style_ == CompactBlockStyle::list) {
        targets = addListRows(block, preview, settings, *clip, content, s, d);
    } else if (!preview.empty()) {
        const Layout layout = layOutIcons(style_, block, settings, content, preview.size(), s, d);
        targets = addApplicationIcons(preview, *clip, layout, d);
    }

    CompactBlockRenderResult result;
    result.layer = root;
    result.transitionFrame = frame;
    result.surfaceFrame = Rect(0, 0, size.width, size.height);
    result.titleTarget = textTarget(offset(header.title, origin), F);
    result.showsTitle = settings.showsTitle;
    if (showsCount) result.countTarget = textTarget(offset(*header.count, origin), F);
    if (block.applications.empty()) {
        auto target = textTarget(offset(emptyFrame, origin), 12 * s);
        // Rastered at no less than 2 pixels per point, even where the display scale is lower.
        target.image = rasterImage({emptyText, 12 * s, FontWeight::medium(), emptyFrame.size, std::max(2.0, d),
                                    TextAlignment::center});
        result.emptyLabelTarget = target;
    }
    result.launchesApplications = style_ != CompactBlockStyle::smallGrid;
    // The single step from block to page coordinates. It has to come after alignCaptionsByInk has
    // rewritten the name rectangles, and must not run twice, or the origin would be added again.
    for (auto& target : targets) {
        target.rect = offset(target.rect, origin);
        target.transitionRect = offset(target.transitionRect, origin);
        if (target.transitionNameTarget) target.transitionNameTarget->rect = offset(target.transitionNameTarget->rect, origin);
    }
    result.applicationTargets = std::move(targets);
    if (settings.showsTitle) {
        result.disclosureFrame = offset(header.disclosureSlot, origin);
        const double boxWidth = header.disclosureSlot.width() / kDisclosureEnlargement;
        // `disclosure` was created under the same showsTitle condition, so it is set here. The
        // target states the enlarged font size, while the raster below is drawn at size F with
        // more pixels per point: d = 2 gives 3, and d = 1 gives 1.5, raised to 2.
        auto target = textTarget(offset(disclosure->frame(), origin), kDisclosureEnlargement * F);
        target.image = rasterImage({kDisclosureGlyph, F, FontWeight::medium(), {boxWidth, header.rowHeight},
                                    std::max(2.0, kDisclosureEnlargement * d), TextAlignment::left});
        result.disclosureTarget = target;
    }
    return result;
}

}  // namespace vintrel
