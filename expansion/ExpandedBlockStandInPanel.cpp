/*
 * Draws an open block as a centred card with title, count, settings button and application cells,
 * taking its data from the overlay it holds weakly. `viewDidCreate` builds the fixed views and
 * registers them as expansion destinations. `update` refreshes the texts, creates or drops the
 * title field as renaming starts or ends, and asks for a layout. `layout` then sizes the card and
 * reconciles the cells with the overlay's current slots. Mouse releases on the card's own area
 * begin a rename or report an empty click.
 */
#include "expansion/ExpandedBlockStandInPanel.h"

#include <algorithm>
#include <cmath>

#include "expansion/BlockSettingsButton.h"
#include "expansion/BlockTextLabelView.h"
#include "grid/ExpandedBlockGridGeometry.h"
#include "grid/ExpandedBlockPanelGeometry.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/Window.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {

// The same inset and paddings as in `ExpandedBlockPanelLayout`, whose sums `layout` repeats;
// change them together to keep both panels the same size.
constexpr double kInset = 26;
constexpr double kHeaderPadding = 22;
constexpr double kListSpacing = 8;

graphics::Font titleFont() { return graphics::Font::system(34, graphics::FontWeight::semibold()); }
graphics::Font countFont() { return graphics::Font::system(13, graphics::FontWeight::medium()); }

}  // namespace

std::shared_ptr<ExpandedBlockStandInPanel> ExpandedBlockStandInPanel::create(const std::shared_ptr<ExpandedBlockOverlay>& overlay) {
    return View::make<ExpandedBlockStandInPanel>(overlay);
}

void ExpandedBlockStandInPanel::viewDidCreate() {
    panel_ = ui::View::create();
    panel_->setFlipped(true);
    addSubview(panel_);
    title_ = BlockTextLabelView::create();
    count_ = BlockTextLabelView::create();
    error_ = BlockTextLabelView::create();
    empty_ = BlockTextLabelView::create();
    viewport_ = ui::View::create();
    viewport_->setFlipped(true);
    viewport_->setClipsToBounds(true);
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{title_, count_, error_, viewport_, empty_})
        panel_->addSubview(view);
    // The button's closure holds the overlay weakly, so the panel doesn't keep its owner alive.
    const std::weak_ptr<ExpandedBlockOverlay> overlay = overlay_;
    // The icon size is read once here, with 20 used if the overlay is already gone. The callback
    // is looked up at each click, so it is the one in the inputs at that time.
    settings_ = BlockSettingsButton::create(overlay_.lock() ? overlay_.lock()->inputs().glassButtonIconSize : 20, [overlay] {
        if (auto o = overlay.lock(); o && o->inputs().onOpenSettings) o->inputs().onOpenSettings();
    });
    panel_->addSubview(settings_);
    if (auto o = overlay_.lock()) {
        auto& registry = o->destinationRegistry();
        registry.add(panel_, BlockExpansionElementID::background());
        registry.add(count_, BlockExpansionElementID::applicationCount());
        registry.add(settings_, BlockExpansionElementID::settingsButton());
        registry.add(viewport_, BlockExpansionElementID::applicationViewport());
        registry.add(title_, BlockExpansionElementID::title());
    }
}

