/*
 * Builds and runs the block picker: a centred window with a header, a row of content choices and a
 * scrolling grid of size tiles. create() stores the inputs and derives the templates before
 * build() makes the views, and layout() places them from the top. A tile turns mouse and key
 * events into reportClick or reportDrag with its index; the picker adds the template and the
 * current choice, converts the point to top-down canvas coordinates and calls the host's callback.
 * Tiles and button actions hold the picker weakly, since it owns them.
 */
#include "blocks/BlockCreationOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Control.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Separator.h"
#include "platform/ui/StackView.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/FeatureDemo.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Color;
using graphics::Font;
using graphics::FontWeight;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {

// Fixed parts of the window, top to bottom: header, divider, content row, the grid's top and
// bottom margins, and what the error line adds.
constexpr double kHeaderHeight = 109, kDividerHeight = 1, kChoicesHeight = 58, kGridTop = 25, kGridBottom = 30;
// The window grows by the whole error height, but the label fills only the upper 15 points of it:
// layout() keeps the last 30 free as the margin below.
constexpr double kErrorHeight = 45, kSideMargin = 30;

std::string choiceTitle(BlockCreationContentChoice choice) {
    switch (choice) {
    case BlockCreationContentChoice::manual: return L10n::tr("Manual");
    case BlockCreationContentChoice::recentlyUsed: return L10n::tr("Recently Opened");
    case BlockCreationContentChoice::recentlyInstalled: return L10n::tr("Recently Installed");
    }
    return {};
}

// A content choice: a rounded pill, brighter when it is the chosen one (the button's state).
class ChoiceStyle : public ui::ButtonStyle {
public:
    // The 26 extra points are the 13 that labelRect takes off at each side, so the two must change
    // together: a label 60 wide makes a pill of 86 by 34.
    Size size(const ui::Button&, Size label) const override { return {label.width + 26, 34}; }
    Rect labelRect(const ui::Button&, const Rect& b) const override { return b.insetBy(13, 0); }
    // The style never dims the label itself; refreshChoices() sets the brightness through the text
    // colour.
    double labelOpacity(const ui::Button&) const override { return 1; }
    void draw(graphics::Painter& painter, const ui::Button& button) const override {
        const bool on = button.state();
        // A stroke straddles its path, so half a point of inset keeps the whole one-point edge
        // inside the bounds.
        const auto shape = graphics::Path::roundedRect(button.bounds().insetBy(0.5, 0.5), 10, graphics::CornerStyle::continuous);
        painter.fill(shape, Color::white(1, on ? 0.18 : 0.055));
        graphics::StrokeStyle line;
        line.width = 1;
        painter.stroke(shape, Color::white(1, on ? 0.52 : 0.13), line);
    }
};

// The label of a miniature: its caption under a compact one, its size inside another.
class PaletteLabelView : public ui::View {
public:
    static std::shared_ptr<PaletteLabelView> create(BlockPaletteTemplate palette, double captionFontSize) {
        auto view = make<PaletteLabelView>(Rect{});
        view->template_ = std::move(palette);
        view->captionFontSize_ = captionFontSize;
        return view;
    }
    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(Point) override { return nullptr; }
    // The miniature's card, centred in the bounds.
    static Rect surface(const BlockPaletteTemplate& palette, const Rect& b) {
        const Size size = palette.miniatureSize();
        return {b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height};
    }
    void draw(graphics::Painter& painter, const Rect&) override {
        const Rect surface = PaletteLabelView::surface(template_, bounds());
        if (template_.kind == BlockCreationKind::standardGroup) {
            // The caption stands under the miniature, as under an application's icon.
            const graphics::TextLine caption(template_.label(), Font::system(captionFontSize_, FontWeight::medium()), Color::white());
            // Text is drawn from its baseline, so the ascent is added to put the top of the
            // letters 9 points below the card.
            caption.draw(painter, {surface.midX() - caption.width() / 2, surface.maxY() + 9 + caption.ascent()});
        } else {
            // Nine percent of the card's width, kept between 10 and 17 points: a card 100 wide
            // gets 10, one of 150 gets 13.5 and one of 200 gets 17.
            const double fontSize = std::min(std::max(surface.width() * 0.09, 10.0), 17.0);
            const graphics::TextLine label(template_.label(), Font::system(fontSize, FontWeight::medium()), Color::white(1, 0.9));
            // Centres the letters' height, not their baseline: with an ascent of 12 and a descent
            // of 4 the baseline stands 4 below the middle, and the text reaches 8 to either side.
            label.draw(painter, {surface.midX() - label.width() / 2, surface.midY() + (label.ascent() - label.descent()) / 2});
        }
    }

protected:
    explicit PaletteLabelView(const Rect& frame) : View(frame) {}
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }

private:
    BlockPaletteTemplate template_;
    double captionFontSize_ = 12;
};

