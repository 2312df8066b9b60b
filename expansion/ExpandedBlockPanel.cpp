/*
 * Builds and lays out the card of an opened block: a header, a divider and a scrolling grid or
 * list of cells, or an empty state instead. New inputs, a resize and a change of the drag's live
 * order all end in applyInputs(), which computes one layout object that the header, rows and cells
 * then read. Rows are made lazily, but cells are kept by grid origin, so a rebuilt row takes up
 * the cells that exist. Views and cells are also entered in the destination registry, when there
 * is one, which measures their frames. Nothing is laid out before the first update().
 */
#include "expansion/ExpandedBlockPanel.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"
#include "expansion/BlockSettingsButton.h"
#include "expansion/BlockTextLabelView.h"
#include "expansion/ExpandedBlockScrollStabiliser.h"
#include "pager/DashboardContextMenu.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyListView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/Window.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/l10n/L10n.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {

using expanded_block::kHeaderSpacing;
using expanded_block::kTapSlop;
using expanded_block::kTitleCountSpacing;

constexpr double kTitleIndicatorSpacing = 10;
constexpr double kIndicatorSize = 21;
constexpr double kErrorHeightInStack = 17;       // the 20 points an error adds, less the stack's spacing
// Added to the header's height to find where the content starts: a header 60 points high puts the
// content at 107.
constexpr double kContentTop = 47;        // header padding (44), divider (1) and its spacing (2)
constexpr double kSecondaryOpacity = 0.65;
constexpr double kDividerOpacity = 0.35;

// A view that answers a click (press and release within a few points) and, for the panel's
// area, the right button's menu. It draws nothing.
class TapView : public ui::View {
public:
    // May be left empty: a click then does nothing.
    std::function<void()> onTap;
    std::function<std::shared_ptr<ui::Menu>()> menu;
    // Taps only inside this rounded shape (radius 0: the whole bounds).
    double cornerRadius = 0;

    bool isFlipped() const override { return true; }
    // A point in a cut-off corner answers null, so the click can go to whatever lies behind the
    // rounded shape.
    std::shared_ptr<ui::View> hitTest(Point point) override {
        if (cornerRadius > 0 && !insideRoundedShape(point)) return nullptr;
        return View::hitTest(point);
    }
    // Kept in window coordinates, so the distance measured at release does not depend on the view
    // having moved in between.
    void mouseDown(const ui::Event& event) override { pressedAt_ = event.locationInWindow(); }
    void mouseUp(const ui::Event& event) override {
        // Taking the press out first means that a release without a press is ignored, and that one
        // press can give one tap at the most.
        auto pressed = std::exchange(pressedAt_, std::nullopt);
        if (!pressed) return;
        const Point at = event.locationInWindow();
        // A longer way than the slop is a drag, not a click; a distance of exactly the slop still
        // counts as a tap.
        if (std::hypot(at.x - pressed->x, at.y - pressed->y) > kTapSlop) return;
        if (onTap) onTap();
    }
    void mouseCancelled(const ui::Event&) override { pressedAt_.reset(); }
    std::shared_ptr<ui::Menu> menuForEvent(const ui::Event&) override { return menu ? menu() : nullptr; }

protected:
    using ui::View::View;
    friend class ui::View;

private:
    // `point` is in the superview's space, as hit testing gives it.
    bool insideRoundedShape(Point point) const {
        const Rect f = frame();
        if (!f.contains(point)) return false;
        // The radius is held to half the shorter side, so a small frame becomes a capsule or
        // circle and the corner arcs cannot overlap.
        const double r = std::min({cornerRadius, f.width() / 2, f.height() / 2});
        // dx and dy are how far the point lies beyond the straight part of the edges, 0 along that
        // part. In a 100 by 100 frame with radius 20, the point (5, 5) gives 15 and 15, and 450 is
        // over 400, so it is outside; (5, 50) gives 15 and 0, and 225 is inside.
        const double dx = std::max({f.minX() + r - point.x, 0.0, point.x - (f.maxX() - r)});
        const double dy = std::max({f.minY() + r - point.y, 0.0, point.y - (f.maxY() - r)});
        return dx * dx + dy * dy <= r * r;
    }
    // Holds a value only between a press and its release or cancellation.
    std::optional<Point> pressedAt_;
};

// Counts y from the top, which the layout code relies on when it stacks the header, the empty
// state and the rows downwards.
class FlippedView : public ui::View {
public:
    bool isFlipped() const override { return true; }

protected:
    using ui::View::View;
    friend class ui::View;
};

std::shared_ptr<ui::Label> makeLabel(double size, graphics::FontWeight weight, const ui::DynamicColor& color) {
    auto label = ui::Label::create();
    label->setFont(graphics::Font::system(size, weight));
    label->setTextColor(color);
    return label;
}

// The text follows the kind of the source. A block of all applications can be empty because its
// own setting hides the placed ones, so that setting is resolved first to name the right cause.
// Any kind that is neither of the two tested gets the text about use.
std::string emptyBlockDescription(const BlockSourceDescriptor& source) {
    if (source.kind == BlockKinds::allApplicationsSource) {
        return AllApplicationsBlockSettings::resolve(source).hidesManuallyPlacedApplications
                   ? L10n::tr("All available applications are already placed. Turn off hiding in settings to show them.")
                   : L10n::tr("Available applications will appear here automatically.");
    }
    if (source.kind == BlockKinds::manualSource) return L10n::tr("Add applications to this block.");
    return L10n::tr("Applications will appear here as you use them.");
}

}  // namespace