void ExpandedBlockStandInPanel::update() {
    auto overlay = overlay_.lock();
    if (!overlay) return;
    const auto& editor = overlay->titleEditor();
    const auto apps = overlay->applications();

    title_->update({overlay->displayedTitle(), 34, graphics::FontWeight::semibold(), 1});
    title_->setHidden(editor.isRenaming());
    count_->update({L10n::tr("%d applications", {static_cast<std::int64_t>(apps.size())}), 13, graphics::FontWeight::medium(), 0.65});
    error_->update({editor.error().value_or(""), 12, graphics::FontWeight::regular(), 1});
    error_->setHidden(!editor.error());

    // The field exists just while a rename runs. It is made on the first update that sees the
    // rename, filled with the draft, and registered under the title's identifier.
    if (editor.isRenaming() && !titleField_) {
        titleField_ = ui::TextField::create();
        titleField_->setFont(titleFont());
        titleField_->setTextColor(graphics::Color::white());
        titleField_->setDrawsBackground(false);
        titleField_->setBezeled(false);
        titleField_->setPlaceholderString(L10n::tr("Name"));
        const std::weak_ptr<ExpandedBlockOverlay> weak = overlay;
        ui::TextFieldDelegate delegate;
        delegate.didChange = [weak](ui::TextField& field) {
            if (auto o = weak.lock()) o->titleEditor().setDraft(field.stringValue());
        };
        // Return and cancel both end the edit by saving the draft. Returning true marks the
        // command as handled; other commands are left to the field.
        delegate.doCommand = [weak](ui::TextField&, const std::string& command) {
            if (command != "insertNewline" && command != "cancelOperation") return false;
            if (auto o = weak.lock()) o->saveTitleRename();
            return true;
        };
        // Handles the field losing focus in mid-rename. The focus flag is cleared before saving,
        // so a further end of editing during the save does nothing, and a later `update` doesn't
        // pull the focus back.
        delegate.didEndEditing = [weak](ui::TextField&) {
            if (auto o = weak.lock(); o && o->titleEditor().isRenaming() && o->titleEditor().isFocused()) {
                o->titleEditor().setFocused(false);
                o->saveTitleRename();
            }
        };
        titleField_->setDelegate(std::move(delegate));
        titleField_->setStringValue(editor.draft());
        panel_->addSubview(titleField_);
        overlay->destinationRegistry().add(titleField_, BlockExpansionElementID::title());
    } else if (!editor.isRenaming() && titleField_) {
        // Unregistered while the pointer is still valid. The member is then emptied before the
        // view is removed, so anything that runs during the removal finds no field.
        overlay->destinationRegistry().remove(*titleField_);
        auto field = std::exchange(titleField_, nullptr);
        field->removeFromSuperview();
    }
    if (titleField_) {
        // Written back only when they differ, so a draft that came from typing in the field
        // doesn't reset its text.
        if (titleField_->stringValue() != editor.draft()) titleField_->setStringValue(editor.draft());
        // The focus request waits until the panel has a window; as long as the editor wants focus,
        // each later update tries again.
        if (editor.isFocused() && !titleField_->isEditing())
            if (auto w = window()) w->makeFirstResponder(titleField_);
    }
    setNeedsLayout();
}