// The miniature of a template, centred in its frame: a card that is a layer's fill and edge,
// which the window keeps once drawn, under its label.
class PaletteArtworkView : public ui::View {
public:
    static std::shared_ptr<PaletteArtworkView> create(BlockPaletteTemplate palette, double captionFontSize) {
        auto view = make<PaletteArtworkView>(Rect{});
        // Copied, not moved: the size and kind are still read from `palette` below, and the label
        // takes it over only at the end.
        view->template_ = palette;
        // The tile around the artwork carries the spoken label, so the miniature would only repeat
        // it.
        view->setAccessibilityHidden(true);
        view->card_ = ui::View::create();
        auto& card = *view->card_->layer();
        const Size size = palette.miniatureSize();
        const bool compact = palette.kind == BlockCreationKind::standardGroup;
        card.setBackgroundColor(Color::white(1, 0.12));
        // The compact card's corner grows without a limit, 18 percent of its shorter side. The
        // others take 16 percent up to 24 points: a shorter side of 100 gives 16, one of 160 gives
        // 24 instead of 25.6.
        card.setCornerRadius(compact ? std::min(size.width, size.height) * 0.18 : std::min(std::min(size.width, size.height) * 0.16, 24.0));
        card.setCornerCurve(graphics::CornerStyle::continuous);
        card.setBorderWidth(1);
        card.setBorderColor(Color::white(1, 0.4));
        view->addSubview(view->card_);
        view->label_ = PaletteLabelView::create(std::move(palette), captionFontSize);
        view->addSubview(view->label_);
        return view;
    }
    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(Point) override { return nullptr; }
    void layout() override {
        // A negative inset widens the frame by half its height above and below: 112 points become
        // 224 around the same centre.
        card_->setFrame(PaletteLabelView::surface(template_, bounds()));
        // The compact template's caption hangs below the card as an application's does, past
        // the miniature's frame at large caption sizes: the label gets room around the card
        // (centred on it, as the card is) rather than the frame's edge cutting the letters.
        label_->setFrame(bounds().insetBy(0, -bounds().height() / 2));
    }

protected:
    explicit PaletteArtworkView(const Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    BlockPaletteTemplate template_;
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<PaletteLabelView> label_;
};

// One size tile: a rounded card holding the miniature. It tells the picker about a click, or,
// once the press has moved 5 points, about a drag and its end instead. Tab reaches it as a
// control: Space or Return then adds its block, as a click does.
class PaletteTileView : public ui::Control {
public:
    // `index` is the tile's place in the picker's templates, and the one thing a report names the
    // tile by.
    static std::shared_ptr<PaletteTileView> create(std::weak_ptr<BlockCreationOverlay> picker, std::size_t index,
                                                   const BlockPaletteTemplate& palette, double captionFontSize) {
        auto tile = make<PaletteTileView>(Rect{});
        tile->picker_ = std::move(picker);
        tile->index_ = index;
        tile->artwork_ = PaletteArtworkView::create(palette, captionFontSize);
        tile->addSubview(tile->artwork_);
        tile->setAccessibilityRole("button");
        tile->setAccessibilityLabel(L10n::tr("Add block %@", {palette.label()}));
        // The card is the layer's own fill and edge, which the window keeps once drawn: every
        // tile and every new picker shows the same shapes.
        auto& card = *tile->layer();
        card.setBackgroundColor(Color::white(1, 0.055));
        card.setCornerRadius(18);
        card.setCornerCurve(graphics::CornerStyle::continuous);
        card.setBorderWidth(1);
        card.setBorderColor(Color::white(1, 0.1));
        return tile;
    }
    bool isFlipped() const override { return true; }
    // The artwork takes the full width and a band 112 points high in the middle of the tile.
    void layout() override { artwork_->setFrame({0, (bounds().size.height - 112) / 2, bounds().size.width, 112}); }
    std::optional<FocusRingShape> focusRingShape() const override { return FocusRingShape{bounds(), 18}; }
    void keyDown(const ui::Event& event) override {
        // Return and keypad Enter are handled here and go the way of an accessibility press; every
        // other key is left to the control.
        if (isPlainKey(event, ui::KeyCode::returnKey) || isPlainKey(event, ui::KeyCode::keypadEnter)) {
            accessibilityPerformPress();
            return;
        }
        ui::Control::keyDown(event);
    }
    void mouseDown(const ui::Event& event) override {
        // Nothing is reported on the press, since it may still become a click or a drag. The start
        // is kept in window coordinates, the same as the later events are measured in.
        pressed_ = true;
        dragging_ = false;
        start_ = event.locationInWindow();
    }
    void mouseDragged(const ui::Event& event) override {
        if (!pressed_) return;
        const Point p = event.locationInWindow();
        // The distance counts only until the drag begins: a move of 3 across and 4 down is 5
        // points and starts it, and coming back near the start afterwards does not turn it into a
        // click again.
        if (!dragging_ && std::hypot(p.x - start_.x, p.y - start_.y) < BlockCreationOverlay::dragDistance) return;
        dragging_ = true;
        if (auto picker = picker_.lock()) picker->reportDrag(index_, p, false);
    }
    void mouseUp(const ui::Event& event) override {
        // Clears the press as it reads it, so a release without a press, or after a cancelled one,
        // does nothing.
        if (!std::exchange(pressed_, false)) return;
        auto picker = picker_.lock();
        if (!picker) return;
        // A drag ends wherever the pointer is, usually far outside the tile, while a click counts
        // only when released over it. The locked picker also keeps this tile alive through the
        // callback, as `dragging_` is written after it.
        if (dragging_) picker->reportDrag(index_, event.locationInWindow(), true);
        else if (bounds().contains(convertPointFrom(event.locationInWindow(), nullptr))) picker->reportClick(index_);
        dragging_ = false;
    }
    // Clearing both flags makes a later move or release of the same press go unreported.
    void mouseCancelled(const ui::Event&) override { pressed_ = dragging_ = false; }
    bool accessibilityPerformPress() override {
        if (auto picker = picker_.lock()) picker->reportClick(index_);
        return true;
    }

protected:
    explicit PaletteTileView(const Rect& frame) : ui::Control(frame) {}
    friend class ui::View;
    // The card is the layer's own fill and edge.
    bool drawsOwnContent() const override { return false; }

private:
    std::weak_ptr<BlockCreationOverlay> picker_;
    std::size_t index_ = 0;
    std::shared_ptr<PaletteArtworkView> artwork_;
    bool pressed_ = false, dragging_ = false;
    Point start_;
};

// The grid's document: tiles laid out by hand in adaptive columns.
class PaletteGridView : public ui::View {
public:
    static std::shared_ptr<PaletteGridView> create() { return make<PaletteGridView>(Rect{}); }
    bool isFlipped() const override { return true; }
    // The height all rows need at `width`, margins included. It must use the same column count as
    // layout(), or the last row would be cut off or leave a gap.
    double contentHeight(double width) const {
        const int columns = BlockCreationOverlay::columnCount(width);
        const std::size_t count = subviews().size();
        // Division rounded up: 7 tiles in 3 columns are (7 + 2) / 3 = 3 rows. Without tiles there
        // are no rows and no gaps, only the 55 points of the margins.
        const std::size_t rows = (count + std::size_t(columns) - 1) / std::size_t(columns);
        return kGridTop + double(rows) * BlockCreationOverlay::tileHeight +
               double(rows > 0 ? rows - 1 : 0) * BlockCreationOverlay::tileSpacing + kGridBottom;
    }
    void layout() override {
        const double width = bounds().size.width;
        const int columns = BlockCreationOverlay::columnCount(width);
        // The columns share evenly what the side margins and the gaps between them leave, so a row
        // always fills the width.
        const double tileWidth = (width - 2 * kSideMargin - (columns - 1) * BlockCreationOverlay::tileSpacing) / columns;
        // The tiles are the only subviews, and their order is the reading order; any other subview
        // would take up a place in the grid.
        const auto& tiles = subviews();
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const double column = double(i % std::size_t(columns)), row = double(i / std::size_t(columns));
            tiles[i]->setFrame({kSideMargin + column * (tileWidth + BlockCreationOverlay::tileSpacing),
                                kGridTop + row * (BlockCreationOverlay::tileHeight + BlockCreationOverlay::tileSpacing), tileWidth,
                                BlockCreationOverlay::tileHeight});
        }
    }

protected:
    explicit PaletteGridView(const Rect& frame) : View(frame) {}
    friend class ui::View;
};

}  // namespace