// What the built rows were made for: when any of it changes they are built again.
struct ExpandedBlockPanel::RowStructure {
    ExpandedBlockStyle style;
    // Origins alone are compared, not the applications in them: another application at the same
    // origin updates its cell in place and leaves the rows standing.
    std::vector<GridPoint> origins;
    ExpandedBlockGridGeometry grid;
    double listRowHeight;
    // makeRow() and placeCells() take the cell rectangles from this width, so both place a cell
    // alike.
    double contentWidth;
    bool operator==(const RowStructure&) const = default;
};

// Fills the gaps in `parts` before build() reads them: an idle drag context stands in for a
// missing one, which lets the rest of the class use the context without a null test, and the
// provider is completed before it is asked for a boundary or a cell.
std::shared_ptr<ExpandedBlockPanel> ExpandedBlockPanel::create(Parts parts) {
    auto panel = make<ExpandedBlockPanel>(Rect{});
    if (!parts.dragContext) parts.dragContext = IdleExpandedBlockDragContext::create();
    parts.provider = parts.provider.completed();
    panel->parts_ = std::move(parts);
    panel->build();
    return panel;
}

ExpandedBlockPanel::ExpandedBlockPanel(const Rect& frame) : View(frame) {}

// A token of 0 means the connection was never made. The drag context is shared and can outlive the
// panel, so its observer has to be taken off here.
ExpandedBlockPanel::~ExpandedBlockPanel() {
    if (sourceApplicationsToken_ != 0) parts_.dragContext->sourceApplications().removeObserver(sourceApplicationsToken_);
    if (clipToken_ != 0) scrollView_->contentView()->boundsDidChangeSignal().disconnect(clipToken_);
}