void ExpandedBlockStandInPanel::layout() {
    auto overlay = overlay_.lock();
    if (!overlay) return;
    const auto& inputs = overlay->inputs();
    const auto& editor = overlay->titleEditor();
    const auto apps = overlay->applications();
    const bool isList = overlay->style() == ExpandedBlockStyle::list;
    const double iconSize = inputs.glassButtonIconSize;

    const double titleHeight = titleFont().metrics().lineHeight();
    const double countHeight = countFont().metrics().lineHeight();
    // The 4 matches the taller title field and the 20 the error line's frame below, so the card
    // makes room for just the parts that are showing.
    const double textHeight = titleHeight + 3 + countHeight + (editor.isRenaming() ? 4 : 0) + (editor.error() ? 20 : 0);
    const double header = std::max({textHeight, iconSize + 12, 28.0});
    // The top of the viewport: paddings and the 1-point divider included, 105 for a header of 60.
    // The geometry is given 2 points more for the divider's spacing.
    const double headerBlock = header + 2 * kHeaderPadding + 1;
    const std::string shownTitle = editor.isRenaming() ? editor.draft() : overlay->displayedTitle();
    const double titleWidth = std::ceil(graphics::TextLine(shownTitle, titleFont()).width());
    // Measures the draft while renaming, so the card can widen as the user types. The 31 is the
    // automatic block's indicator, absent from a manual block.
    const double minimumWidth = std::max(titleWidth + std::max(iconSize + 28, 44.0) + 68 + (overlay->isManual() ? 0 : 31) + 64, 420.0);

    std::int64_t occupied = 0;
    if (!isList) {
        occupied = static_cast<std::int64_t>(apps.size());
        // Counts up to the last used position in the four-column space, gaps included: column 2,
        // row 1 means 7.
        for (const auto& app : apps) occupied = std::max(occupied, app.placement.origin.column + 4 * app.placement.origin.row + 1);
    }
    const ExpandedBlockPanelGeometry geometry(bounds().size, inputs.mainGrid, occupied, !isList && inputs.isEditing && overlay->isManual(),
                                              headerBlock + 2, minimumWidth);
    const ExpandedBlockGridGeometry grid(geometry.width - 2 * kInset, inputs.mainGrid, geometry.columnCount);
    // The slots depend on the grid, and the grid on the geometry's width and column count, so
    // these three steps can't be reordered.
    const auto slots = overlay->layoutSlots(grid);
    double height = geometry.height;
    const double rowHeight = std::max(inputs.block.expandedListIconScale * 34 / 100 + 20, 54.0);
    if (isList) {
        const double n = static_cast<double>(slots.size());
        // Four slots of 54 under a 105-point header block need 107 + 24 + 216 + 52 = 399, held
        // between the geometry's own height and its maximum.
        height = std::min(geometry.maximumHeight,
                          std::max(geometry.height, headerBlock + 2 + kListSpacing * (std::max(n, 1.0) - 1) + rowHeight * n + 52));
    }
    // The origin is rounded to whole points: centring a card 421 wide in 1000 gives 289.5, which
    // becomes 290.
    const graphics::Rect panel{std::round((bounds().width() - geometry.width) / 2), std::round((bounds().height() - height) / 2),
                               geometry.width, height};
    panel_->setFrame(panel);

    title_->setFrame({kInset, kHeaderPadding, std::min(titleWidth, panel.width() - 2 * kInset - 60), titleHeight});
    if (titleField_) {
        // What is left after both insets, the spacing, the settings button and the automatic
        // indicator, but at least 1.
        const double available = std::max(1.0, panel.width() - 52 - 16 - 44 - (overlay->isManual() ? 0 : 31));
        const double edited = std::ceil(graphics::TextLine(editor.draft(), titleFont()).width()) + 16;
        titleField_->setFrame({kInset, kHeaderPadding, std::min(available, std::max(edited, 180.0)), titleHeight + 4});
    }
    // The count moves down 4 points while renaming, clear of the taller title field.
    const double countTop = kHeaderPadding + titleHeight + (editor.isRenaming() ? 4 : 0) + 3;
    count_->setFrame({kInset, countTop, panel.width() - 2 * kInset, countHeight});
    error_->setFrame({kInset, countTop + countHeight, panel.width() - 2 * kInset, 20});
    const double side = BlockSettingsButton::side(iconSize);
    settings_->setFrame({panel.width() - kInset - side, kHeaderPadding + (header - side) / 2, side, side});

    // An empty manual block still shows its slots in edit mode, as places to fill.
    const bool showsCells = !apps.empty() || (inputs.isEditing && overlay->isManual());
    viewport_->setHidden(!showsCells);
    // When the expansion has a source, the empty-state text stays invisible until the overlay
    // reveals it; without one it shows at once.
    const double shown = (!inputs.source || overlay->emptyStateRevealed()) ? 1 : 0;
    empty_->update({L10n::tr("This block has no applications yet"), 15, graphics::FontWeight::medium(), showsCells ? 0 : shown});
    empty_->setFrame({kInset, headerBlock + (panel.height() - headerBlock) / 2 - 10, panel.width() - 2 * kInset, 20});
    viewport_->setFrame({0, headerBlock, panel.width(), panel.height() - headerBlock});

    // Cells are kept per slot origin: a pass hands each its new slot value.
    std::unordered_map<GridPoint, std::shared_ptr<BlockApplicationCellView>> kept;
    const std::weak_ptr<ExpandedBlockOverlay> weakOverlay = overlay;
    // Read once for the whole pass, so all cells either animate their effects or take them
    // directly.
    const bool animates = ui::AnimationContext::isInGroup();
    const std::int64_t columns = std::max<std::int64_t>(grid.columnCount, 1);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& layoutSlot = slots[i];
        graphics::Rect slotRect;
        if (isList) {
            slotRect = {kInset, kInset + static_cast<double>(i) * (rowHeight + kListSpacing), panel.width() - 2 * kInset, rowHeight};
        } else {
            // Placement follows the slot's index over the columns shown, not its origin.
            const auto row = static_cast<double>(static_cast<std::int64_t>(i) / columns);
            const auto column = static_cast<double>(static_cast<std::int64_t>(i) % columns);
            slotRect = {grid.horizontalContentInset + column * (grid.itemSize.width + grid.columnSpacing),
                        grid.verticalContentInset + row * (grid.itemSize.height + grid.rowSpacing), grid.itemSize.width,
                        grid.itemSize.height};
        }
        std::optional<double> captionWidth;
        if (!isList) captionWidth = grid.itemSize.width;
        const BlockApplicationSlot slot = overlay->applicationSlot(layoutSlot, grid, captionWidth);
        std::shared_ptr<BlockApplicationCellView> cell;
        if (auto found = cells_.find(layoutSlot.origin); found != cells_.end()) cell = found->second;
        if (!cell) {
            cell = overlay->provider().makeCell(slot);
            // A slot the provider makes no cell for is left blank and asked for again on the next
            // layout, since nothing is stored for it.
            if (!cell) continue;
            viewport_->addSubview(cell);
        }
        cell->update(slot, slotRect);
        // Registered again on every pass, because the closure copies this pass's slot. It holds
        // the overlay and the cell weakly, and reports no destinations once either is gone or
        // while the overlay doesn't measure them.
        overlay->destinationRegistry().add(cell, [weakOverlay, slot, weakCell = std::weak_ptr<ui::View>(cell)](const graphics::Rect& frame) {
            auto o = weakOverlay.lock();
            auto c = weakCell.lock();
            if (!o || !c || !o->measuresApplicationDestinations()) return BlockExpansionDestinations{};
            return applicationCellDestinations(slot, frame, c->backingScaleFactor());
        });
        // Effects go on after the frame is set and change just opacity and transform, so the slot
        // rectangle stays the layout's.
        const auto effects = overlay->cellEffects(layoutSlot);
        if (animates) cell->animator().setAlphaValue(effects.opacity);
        else cell->setAlphaValue(effects.opacity);
        // The vertical offset changes sign for the layer: an offset of 10 by 5 becomes a
        // translation of 10 by -5.
        const auto transform = graphics::Transform3D::scale(effects.scale, effects.scale)
                                   .concatenating(graphics::Transform3D::translation(effects.offset.width, -effects.offset.height));
        auto& layer = *cell->layer();
        if (animates) ui::ViewAnimator::animateLayerChange(layer, "transform", [&] { layer.setTransform(transform); });
        else layer.setTransform(transform);
        kept.emplace(layoutSlot.origin, std::move(cell));
    }
    // Cells whose origin has no slot any more leave the registry first and then the view tree.
    // This must run before `cells_` is replaced, which is the last record of them.
    for (auto& [origin, cell] : cells_) {
        if (kept.contains(origin)) continue;
        overlay->destinationRegistry().remove(*cell);
        cell->removeFromSuperview();
    }
    cells_ = std::move(kept);
    // Asked for last, when the frames and registrations of this pass are in place.
    overlay->destinationRegistry().setNeedsCollection();
}