// ---- Geometry

int BlockCreationOverlay::columnCount(double width) {
    // n columns need n widths but only n - 1 gaps. Adding one gap to the available width makes
    // every column cost the same, so one division finds how many fit.
    const double columns = std::floor((width - 2 * kSideMargin + tileSpacing) / (minimumColumnWidth + tileSpacing));
    // Converting an infinite or NaN value to int is undefined, so such a width gives one column. A
    // width too narrow for one also gives 1, which keeps the callers' divisions by the count from
    // being by zero.
    return std::isfinite(columns) ? std::max(1, int(columns)) : 1;
}

double BlockCreationOverlay::preferredHeight(double width, std::size_t templateCount, bool showsError) {
    const std::size_t columns = std::size_t(columnCount(width));
    const std::size_t rows = (templateCount + columns - 1) / columns;
    // 193 is the header, divider, content row and the grid's top margin, 109 + 1 + 58 + 25, and 30
    // is the bottom margin. A change to those constants must be carried over here, or the window
    // no longer fits its grid exactly.
    return double(rows) * tileHeight + double(rows > 0 ? rows - 1 : 0) * tileSpacing + 193 + 30 + (showsError ? kErrorHeight : 0);
}

Size BlockCreationOverlay::windowSize(Size space, std::size_t templateCount, bool showsError) {
    // The width leaves 48 points at each side, between 300 and 820: a space 1000 wide gives 820,
    // one of 700 gives 604, and one of 200 still gives 300, wider than the space.
    const double width = std::min(std::max(space.width - 96, 300.0), 820.0);
    // The space allows 260 to 570 points in the same way, and the window takes less when its tiles
    // need less. When they need more, the grid scrolls.
    const double height = std::min(std::min(std::max(space.height - 96, 260.0), 570.0), preferredHeight(width, templateCount, showsError));
    return {width, height};
}