void ExpandedBlockPanel::build() {
    // The closures below are owned by views that the panel owns. Holding the panel strongly in
    // them would make a cycle and keep it alive for good.
    std::weak_ptr<ExpandedBlockPanel> weak = sharedAs<ExpandedBlockPanel>();
    // The opened block is a dialog named by the block's title (set with each update).
    setAccessibilityRole("dialog");
    auto card = make<TapView>(Rect{});
    card->cornerRadius = ExpandedBlockPanelLayout::cornerRadius;
    card->onTap = [weak] {
        auto self = weak.lock();
        if (!self || !self->inputs_) return;
        // While the title is being renamed, a click on the bare card is swallowed here and does
        // not count as an empty click.
        if (auto editor = self->editor(); editor && editor->isRenaming()) return;
        if (self->inputs_->onEmptyClick) self->inputs_->onEmptyClick();
    };
    // The menu is made anew for each request, so it carries the block and the callbacks of the
    // latest inputs.
    card->menu = [weak]() -> std::shared_ptr<ui::Menu> {
        auto self = weak.lock();
        return self ? self->contextMenu() : nullptr;
    };
    card_ = card;
    addSubview(card_);

    // Added first, so it lies beneath the header and the content. The provider may answer null,
    // which is why layout() tests the boundary before placing it.
    if ((boundary_ = parts_.provider.makeBoundary(parts_.dragContext))) card_->addSubview(boundary_);

    header_ = make<FlippedView>(Rect{});
    card_->addSubview(header_);
    titleLabel_ = BlockTextLabelView::create();
    header_->addSubview(titleLabel_);
    // Lies over the title label at the same frame and takes the click that begins a rename; it is
    // hidden together with the label while the field shows.
    auto titleHit = make<TapView>(Rect{});
    titleHit->setToolTip(L10n::tr("Click to rename"));
    titleHit->onTap = [weak] {
        if (auto self = weak.lock())
            if (auto editor = self->editor()) editor->begin();
    };
    titleHitArea_ = titleHit;
    header_->addSubview(titleHitArea_);

    titleField_ = ui::TextField::create();
    // The same size and weight as applyInputs() gives the title label, so the text keeps its look
    // when the field takes the label's place.
    titleField_->setFont(graphics::Font::system(34, graphics::FontWeight::semibold()));
    titleField_->setTextColor(graphics::Color::white());
    titleField_->setPlaceholderColor(graphics::Color::white(0.35));
    titleField_->setDrawsBackground(false);
    titleField_->setBezeled(false);
    titleField_->setHidden(true);
    ui::TextFieldDelegate delegate;
    // Typing goes to the editor's draft, which stays the one source of the title's text;
    // applyTitleEditor() writes back only when the two differ.
    delegate.didChange = [weak](ui::TextField& field) {
        if (auto self = weak.lock())
            if (auto editor = self->editor()) editor->setDraft(field.stringValue());
    };
    delegate.doCommand = [weak](ui::TextField&, const std::string& command) {
        auto self = weak.lock();
        // Answering false leaves every other command to the field's own handling; true marks these
        // two as dealt with.
        if (!self || (command != "insertNewline" && command != "cancelOperation")) return false;
        // Escape keeps what was typed, as Return does: the editor has no separate cancel.
        if (auto editor = self->editor()) editor->save();
        return true;
    };
    delegate.didEndEditing = [weak](ui::TextField&) {
        auto self = weak.lock();
        // The caret colour goes back before the tests below, since editing also ends when the
        // rename is already over and those tests would return first.
        if (self) self->restoreCaret();
        auto editor = self ? self->editor() : nullptr;
        // A rename that was saved or dropped elsewhere has nothing left to save here.
        if (!editor || !editor->isRenaming()) return;
        editor->setFocused(false);
        // A refused title keeps the focus; the field takes it back once its resignation is over.
        if (!editor->save())
            foundation::MainQueue::post([weak] {
                if (auto self = weak.lock()) self->applyTitleEditor();
            });
    };
    titleField_->setDelegate(std::move(delegate));
    header_->addSubview(titleField_);

    // Starts with a general symbol; applyInputs() swaps in the one the block's source names.
    automaticIndicator_ = DashboardSymbol::create("sparkles", DashboardDesignSystem::Icon::Role::systemButton, kIndicatorSize);
    automaticIndicator_->setForeground(ui::DynamicColor(graphics::Color::white(1, kSecondaryOpacity)));
    automaticIndicator_->setToolTip(L10n::tr("Content is generated automatically"));
    automaticIndicator_->setAccessibilityLabel(L10n::tr("Automatic block"));
    header_->addSubview(automaticIndicator_);

    countLabel_ = BlockTextLabelView::create();
    header_->addSubview(countLabel_);
    errorLabel_ = makeLabel(12, graphics::FontWeight::regular(), DashboardDesignSystem::Palette::red());
    errorLabel_->setHidden(true);
    header_->addSubview(errorLabel_);

    // Made with an icon size of 0 because the real size comes with the inputs; applyInputs()
    // replaces the button when the sizes differ.
    settingsButton_ = BlockSettingsButton::create(0, [weak] {
        if (auto self = weak.lock(); self && self->inputs_ && self->inputs_->onOpenSettings) self->inputs_->onOpenSettings();
    });
    header_->addSubview(settingsButton_);

    // A hairline in the header's white at 0.35: the system separator's faint grey at that
    // opacity does not show over the glass at all.
    divider_ = ui::View::create();
    divider_->layer()->setBackgroundColor(graphics::Color::white());
    divider_->setAlphaValue(kDividerOpacity);
    divider_->setAccessibilityHidden(true);
    card_->addSubview(divider_);

    scrollView_ = ui::ScrollView::create();
    document_ = make<FlippedView>(Rect{});
    // An empty list that holds the place until the first layout. layoutContent() finds no row
    // structure then and puts a list with the real spacing and row height here.
    rows_ = ui::LazyListView::create(
        {}, [](std::size_t) { return 0.0; },
        [weak](std::size_t index) -> std::shared_ptr<ui::View> {
            auto self = weak.lock();
            return self ? self->makeRow(index) : nullptr;
        });
    document_->addSubview(rows_);
    scrollView_->setDocumentView(document_);
    card_->addSubview(scrollView_);
    // The clip view's bounds move with each scroll, so this signal is what drives the making of
    // rows that come into view.
    clipToken_ = scrollView_->contentView()->boundsDidChangeSignal().connect([weak] {
        if (auto self = weak.lock()) self->scrolled();
    });
    stabiliser_ = std::make_unique<ExpandedBlockScrollStabiliser>(scrollView_);

    emptyState_ = make<FlippedView>(Rect{});
    emptySymbol_ = DashboardSymbol::create("square.grid.3x3", DashboardDesignSystem::Icon::Role::systemButton, 42);
    emptySymbol_->setForeground(ui::DynamicColor(graphics::Color::white(1, kSecondaryOpacity)));
    emptyState_->addSubview(emptySymbol_);
    emptyTitle_ = makeLabel(15, graphics::FontWeight::medium(), ui::DynamicColor(graphics::Color::white()));
    emptyTitle_->setAlignment(graphics::TextAlignment::center);
    emptyState_->addSubview(emptyTitle_);
    emptyDescription_ = makeLabel(13, graphics::FontWeight::regular(), ui::DynamicColor(graphics::Color::white(1, kSecondaryOpacity)));
    emptyDescription_->setAlignment(graphics::TextAlignment::center);
    emptyDescription_->setWraps(true);
    emptyDescription_->setMaximumNumberOfLines(0);
    emptyState_->addSubview(emptyDescription_);
    card_->addSubview(emptyState_);

    // A running cell drag publishes its own order here, and the whole panel is laid out again from
    // it. Before the first update() there is no block to lay out, so the change is passed over.
    sourceApplicationsToken_ = parts_.dragContext->sourceApplications().observe([weak](const auto&) {
        if (auto self = weak.lock(); self && self->inputs_) self->applyInputs();
    });

    if (auto registry = this->registry()) {
        registry->add(card_, BlockExpansionElementID::background());
        registry->add(titleLabel_, BlockExpansionElementID::title());
        // The label and the field share the title's identity; applyTitleEditor() hides one
        // whenever it shows the other.
        registry->add(titleField_, BlockExpansionElementID::title());
        registry->add(automaticIndicator_, BlockExpansionElementID::automaticIndicator());
        registry->add(countLabel_, BlockExpansionElementID::applicationCount());
        registry->add(settingsButton_, BlockExpansionElementID::settingsButton());
        registry->add(scrollView_, BlockExpansionElementID::applicationViewport());
    }
}

// Needs inputs_ unless a drag order is live. The reference points into the drag's value or into
// inputs_, so it must not be kept across an update() or a change of the drag's order.
const std::vector<ResolvedBlockApplication>& ExpandedBlockPanel::applications() const {
    const auto& live = parts_.dragContext->sourceApplications().value();
    return live ? *live : inputs_->block.applications;
}

void ExpandedBlockPanel::update(const Inputs& inputs) {
    assert(foundation::MainQueue::isMainThread());
    // Read before inputs_ is overwritten, as the old value is needed to notice the step from
    // presented to not presented.
    const bool wasPresented = inputs_ && inputs_->isPresented;
    inputs_ = std::make_unique<Inputs>(inputs);
    // A panel leaving the screen keeps a valid title, and drops an invalid one.
    if (wasPresented && !inputs.isPresented) saveOrEndRename();
    applyInputs();
}