// Points outside the card return null even within this view's frame, leaving them to whatever lies
// behind. On the card, a hit on bare background or on nothing returns this view, so that `mouseUp`
// receives the click.
std::shared_ptr<ui::View> ExpandedBlockStandInPanel::hitTest(graphics::Point point) {
    if (!frame().contains(point)) return nullptr;
    const graphics::Point local = convertPointFrom(point, superview().get());
    if (!panel_->frame().contains(local)) return nullptr;
    if (auto hit = View::hitTest(point)) return hit == panel_ ? sharedAs<ui::View>() : hit;
    return sharedAs<ui::View>();
}

void ExpandedBlockStandInPanel::mouseUp(const ui::Event& event) {
    auto overlay = overlay_.lock();
    if (!overlay) return;
    // Converted into the card's coordinates, in which the title's frame is given.
    const graphics::Point point = panel_->convertPointFrom(event.locationInWindow(), nullptr);
    // The title is hidden during a rename, so clicking there can't start a second one.
    if (!title_->isHidden() && title_->frame().contains(point)) {
        overlay->beginTitleRename();
        return;
    }
    // Clicks on the card during a rename aren't reported as empty clicks.
    if (!overlay->titleEditor().isRenaming() && overlay->inputs().onEmptyClick) overlay->inputs().onEmptyClick();
}

}  // namespace vintrel