// Centred in the picker's own coordinates. An error message changes the height, so the window
// moves as well as grows when one comes or goes.
Rect BlockCreationOverlay::windowFrame() const {
    const Size space = bounds().size;
    const Size size = windowSize(space, templates_.size(), inputs_.errorMessage.has_value());
    return {space.width / 2 - size.width / 2, space.height / 2 - size.height / 2, size.width, size.height};
}

// ---- Construction

std::shared_ptr<BlockCreationOverlay> BlockCreationOverlay::create(BlockCreationOverlayInputs inputs) {
    auto picker = make<BlockCreationOverlay>(Rect{});
    picker->inputs_ = std::move(inputs);
    // Read from the stored inputs, since the argument has been moved from. It has to come before
    // build(), which makes one tile for each template.
    picker->templates_ = BlockPaletteTemplate::available(picker->inputs_.gridSize);
    picker->setAppearance(ui::Appearance::dark);
    picker->build();
    return picker;
}

// Runs once, after make(): it takes a weak pointer to the picker, which needs a shared owner to
// exist. The order in which parts join the window matters, both for what covers what and because
// layout() finds the divider by its position.
void BlockCreationOverlay::build() {
    std::weak_ptr<BlockCreationOverlay> weak = sharedAs<BlockCreationOverlay>();
    window_ = ui::View::create();
    window_->setAccessibilityRole("dialog");
    window_->setAccessibilityLabel(L10n::tr("Add Block"));
    addSubview(window_);
    BlockSurfaceConfiguration surface;
    surface.cornerRadius = 30;
    surface.expansionProgress = 1;
    surface.liveBackdrop = inputs_.liveBackdrop;
    surface.showsWindowShadow = true;
    surface_ = BlockSurface::create(surface);
    // First in the window, so everything else is drawn over it.
    window_->addSubview(surface_);

    auto header = ui::StackView::create(ui::StackView::Orientation::horizontal, 12, ui::StackView::Alignment::leading, {27, 30, 23, 30});
    auto titles = ui::StackView::create(ui::StackView::Orientation::vertical, 6, ui::StackView::Alignment::leading);
    titles->addArrangedSubview(makeKitLabel(L10n::tr("Add Block"), Font::system(30, FontWeight::semibold()), Color::white()));
    titles->addArrangedSubview(makeKitLabel(L10n::tr("Click a size or drag a block onto a page."), Font::system(14), Color::white(1, 0.68)));
    header->addArrangedSubview(titles);
    header->addSpacer();
    auto xmark = DashboardSymbol::create("xmark", DashboardDesignSystem::Icon::Role::glassButton, inputs_.glassButtonIconSize);
    xmark->setForeground(Color::white());
    close_ = makePlainButton(xmark, [weak](ui::Control&) {
        // The locked pointer keeps the picker alive while the callback runs, even if the host lets
        // go of it there.
        if (auto self = weak.lock(); self && self->inputs_.onCancel) self->inputs_.onCancel();
    });
    close_->setAccessibilityLabel(L10n::tr("Close block picker"));
    // Escape leaves the picker, as it leaves every dialog, and not the launcher behind it.
    close_->setKeyEquivalent("\x1b");
    // Six points around the icon at each side, but no smaller than 28: an icon of 14 gives 28, one
    // of 20 gives 32.
    const double side = std::max(inputs_.glassButtonIconSize + 12, 28.0);
    // A circle of clear glass behind the mark, the button over all of it.
    auto closeFace = ui::View::create(graphics::Rect{0, 0, side, side});
    auto glass = ui::GlassEffectView::create(graphics::Rect{0, 0, side, side});
    glass->setStyle(ui::GlassEffectView::Style::clear);
    glass->setCornerRadius(side / 2);
    glass->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
    closeFace->addSubview(glass);
    close_->setFrame({0, 0, side, side});
    close_->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
    // Added after the glass, so the button lies above it and gets the click.
    closeFace->addSubview(close_);
    closeFace_ = closeFace;
    header->addArrangedSubview(closeFace, ui::StackItem::fixed(side, side));
    header_ = header;
    window_->addSubview(header_);
    auto divider = ui::Separator::create();
    divider->setAlphaValue(0.35);
    // The third subview, after the surface and the header; layout() reaches it by that index
    // because no member holds it.
    window_->addSubview(divider);

    auto choices = ui::StackView::create(ui::StackView::Orientation::horizontal, 12, ui::StackView::Alignment::center, {12, 30, 12, 30});
    choices->addArrangedSubview(makeKitLabel(L10n::tr("Content"), Font::system(13, FontWeight::medium()), Color::white(1, 0.68)));
    auto buttons = ui::StackView::create(ui::StackView::Orientation::horizontal, 5, ui::StackView::Alignment::center);
    buttons->setSegmentGroup(true);  // the arrows choose the content, as a click does
    // The style has no state of its own and reads everything from the button it is given, so one
    // instance serves all buttons of all pickers.
    static const auto choiceStyle = std::make_shared<const ChoiceStyle>();
    for (auto choice : kAllBlockCreationContentChoices) {
        auto label = makeKitLabel(choiceTitle(choice), Font::system(13, FontWeight::medium()), Color::white());
        auto button = ui::Button::create(choiceTitle(choice), [weak, choice](ui::Control&) {
            auto self = weak.lock();
            if (!self) return;
            // A choice reports nothing by itself. It is stored and goes along with the next click
            // or drag of a tile.
            self->choice_ = choice;
            self->refreshChoices();
        });
        button->setStyle(choiceStyle);
        button->setLabelView(label);
        featureDemoTarget(button, "block-choice." + std::string(rawValue(choice)));
        buttons->addArrangedSubview(button);
        choiceButtons_.push_back({choice, button});
    }
    choices->addArrangedSubview(buttons);
    choicesRow_ = choices;
    window_->addSubview(choicesRow_);

    scroll_ = ui::ScrollView::create();
    scroll_->setHasVerticalScroller(false);
    gridDocument_ = PaletteGridView::create();
    for (std::size_t i = 0; i < templates_.size(); ++i) {
        auto tile = PaletteTileView::create(weak, i, templates_[i], inputs_.applicationTitleFontSize);
        if (templates_[i].span == GridSpan{2, 2}) featureDemoTarget(tile, std::string("block-size.2x2"));
        // The grid's subviews, `tiles_` and `templates_` share one order, so the index given to
        // the tile is valid in all three.
        gridDocument_->addSubview(tile);
        tiles_.push_back(tile);
    }
    scroll_->setDocumentView(gridDocument_);
    window_->addSubview(scroll_);

    error_ = makeKitLabel({}, Font::system(12, FontWeight::medium()), DashboardDesignSystem::Palette::red(), true);
    window_->addSubview(error_);
    // Needs the error label made just above. It also hides that label when the inputs bring no
    // message.
    setErrorMessage(inputs_.errorMessage);
    refreshChoices();
}