// save() answers false for a title it refuses; end() then closes the rename without it.
void ExpandedBlockPanel::saveOrEndRename() {
    auto editor = this->editor();
    if (editor && editor->isRenaming() && !editor->save()) editor->end();
}

// The layout object is computed from the canvas size, so a new size needs the full pass and not
// just a new placing of the old layout.
void ExpandedBlockPanel::frameDidChange() {
    if (inputs_) applyInputs();
}

// Acts only when the panel leaves a window for none. By then an open rename would lose its field,
// so it is settled as when the panel is no longer presented.
void ExpandedBlockPanel::viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) {
    if (!window && this->window()) saveOrEndRename();
}

// The one pass from inputs to views; inputs_ must be set. The order matters: the layout object
// comes first because all later steps read it, and the caption widths and the title editor's state
// must stand before layout() places the cells and the header.
void ExpandedBlockPanel::applyInputs() {
    const Inputs& in = *inputs_;
    const auto editor = this->editor();
    ExpandedBlockPanelLayoutInputs layoutInputs;
    // The block and the application list are handed over as pointers into inputs_ or the drag's
    // value, not as copies.
    layoutInputs.block = &in.block;
    layoutInputs.applications = &applications();
    layoutInputs.mainGrid = in.mainGrid;
    layoutInputs.canvasSize = bounds().size;
    layoutInputs.isEditing = in.isEditing;
    layoutInputs.glassButtonIconSize = in.glassButtonIconSize;
    layoutInputs.isRenamingTitle = editor && editor->isRenaming();
    layoutInputs.titleDraft = editor ? editor->draft() : std::string();
    layoutInputs.showsRenameError = editor && editor->isRenaming() && editor->error().has_value();
    layout_ = std::make_unique<ExpandedBlockPanelLayout>(layoutInputs);
    // Every cell of this pass shares one list: the drag's own while it runs.
    if (const auto& live = parts_.dragContext->sourceApplications().value()) sharedApplications_ = live;
    else sharedApplications_ = std::make_shared<const std::vector<ResolvedBlockApplication>>(in.block.applications);
    const ExpandedBlockPanelLayout& L = *layout_;

    titleLabel_->update({L.displayedTitle, 34, graphics::FontWeight::semibold(), 1});
    setAccessibilityLabel(L.displayedTitle);
    // Counts the block's own applications, not the drag's live order, so the number stands still
    // while a cell is being dragged.
    countLabel_->update({L10n::tr("%d applications", {in.block.applications.size()}), 13, graphics::FontWeight::medium(),
                         kSecondaryOpacity});
    if (!L.isManual) {
        // A symbol view is replaced as a whole when the name changes. The old one leaves the
        // registry before the new one takes the same identity, and the new one inherits its
        // colour, tooltip and accessibility label. A manual block skips this, as its indicator is
        // hidden.
        const std::string symbol = in.block.record.content.source.systemImage();
        if (automaticIndicator_->name() != symbol) {
            automaticIndicator_->removeFromSuperview();
            if (auto registry = this->registry()) registry->remove(*automaticIndicator_);
            auto replacement = DashboardSymbol::create(symbol, DashboardDesignSystem::Icon::Role::systemButton, kIndicatorSize);
            replacement->setForeground(automaticIndicator_->foreground());
            replacement->setToolTip(automaticIndicator_->toolTip());
            replacement->setAccessibilityLabel(automaticIndicator_->accessibilityLabel());
            automaticIndicator_ = replacement;
            header_->addSubview(automaticIndicator_);
            if (auto registry = this->registry())
                registry->add(automaticIndicator_, BlockExpansionElementID::automaticIndicator());
        }
    }
    automaticIndicator_->setHidden(L.isManual);
    if (settingsButton_->iconSize() != in.glassButtonIconSize) {
        // The button is sized by its icon once; a new size makes a new button.
        std::weak_ptr<ExpandedBlockPanel> weak = sharedAs<ExpandedBlockPanel>();
        auto replacement = BlockSettingsButton::create(in.glassButtonIconSize, [weak] {
            if (auto self = weak.lock(); self && self->inputs_ && self->inputs_->onOpenSettings) self->inputs_->onOpenSettings();
        });
        header_->replaceSubview(settingsButton_, replacement);
        if (auto registry = this->registry()) {
            registry->remove(*settingsButton_);
            registry->add(replacement, BlockExpansionElementID::settingsButton());
        }
        settingsButton_ = replacement;
    }

    emptyTitle_->setStringValue(L10n::tr("This block has no applications yet"));
    emptyDescription_->setStringValue(emptyBlockDescription(in.block.record.content.source));
    emptyState_->setHidden(L.showsApplications);
    // The overlay reveals the empty state inside its own fade.
    const double emptyAlpha = !in.hasSource || in.emptyStateRevealed ? 1 : 0;
    // Inside an animation group the change goes through the animator, so the fade runs with the
    // group; outside one it takes effect at once. A panel without a source has no reveal to wait
    // for and shows the empty state at full opacity.
    if (ui::AnimationContext::isInGroup()) emptyState_->animator().setAlphaValue(emptyAlpha);
    else emptyState_->setAlphaValue(emptyAlpha);
    scrollView_->setHidden(!L.showsApplications);
    scrollView_->setHasHorizontalScroller(L.scrollsHorizontally);

    // Scrolls are reported to the drag context in edit mode only: its removal badges follow the pointer.
    if (in.isEditing) {
        // Held weakly, as the scroll handler may outlive the drag context. The pointer's place is
        // asked for at each scroll because the cells move under a pointer that may be standing
        // still.
        std::weak_ptr<ExpandedBlockDragContext> context = parts_.dragContext;
        stabiliser_->setOnScroll([context](ui::ScrollView& scrollView) {
            auto strong = context.lock();
            auto window = scrollView.window();
            if (strong && window) strong->refreshRemovalHover(window->mouseLocationOutsideOfEventStream(), scrollView);
        });
    } else {
        // Takes off the handler that an earlier pass in edit mode may have left.
        stabiliser_->setOnScroll(nullptr);
    }

    // Caption widths of the grid, by the index each slot's application has.
    captionWidths_.clear();
    if (L.style == ExpandedBlockStyle::grid) {
        // The key gathers what the widths are asked for by: the grid, the font size, the title
        // spacing and each name with its index. Anything new that affects a caption's width has to
        // go in here too.
        ExpandedBlockCaptionLayoutCache::Key key{L.grid, in.block.applicationTitleFontSize,
                                                 in.block.blockApplicationTitleSpacing, {}};
        for (const auto& slot : L.slots) {
            if (!slot.application) continue;
            // In a manual block the index comes from the place, four to a row: column 2 of row 3
            // gives 2 + 4 * 3 = 14. Otherwise it is the application's own index. slotValue() finds
            // the width by the same formula, so the two must change together.
            const std::int64_t index = L.isManual ? slot.origin.column + 4 * slot.origin.row : slot.applicationIndex.value_or(0);
            key.items.push_back({index, slot.application->resolved.application.name});
        }
        captionWidths_ = captionCache_.widths(key);
    }

    // Has to come before layout(): layoutHeader() decides from the hidden state of the field and
    // the error label which heights to count.
    applyTitleEditor();
    setNeedsLayout(true);
    // Run at once and not left to the next layout pass, so the frames already fit the inputs when
    // the caller goes on.
    layout();
}