// Text, visibility and the stored message change together, because the window's height and the
// label's place are worked out from the stored message at the next layout.
void BlockCreationOverlay::setErrorMessage(std::optional<std::string> message) {
    inputs_.errorMessage = std::move(message);
    error_->setStringValue(inputs_.errorMessage.value_or(std::string()));
    error_->setHidden(!inputs_.errorMessage);
    setNeedsLayout(true);
}

void BlockCreationOverlay::refreshChoices() {
    // Every button is set, not just the one clicked, so the former choice is switched off in the
    // same pass.
    for (auto& [choice, button] : choiceButtons_) {
        const bool on = choice == choice_;
        button->setState(on);
        button->setAccessibilityValue(on ? L10n::tr("Selected") : std::string());
        if (auto label = std::dynamic_pointer_cast<ui::Label>(button->labelView())) label->setTextColor(Color::white(1, on ? 1 : 0.75));
    }
}

std::shared_ptr<ui::View> BlockCreationOverlay::tile(std::size_t index) const {
    return index < tiles_.size() ? tiles_[index] : nullptr;
}

std::shared_ptr<ui::Button> BlockCreationOverlay::contentButton(BlockCreationContentChoice choice) const {
    for (const auto& [c, button] : choiceButtons_)
        if (c == choice) return button;
    return nullptr;
}