// Carries the editor's state to the views, never the other way. It can be called repeatedly: text
// and focus are touched only where they differ from what the editor holds.
void ExpandedBlockPanel::applyTitleEditor() {
    const auto editor = this->editor();
    const bool renaming = editor && editor->isRenaming();
    titleField_->setHidden(!renaming);
    titleLabel_->setHidden(renaming);
    titleHitArea_->setHidden(renaming);
    titleField_->setPlaceholderString(L10n::tr("Name"));
    const bool showsError = renaming && editor->error().has_value();
    errorLabel_->setHidden(!showsError);
    errorLabel_->setStringValue(showsError ? *editor->error() : std::string());
    auto window = this->window();
    if (renaming) {
        // Setting a field's text while someone types could disturb the caret, so a text that
        // already equals the draft is left alone.
        if (titleField_->stringValue() != editor->draft()) titleField_->setStringValue(editor->draft());
        if (editor->isFocused() && window && window->firstResponder() != titleField_) window->makeFirstResponder(titleField_);
        tintCaret();
    } else if (window && titleField_->isEditing()) {
        // The rename is over but the field still has the keyboard. Giving up the focus ends the
        // field's editing, and didEndEditing then restores the caret colour and stops, as no
        // rename runs.
        window->makeFirstResponder(nullptr);
    }
}

// The window's field editor is shared: the white caret the title needs is given back when
// the title's editing ends.
void ExpandedBlockPanel::tintCaret() {
    ui::FieldEditor* fieldEditor = titleField_->currentEditor();
    if (!fieldEditor) return;
    // Only the first call stores the colour. A second call during the same editing would otherwise
    // store the white set below and lose the original.
    if (!originalCaretColour_) originalCaretColour_ = fieldEditor->insertionPointColor();
    fieldEditor->setInsertionPointColor(graphics::Color::white());
}

void ExpandedBlockPanel::restoreCaret() {
    auto window = this->window();
    if (originalCaretColour_ && window) window->fieldEditor().setInsertionPointColor(*originalCaretColour_);
    // Cleared even when there was no window to restore, so the next editing reads the colour
    // afresh.
    originalCaretColour_.reset();
}

// Centres the panel in the bounds: a 600 by 500 panel in 1000 by 800 starts at (200, 150). Before
// the first layout there is no size, and the null rectangle says so.
Rect ExpandedBlockPanel::panelFrame() const {
    if (!layout_) return Rect::null();
    const Size size = layout_->panelSize;
    const Rect b = bounds();
    return {b.minX() + (b.width() - size.width) / 2, b.minY() + (b.height() - size.height) / 2, size.width, size.height};
}

std::shared_ptr<ui::View> ExpandedBlockPanel::hitTest(Point point) {
    // Only the rounded area takes the mouse; the card's own test checks its corners.
    if (isHidden() || !frame().contains(point)) return nullptr;
    // Hit testing hands over points in the superview's space, and the subviews expect them in this
    // view's.
    const Point local = convertPointFrom(point, superview().get());
    // Goes from the last subview to the first, since later ones lie in front.
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it)
        if (auto hit = (*it)->hitTest(local)) return hit;
    return nullptr;
}

// Places everything from the layout object, so it does nothing until applyInputs() has made one.
// The parts of the card are given frames in the card's own coordinates, starting at 0, 0.
void ExpandedBlockPanel::layout() {
    if (!layout_) return;
    const Rect card = panelFrame();
    card_->setFrame(card);
    const Rect inside{0, 0, card.width(), card.height()};
    if (boundary_) boundary_->setFrame(inside);
    layoutHeader(inside);
    divider_->setFrame({0, layout_->headerHeight + 2 * ExpandedBlockPanelLayout::headerVerticalPadding, card.width(), 1});
    // The content takes what the header leaves: in a card 500 high with a header of 60 it starts
    // at 107 and is 393 high. A card that is too short gives a height of 0, not a negative one.
    layoutContent({0, layout_->headerHeight + kContentTop, card.width(),
                   std::max(0.0, card.height() - layout_->headerHeight - kContentTop)});
}

// Sets the button at the right edge first, then the column of title, count and error in the width
// that remains. Relies on applyTitleEditor() having set which views are hidden.
void ExpandedBlockPanel::layoutHeader(const Rect& card) {
    const ExpandedBlockPanelLayout& L = *layout_;
    const double padding = ExpandedBlockPanelLayout::horizontalPadding;
    const double top = ExpandedBlockPanelLayout::headerVerticalPadding;
    header_->setFrame({0, 0, card.width(), L.headerHeight + 2 * top});

    const double side = BlockSettingsButton::side(settingsButton_->iconSize());
    const double buttonX = card.width() - padding - side;
    settingsButton_->setFrame({buttonX, top + (L.headerHeight - side) / 2, side, side});

    const bool renaming = !titleField_->isHidden();
    const double titleHeight = renaming ? L.titleEditorSize.height : ExpandedBlockPanelLayout::titleLineHeight();
    const double countHeight = ExpandedBlockPanelLayout::countLineHeight();
    const double columnHeight = titleHeight + kTitleCountSpacing + countHeight +
                                (errorLabel_->isHidden() ? 0 : kTitleCountSpacing + kErrorHeightInStack);
    // Centres the column in the header's height: a header of 60 and a column of 50 leave 5 points
    // above it, besides the padding.
    double y = top + (L.headerHeight - columnHeight) / 2;
    const double columnWidth = std::max(0.0, buttonX - kHeaderSpacing - padding);
    // An automatic block keeps 10 + 21 = 31 points free for the indicator and the gap before it; a
    // manual block shows no indicator and keeps none.
    const double indicatorWidth = L.isManual ? 0 : kTitleIndicatorSpacing + kIndicatorSize;

    double titleWidth = 0;
    if (renaming) {
        titleWidth = L.titleEditorSize.width;
        // The field's text stands where the label's stood: its inset left of the column, its
        // baseline on the label's (the label draws its line from its top).
        const double inset = ui::TextField::textInset;
        // Framed first for the size alone; the origin is corrected below once the baseline can be
        // read from the field.
        titleField_->setFrame({padding - inset, y, titleWidth + 2 * inset, titleHeight});
        const double baseline = y + graphics::TextLine(titleField_->stringValue(), titleField_->font()).ascent();
        titleField_->setFrameOrigin({padding - inset, baseline - titleField_->baselineOffsetFromTop()});
    } else {
        // The title gives way to the indicator: a natural width of 400 in a column of 350 becomes
        // 350 - 31 = 319 in an automatic block, so the indicator ends exactly at the column's
        // edge.
        titleWidth = std::max(0.0, std::min(titleLabel_->sizeThatFits(std::nullopt).width, columnWidth - indicatorWidth));
        titleLabel_->setFrame({padding, y, titleWidth, titleHeight});
        titleHitArea_->setFrame(titleLabel_->frame());
    }
    automaticIndicator_->setFrame({padding + titleWidth + kTitleIndicatorSpacing, y + (titleHeight - kIndicatorSize) / 2,
                                   kIndicatorSize, kIndicatorSize});
    y += titleHeight + kTitleCountSpacing;
    countLabel_->setFrame({padding, y, std::min(countLabel_->sizeThatFits(std::nullopt).width, columnWidth), countHeight});
    y += countHeight + kTitleCountSpacing;
    errorLabel_->setFrame({padding, y, columnWidth, kErrorHeightInStack});
}