std::shared_ptr<ui::View> BlockCreationOverlay::hitTest(Point point) {
    // Only the window takes clicks; the space around it belongs to the panel behind.
    auto hit = View::hitTest(point);
    return hit.get() == this ? nullptr : hit;
}

// The window's frame comes first: the backdrop's place in the canvas is converted from it, and the
// parts are stacked within its height.
void BlockCreationOverlay::layout() {
    const Rect w = windowFrame();
    window_->setFrame(w);
    const double width = w.size.width;
    surface_->setFrame({0, 0, width, w.size.height});
    // Starts from the current configuration, so the corner radius, shadow and the rest set in
    // build() are kept and only the backdrop changes.
    BlockSurfaceConfiguration surface = surface_->configuration();
    // The window's part of the canvas, top-down: its origin in the canvas is the origin here
    // unless the picker stands somewhere else in it.
    Rect inCanvas = w;
    if (auto canvas = inputs_.canvas.lock()) {
        const Rect r = window_->convertRectTo(window_->bounds(), canvas.get());
        // An unflipped canvas counts from the bottom, so the top edge is turned round: in a canvas
        // 800 high, a window whose upper edge is at 500 starts 300 from the top.
        inCanvas = {r.origin.x, canvas->isFlipped() ? r.origin.y : canvas->bounds().size.height - r.maxY(), r.size.width, r.size.height};
    }
    if (!inputs_.frostedWallpaper.isNull()) {
        const BlockSurfaceBackdrop backdrop{inputs_.frostedWallpaper, bounds().size, inCanvas};
        // Layout runs often; the surface is configured again only when the picture, size or place
        // differs.
        if (surface.backdrop != backdrop) {
            surface.backdrop = backdrop;
            surface_->setConfiguration(surface);
        }
    }

    // The window view is not flipped: place its parts from the top.
    const double h = w.size.height;
    double top = 0;
    // Stacks each part under the one before. In a window 500 high the header's frame starts at
    // 391, the divider's at 390 and the content row's at 332.
    auto place = [&](const std::shared_ptr<ui::View>& view, double height) {
        view->setFrame({0, h - top - height, width, height});
        top += height;
    };
    place(header_, kHeaderHeight);
    place(window_->subviews()[2], kDividerHeight);
    place(choicesRow_, kChoicesHeight);
    const double errorHeight = inputs_.errorMessage ? kErrorHeight : 0;
    // The grid gets what the fixed parts and the error line leave: 260 points with an error give
    // 260 - 168 - 45 = 47. A lower window gives zero, never a negative height.
    const double gridHeight = std::max(0.0, h - top - errorHeight);
    place(scroll_, gridHeight);
    if (inputs_.errorMessage) error_->setFrame({kSideMargin, 30, width - 2 * kSideMargin, kErrorHeight - 30});
    // At least as tall as the visible part, so a short grid still fills the scroll view and its
    // tiles start at the top. The cast relies on build() having made this view as a
    // PaletteGridView.
    gridDocument_->setFrame({0, 0, width, std::max(static_cast<PaletteGridView&>(*gridDocument_).contentHeight(width), gridHeight)});
    // Last, because a new size or place can change the scale the picture needs.
    updatePicture();
}

// ---- Presentation

void BlockCreationOverlay::setPresenting(bool presenting) {
    // While presenting, the picker is shown as one rasterized picture; a repeated value leaves it
    // alone.
    if (presenting_ == presenting) return;
    presenting_ = presenting;
    updatePicture();
}

void BlockCreationOverlay::updatePicture() {
    auto& layer = *this->layer();
    // The picture has the density of the pixels it lands on: the window's, times the scale of
    // the canvas the picker stands in.
    double scale = backingScaleFactor();
    const Rect inWindow = convertRectTo(bounds(), nullptr);
    // Both widths must be positive, or the scale would divide by zero or become zero. A backing
    // scale of 2 in a canvas shown at half size gives 1.
    if (bounds().size.width > 0 && inWindow.size.width > 0) scale *= inWindow.size.width / bounds().size.width;
    // Nothing to do when the layer is already as wanted. The scale matters only while presenting,
    // so a stale one does not count otherwise.
    if (presenting_ == layer.shouldRasterize() && (!presenting_ || layer.rasterizationScale() == scale)) return;
    layers::ScopedTransaction transaction(true);
    if (presenting_) layer.setRasterizationScale(scale);
    layer.setShouldRasterize(presenting_);
}

// ---- Reports

Point BlockCreationOverlay::canvasPoint(Point windowPoint) const {
    // Without a canvas the superview stands in for it, and without either the window point is
    // returned as it came. The result counts from the canvas's top whichever way the canvas itself
    // runs.
    auto canvas = inputs_.canvas.lock();
    if (!canvas) canvas = superview();
    if (!canvas) return windowPoint;
    const Point p = canvas->convertPointFrom(windowPoint, nullptr);
    return canvas->isFlipped() ? p : Point{p.x, canvas->bounds().size.height - p.y};
}

void BlockCreationOverlay::reportClick(std::size_t index) {
    if (index >= templates_.size() || !inputs_.onSelect) return;
    const auto& tileView = *tiles_[index];
    const Rect r = tileView.convertRectTo(tileView.bounds(), nullptr);
    // The callback may drop the host's last reference to the picker; this one keeps the inputs and
    // templates valid until it returns.
    auto keep = sharedAs<BlockCreationOverlay>();
    // A click reports the tile's centre instead of the pointer, so a press from the keyboard or
    // accessibility gives the same point.
    inputs_.onSelect(templates_[index], choice_, canvasPoint({r.midX(), r.midY()}));
}

void BlockCreationOverlay::reportDrag(std::size_t index, Point windowPoint, bool ended) {
    if (index >= templates_.size()) return;
    // A reference into the inputs, so it stays valid only as long as the picker, which `keep`
    // holds through the call.
    const auto& report = ended ? inputs_.onDragEnded : inputs_.onDragChanged;
    auto keep = sharedAs<BlockCreationOverlay>();
    if (report) report(templates_[index], choice_, canvasPoint(windowPoint));
}

}  // namespace vintrel