// Gives both the empty state and the scroll view their frames, whichever is hidden, then brings
// rows and cells into step with the slots. The index by origin is rebuilt before old cells are
// dropped, because the dropping and the later placing both look cells up in it.
void ExpandedBlockPanel::layoutContent(const Rect& content) {
    const ExpandedBlockPanelLayout& L = *layout_;
    emptyState_->setFrame(content);
    {
        const double width = std::max(0.0, content.width() - 2 * ExpandedBlockPanelLayout::horizontalPadding);
        const Size symbol = emptySymbol_->intrinsicContentSize();
        const double titleHeight = emptyTitle_->heightForWidth(width);
        const double descriptionHeight = emptyDescription_->heightForWidth(width);
        const double spacing = 12;
        // Centres symbol, title and description as one group: heights of 42, 18 and 16 with two
        // gaps of 12 make 100, which in 300 points starts at 100.
        double y = (content.height() - (symbol.height + titleHeight + descriptionHeight + 2 * spacing)) / 2;
        emptySymbol_->setFrame({(content.width() - symbol.width) / 2, y, symbol.width, symbol.height});
        y += symbol.height + spacing;
        emptyTitle_->setFrame({ExpandedBlockPanelLayout::horizontalPadding, y, width, titleHeight});
        y += titleHeight + spacing;
        emptyDescription_->setFrame({ExpandedBlockPanelLayout::horizontalPadding, y, width, descriptionHeight});
    }

    scrollView_->setFrame(content);
    const double width = L.contentWidth(content.width());
    const double height = L.contentHeight();
    document_->setFrame({0, 0, width, height});
    RowStructure structure{L.style, {}, L.grid, L.listRowHeight, width};
    structure.origins.reserve(L.slots.size());
    slotIndexByOrigin_.clear();
    for (std::size_t i = 0; i < L.slots.size(); ++i) {
        structure.origins.push_back(L.slots[i].origin);
        // emplace() keeps the first index, should two slots ever have the same origin.
        slotIndexByOrigin_.emplace(L.slots[i].origin, i);
    }
    // Cells of slots that are gone are dropped; the others stay for their origins.
    std::erase_if(cells_, [&](const auto& entry) {
        if (slotIndexByOrigin_.count(entry.first)) return false;
        entry.second->removeFromSuperview();
        // The registry must let go of the cell too, or its frames could still be asked for after
        // the slot is gone.
        if (auto registry = this->registry()) registry->remove(*entry.second);
        return true;
    });
    rows_->setFrame({0, 0, width, height});
    if (!rowStructure_ || !(*rowStructure_ == structure)) {
        rowStructure_ = std::make_unique<RowStructure>(std::move(structure));
        const bool list = L.style == ExpandedBlockStyle::list;
        // Rows are whole lines of cells; their insets are the content's top and bottom.
        const double inset = list ? ExpandedBlockPanelLayout::listPadding : L.grid.verticalContentInset;
        const double spacing = list ? ExpandedBlockPanelLayout::listRowSpacing : L.grid.rowSpacing;
        const double rowHeight = list ? L.listRowHeight : L.grid.itemSize.height;
        // Spacing, insets and row height are handed to the list when it is created, so a new
        // structure needs a new list. The cells survive this in cells_ and move into the new rows.
        auto fresh = ui::LazyListView::create(
            {spacing, graphics::EdgeInsets{inset, 0, inset, 0}}, [rowHeight](std::size_t) { return rowHeight; },
            [weak = std::weak_ptr<ExpandedBlockPanel>(sharedAs<ExpandedBlockPanel>())](std::size_t index) -> std::shared_ptr<ui::View> {
                auto self = weak.lock();
                return self ? self->makeRow(index) : nullptr;
            });
        document_->replaceSubview(rows_, fresh);
        rows_ = fresh;
        rows_->setFrame({0, 0, width, height});
        rows_->reload(static_cast<std::size_t>(L.rowCount()));
    } else {
        // The rows still fit, so only the values and frames of the cells are renewed.
        placeCells();
    }
    rows_->layout();
    scrollView_->layout();
}

// Called by the list for a row it wants to show. Takes the row's cells from cells_, making those
// that are missing, so a cell keeps its state when its row is built again.
std::shared_ptr<ui::View> ExpandedBlockPanel::makeRow(std::size_t row) {
    if (!layout_) return nullptr;
    const ExpandedBlockPanelLayout& L = *layout_;
    auto view = make<FlippedView>(Rect{});
    const bool list = L.style == ExpandedBlockStyle::list;
    // At least one column, since with 0 the range below would be empty for every row.
    const std::size_t columns = list ? 1 : static_cast<std::size_t>(std::max<std::int64_t>(L.grid.columnCount, 1));
    const double width = rowStructure_ ? rowStructure_->contentWidth : 0;
    // The last row may be short: with 4 columns and 10 slots, row 2 covers the indices 8 and 9,
    // not 8 to 11.
    for (std::size_t index = row * columns; index < std::min((row + 1) * columns, L.slots.size()); ++index) {
        const ExpandedBlockLayoutSlot& layoutSlot = L.slots[index];
        const BlockApplicationSlot value = slotValue(layoutSlot);
        // operator[] makes an empty entry for a new origin, which is filled right below, so no
        // null cell stays in the map for placeCells() to meet.
        auto& kept = cells_[layoutSlot.origin];
        if (!kept) {
            kept = parts_.provider.makeCell(value);
            registerCell(kept, layoutSlot.origin);
        }
        view->addSubview(kept);
        Rect rect = L.slotRect(index, width);
        rect.origin.y = 0;  // within its row
        kept->update(value, rect);
    }
    // A row built while scrolling has frames to publish.
    if (!parts_.destinations.expired()) foundation::MainQueue::post([registry = parts_.destinations] {
        // Posted and not called directly, because the row is not yet in the list while makeRow()
        // runs and its cells have no place in the canvas to measure.
        if (auto strong = registry.lock()) strong->setNeedsCollection();
    });
    return view;
}

void ExpandedBlockPanel::placeCells() {
    const ExpandedBlockPanelLayout& L = *layout_;
    const double width = rowStructure_->contentWidth;
    for (auto& [origin, cell] : cells_) {
        // at() relies on layoutContent() having dropped every cell whose origin is no longer in
        // the index.
        const std::size_t index = slotIndexByOrigin_.at(origin);
        Rect rect = L.slotRect(index, width);
        rect.origin.y = 0;
        cell->update(slotValue(L.slots[index]), rect);
    }
}

// The closure keeps the origin, not the slot, and looks the slot up at each measuring, so it
// follows later layouts. It answers with no destinations when the panel, the cell or the slot is
// gone, or when list cells are not to report their frames.
void ExpandedBlockPanel::registerCell(const std::shared_ptr<BlockApplicationCellView>& cell, const GridPoint& origin) {
    auto registry = this->registry();
    if (!registry) return;
    std::weak_ptr<ExpandedBlockPanel> weak = sharedAs<ExpandedBlockPanel>();
    std::weak_ptr<BlockApplicationCellView> weakCell = cell;
    registry->add(cell, [weak, weakCell, origin](const Rect& frameInCanvas) -> BlockExpansionDestinations {
        auto self = weak.lock();
        auto cell = weakCell.lock();
        if (!self || !cell || !self->layout_ || !self->inputs_) return {};
        const ExpandedBlockPanelLayout& L = *self->layout_;
        if (L.style == ExpandedBlockStyle::list && !self->inputs_->reportsListCellFrames) return {};
        const auto found = self->slotIndexByOrigin_.find(origin);
        if (found == self->slotIndexByOrigin_.end()) return {};
        // The frames need the application and the metrics, not the block's whole list.
        return applicationCellDestinations(self->slotValue(L.slots[found->second], false), frameInCanvas,
                                           cell->backingScaleFactor());
    });
}

// Gathers what a cell needs from the inputs and the current layout, both of which must exist. It
// is made anew for each update, so a cell never has to reach back into the panel for its data.
BlockApplicationSlot ExpandedBlockPanel::slotValue(const ExpandedBlockLayoutSlot& slot, bool withBlockApplications) const {
    const Inputs& in = *inputs_;
    const ExpandedBlockPanelLayout& L = *layout_;
    const DashboardBlockSnapshot& block = in.block;
    BlockApplicationSlot value;
    value.application = slot.application;
    value.origin = slot.origin;
    value.blockID = block.id();
    // Shares the one list of this pass among the cells instead of copying it for each of them.
    if (withBlockApplications) value.blockApplications = sharedApplications_;
    value.isEditing = in.isEditing;
    value.isAutomatic = !L.isManual;
    value.dragContext = parts_.dragContext;
    value.onLaunch = in.onLaunch;
    value.onMoveApplication = in.onMoveApplication;
    value.onExtracted = in.onExtracted;
    value.onEmptyClick = in.onEmptyClick;
    value.displayStyle = L.style;
    value.gridItemSize = L.grid.itemSize;
    value.applicationTitleFontSize = block.applicationTitleFontSize;
    value.tileIconTitleSpacing = block.expandedGridIconTitleSpacing;
    value.expandedListIconTitleSpacing = block.expandedListIconTitleSpacing;
    // The scale is a percentage of the room left beside spacing and insets. With spacing 6, inset
    // 4 and scale 50 the room is 126 - 28 - 6 - 8 = 84 and the icon 42. A negative inset counts as
    // 0, and the room never falls below 1.
    value.regularTileIconSize =
        block.expandedGridIconScale *
        std::max(1.0, 126 - 28 - block.expandedGridIconTitleSpacing - 2 * std::max(0.0, block.expandedGridContentInset)) / 100;
    // Also a percentage: a scale of 100 gives 34 points, 50 gives 17.
    value.listIconSize = block.expandedListIconScale * 34 / 100;
    if (L.style == ExpandedBlockStyle::grid) {
        // The same index as in applyInputs(), where the widths were stored. An empty slot, or an
        // index without a stored width, leaves the caption width unset.
        const std::int64_t index = L.isManual ? slot.origin.column + 4 * slot.origin.row : slot.applicationIndex.value_or(0);
        if (slot.application)
            if (auto found = captionWidths_.find(index); found != captionWidths_.end()) value.gridCaptionWidth = found->second;
    }
    // A cell gets a removal action only when the owner takes removals and the block names a target
    // for this application. Callback and target are copied into the closure, so it still works
    // after the inputs have been replaced.
    if (slot.application && in.onRemove) {
        if (auto target = block.removalTarget(*slot.application)) {
            value.onRemove = [onRemove = in.onRemove, target = *target] { return onRemove(target); };
        }
    }
    value.onContextAction = in.onContextAction;
    return value;
}

void ExpandedBlockPanel::scrolled() {
    // Scrolling builds rows that come into view and moves every cell's frames.
    rows_->layout();
    if (auto registry = this->registry()) registry->setNeedsCollection();
}

// Null for an origin whose row has not been built yet, as cells come into being with their rows.
std::shared_ptr<BlockApplicationCellView> ExpandedBlockPanel::cell(const GridPoint& origin) const {
    auto found = cells_.find(origin);
    return found == cells_.end() ? nullptr : found->second;
}

// The block's id and the owner's callback are copied into the items, so a menu that is still open
// does not depend on the inputs it was made from. There is no menu before the first update().
std::shared_ptr<ui::Menu> ExpandedBlockPanel::contextMenu() const {
    if (!inputs_) return nullptr;
    const BlockID id = inputs_->block.id();
    auto onAction = inputs_->onContextAction;
    // Wraps an action so that choosing its item reports it to the owner; without a callback the
    // item does nothing.
    auto report = [onAction](DashboardContextAction action) {
        return [onAction, action] {
            if (onAction) onAction(action);
        };
    };
    auto menu = ui::Menu::create();
    menu->addItem(DashboardContextMenu::item(L10n::tr("Rename"), "square.and.pencil", report(DashboardContextAction::renameBlock(id))));
    // A settings block is not offered resizing.
    if (!inputs_->block.record.isSettings())
        menu->addItem(DashboardContextMenu::item(L10n::tr("Resize"), "arrow.up.left.and.arrow.down.right",
                                                 report(DashboardContextAction::resizeBlock(id))));
    menu->addItem(DashboardContextMenu::item(L10n::tr("Settings"), "gearshape", report(DashboardContextAction::settingsBlock(id))));
    menu->addItem(ui::MenuItem::separatorItem());
    menu->addItem(DashboardContextMenu::item(L10n::tr("Delete Block"), "trash", report(DashboardContextAction::deleteBlock(id))));
    return menu;
}

}  // namespace vintrel
