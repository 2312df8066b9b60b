/*
 * Keeps one cell of an opened block in step with the values its owner hands over, and connects the
 * cell to the block's drag context. update() stores a slot's values, registers with the context,
 * binds the drag callbacks to it and ends in refreshAppearance(), which derives geometry, images
 * and visibility from the stored state. Size, appearance and backing changes lead to the same
 * redraw. Caption images are the exception to recomputing: each caption layer remembers the key it
 * was rendered for and is left alone while that key holds. The context can disappear at any time,
 * so its users lock the weak pointer and do nothing without it.
 */
#include "block-drag/BlockApplicationSlotView.h"

#include <cassert>
#include <utility>

#include "block-drag/BlockApplicationDragContext.h"
#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "pager/DashboardRemovalAnimation.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Rect;
using graphics::Size;
namespace Geometry = BlockApplicationSlotGeometry;

namespace {

constexpr const char* kListCaptionLayerName = "expandedListCaption";
constexpr const char* kGridCaptionLayerPrefix = "blockCaption:";

// Comparing the optional results treats two empty cells as the same, and an empty and a filled one
// as different.
std::optional<PlacementID> placementID(const std::optional<ResolvedBlockApplication>& application) {
    if (!application) return std::nullopt;
    return application->id();
}

std::optional<graphics::Image> iconImage(const std::optional<ResolvedBlockApplication>& application) {
    if (!application) return std::nullopt;
    return application->resolved.application.cachedIconImage;
}

}  // namespace

BlockApplicationSlotView::BlockApplicationSlotView(const Rect& frame) : BlockApplicationCellView(frame) {}

BlockApplicationSlotView::~BlockApplicationSlotView() {
    // A delayed badge return may still be queued; cancelling it keeps the callback from running
    // for a destroyed cell.
    if (badgeReturn_) foundation::MainQueue::cancel(*badgeReturn_);
}

void BlockApplicationSlotView::viewDidCreate() {
    artworkLayer_ = layers::Layer::create();
    tileLayer_ = layers::Layer::create();
    nameLayer_ = layers::Layer::create();
    nameLayer_->setName(kListCaptionLayerName);
    gridCaptionLayer_ = layers::Layer::create();
    gridCaptionLayer_->setName(kGridCaptionLayerPrefix);
    // The tile goes in first, so the captions lie above it. Both caption layers stay in the tree
    // for good, and refreshAppearance() hides the one the current style does not use.
    artworkLayer_->addSublayer(tileLayer_);
    artworkLayer_->addSublayer(nameLayer_);
    artworkLayer_->addSublayer(gridCaptionLayer_);
    layer()->addSublayer(artworkLayer_);
    setAccessibilityElement(true);
    // Gives the cell its empty role and label at once, before a first update() arrives.
    refreshAccessibility();
}

// ---- Values

void BlockApplicationSlotView::update(const BlockApplicationSlot& slot, const Rect& slotRect) {
    assert(foundation::MainQueue::isMainThread());
    setFrame(slot.cellFrame(slotRect));
    // Runs before the redraw at the end, so the badge and opacity of the previous application are
    // reset before anything is drawn for the new one.
    setApplication(slot.application);
    setMetrics({
        .displayStyle = slot.displayStyle,
        .applicationTitleFontSize = slot.applicationTitleFontSize,
        .tileIconTitleSpacing = slot.tileIconTitleSpacing,
        .expandedListIconTitleSpacing = slot.expandedListIconTitleSpacing,
        .regularTileIconSize = slot.regularTileIconSize,
        .listIconSize = slot.listIconSize,
        .gridCaptionWidth = slot.gridCaptionWidth,
    });
    origin = slot.origin;
    blockID_ = slot.blockID;
    setEditing(slot.isEditing);
    setAutomatic(slot.isAutomatic);
    // The cast gives null when the context is gone or is of another kind. That null is stored as
    // well, so a re-used cell does not stay tied to the context of its former block.
    const auto context = std::dynamic_pointer_cast<BlockApplicationDragContext>(slot.dragContext.lock());
    blockDragContext_ = context;
    if (context) context->registerSlot(std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this()));
    onLaunch = slot.onLaunch;
    onMoveApplication = slot.onMoveApplication;
    onEmptyClick = slot.onEmptyClick;
    onRemove = slot.onRemove;
    onContextAction = slot.onContextAction;
    // Must follow the assignment of blockDragContext_, because the callbacks capture the context
    // found there.
    bindDragCallbacks(slot);
    // Called directly because layout() skips the redraw when the size is unchanged, as it is when
    // only the application or the style differs.
    refreshAppearance();
}

void BlockApplicationSlotView::bindDragCallbacks(const BlockApplicationSlot& slot) {
    // The callbacks are stored in the cell itself, so capturing it strongly would form a cycle and
    // keep it alive. The context is captured weakly for the same reason, as it may hold the cell.
    std::weak_ptr<BlockApplicationSlotView> weakCell = std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this());
    std::weak_ptr<BlockApplicationDragContext> weakContext = blockDragContext_;
    // The slot's applications are captured here, but list() is called when the drag begins, not
    // when the callback is bound.
    onDragBegan = [weakCell, weakContext, applications = slot.blockApplications] {
        const auto cell = weakCell.lock();
        if (const auto context = weakContext.lock(); context && cell) context->begin(cell, applications.list());
    };
    onDragMoved = [weakContext](graphics::Point screenPoint) {
        if (const auto context = weakContext.lock()) context->moved(screenPoint);
    };
    onExtracted = slot.onExtracted;
    // A drop taken by this cell during a drag of the block shows the order it committed.
    onDropCommitted = [weakContext](const GridPoint& origin) {
        const auto context = weakContext.lock();
        // A drop that arrives while no drag of this block runs leaves the preview and the
        // committed flag untouched.
        if (!context || !context->isDragging().value()) return;
        context->updatePreview(origin, true);
        context->blockDropCommitted = true;
    };
    onDragEnded = [weakCell, weakContext](ui::DragOperation operation) {
        const auto context = weakContext.lock();
        // finish() decides whether the extraction callback follows: when it returns false,
        // onExtracted does not run.
        if (!context || !context->finish(operation)) return;
        // The callback is copied before the call, so it stays valid even if running it replaces
        // the cell's onExtracted. The locked pointer keeps the cell alive meanwhile.
        if (const auto cell = weakCell.lock())
            if (const auto extracted = cell->onExtracted) extracted();
    };
}

void BlockApplicationSlotView::setApplication(std::optional<ResolvedBlockApplication> application) {
    // Compared before the move below overwrites the old value. With the same placement the new
    // value is still stored, so a changed name or icon appears at the next redraw while an open
    // badge stays as it is.
    const bool isAnotherApplication = placementID(application) != placementID(application_);
    application_ = std::move(application);
    if (!isAnotherApplication) return;
    // A re-used cell never keeps the badge or the removal fade of the application it showed.
    layers::ScopedTransaction transaction(true);
    if (removalButton_) {
        // Collapsed first, because restoreApplicationActionsToSlot() expects a collapsed badge.
        removalButton_->setActionsExpanded(false, false);
        restoreApplicationActionsToSlot();
    }
    layer()->removeAnimation(DashboardRemovalAnimation::kAnimationKey);
    layer()->setOpacity(1);
}

void BlockApplicationSlotView::setEditing(bool editing) {
    isEditing_ = editing;
    updateDragRegistration();
}

void BlockApplicationSlotView::setAutomatic(bool automatic) {
    isAutomatic_ = automatic;
    updateDragRegistration();
}

void BlockApplicationSlotView::updateDragRegistration() {
    // isPageExtractionActive is a plain public field, so a change to it reaches the registration
    // only when this method runs again. The test below makes repeated calls harmless: the view
    // registers or unregisters only when the answer changes.
    const bool shouldRegister = !isAutomatic_ && !isPageExtractionActive;
    if (shouldRegister == isRegisteredForApplicationDrops_) return;
    isRegisteredForApplicationDrops_ = shouldRegister;
    if (shouldRegister) registerForDraggedTypes({std::string(ApplicationDragPayload::pasteboardType)});
    else unregisterDraggedTypes();
}

// ---- Drawing

double BlockApplicationSlotView::displayScale() const {
    const auto win = window();
    // Without a window there is no backing scale to ask for, so 2 is assumed. Once the real scale
    // is known, a different value changes the caption keys and the captions are rendered again.
    return win ? win->backingScaleFactor() : 2.0;
}

Rect BlockApplicationSlotView::iconFrame() const {
    const Size size = bounds().size;
    if (metrics_.displayStyle == ExpandedBlockStyle::list)
        return ApplicationIconRaster::fittedIconFrame(iconImage(application_), Geometry::listIconSquare(size, metrics_),
                                                      false);
    return ApplicationIconRaster::fittedIconFrame(iconImage(application_), Geometry::gridIconSquare(size, metrics_),
                                                  true);
}

void BlockApplicationSlotView::refreshAppearance() {
    // The test is for this cell's own layer, not just for a scene. When the scene carries a
    // duplicate, the cell still owns its picture and redraws normally.
    if (dragScene_ && dragScene_->artwork() == artworkLayer_) {
        // The lifted picture belongs to the drag scene until it comes back.
        if (removalButton_) removalButton_->setDragVisible(false, false, true);
        return;
    }
    {
        layers::ScopedTransaction transaction(true);
        // Bounds and position are set rather than the frame, because the preview slide moves this
        // layer by a transform and a frame would mix that transform into the geometry.
        artworkLayer_->setBounds({{0, 0}, bounds().size});
        artworkLayer_->setPosition(bounds().center());

        const double scale = displayScale();
        const auto context = blockDragContext();
        // An automatic block's cell keeps its picture visible during a drag. Hiding works through
        // the opacity of the sublayers, which leaves their hidden flags free to select the caption
        // style.
        const bool hidden = application_ && !isAutomatic_ && context && context->hidesApplication(application_->id());
        const double opacity = hidden ? 0 : 1;

        // Set before the style methods run: refreshListStyle() reads this frame to place the name.
        tileLayer_->setFrame(iconFrame());
        if (application_ && application_->resolved.application.cachedIconImage)
            tileLayer_->setContents(*application_->resolved.application.cachedIconImage);
        else
            tileLayer_->setContents({});
        tileLayer_->setContentsGravity(layers::ContentsGravity::resizeAspect);
        tileLayer_->setContentsScale(scale);
        tileLayer_->setContentsRect({0, 0, 1, 1});
        tileLayer_->setOpacity(opacity);

        const bool isList = metrics_.displayStyle == ExpandedBlockStyle::list;
        nameLayer_->setHidden(!(isList && application_));
        gridCaptionLayer_->setHidden(!(!isList && application_));
        // The other style's layer keeps its old image and key, so switching back with equal values
        // needs no new rendering.
        if (isList) refreshListStyle(scale, opacity);
        else refreshGridStyle(scale, opacity);

        refreshBadge();
    }
    refreshAccessibility();
    if (const auto win = window()) win->invalidateCursorRectsForView(*this);
}

void BlockApplicationSlotView::refreshListStyle(double scale, double opacity) {
    const std::string name = application_ ? application_->resolved.application.name : std::string();
    const Rect icon = tileLayer_->frame();
    // The name takes what the icon leaves. With an icon ending at 40 and a spacing of 10, x is 50,
    // and a 200-point cell leaves 150 minus kListNameRightInset.
    const double x = icon.maxX() + metrics_.expandedListIconTitleSpacing;
    nameLayer_->setFrame(BlockTextRaster::listTitleFrame({
        .text = name,
        .x = x,
        .width = bounds().width() - x - Geometry::kListNameRightInset,
        .iconMidY = icon.midY(),
        .fontSize = metrics_.applicationTitleFontSize,
        .scale = scale,
    }));

    // An empty cell has no key. That differs from any stored key, so the branch below clears the
    // old caption once and is then skipped. The size comes from the layer, so the frame has to be
    // set first.
    std::optional<CaptionRasterKey> key;
    if (application_) key = CaptionRasterKey{name, metrics_.applicationTitleFontSize, nameLayer_->bounds().size, scale};
    if (key != listCaptionRasterKey_) {
        graphics::Image contents;
        if (key && !name.empty()) {
            const auto raster = BlockTextRaster::raster({
                .text = name,
                .fontSize = metrics_.applicationTitleFontSize,
                .weight = graphics::FontWeight::medium(),
                .box = key->size,
                .scale = std::max(scale, 2.0),
                .alignment = graphics::TextAlignment::left,
            });
            if (raster) contents = raster->image;
        }
        nameLayer_->setContents(contents);
        // A failed render keeps its key too, so the same values are not tried again.
        listCaptionRasterKey_ = key;
    }
    // The raster is requested at a scale of at least 2 even on a display with scale 1; resizing
    // fits that larger image to the layer's bounds.
    nameLayer_->setContentsGravity(layers::ContentsGravity::resize);
    nameLayer_->setContentsScale(scale);
    nameLayer_->setOpacity(opacity);
}

void BlockApplicationSlotView::refreshGridStyle(double scale, double opacity) {
    const std::string name = application_ ? application_->resolved.application.name : std::string();
    gridCaptionLayer_->setName(kGridCaptionLayerPrefix + name);
    gridCaptionLayer_->setFrame(Geometry::gridCaptionFrame(bounds().size, metrics_));

    // The font shrinks and grows with the cell: a layout scale of 0.5 turns a 12-point title into
    // 6 points. The scaled size is part of the key, so a resized cell gets a fresh caption.
    const double fontSize = Geometry::gridLayoutScale(bounds().size) * metrics_.applicationTitleFontSize;
    std::optional<CaptionRasterKey> key;
    if (application_) key = CaptionRasterKey{name, fontSize, gridCaptionLayer_->bounds().size, scale};
    // Images are sought in three steps: the one already on the layer, then the shared raster
    // cache, then a new drawing that is put into that cache. If drawing fails, the layer is
    // emptied and the key is stored anyway, so the attempt is not repeated until a value changes.
    if (key != gridCaptionRasterKey_) {
        graphics::Image contents;
        if (key) {
            const BlockExpansionCaptionRasterCache::Key cacheKey{
                .style = BlockExpansionCaptionRasterCache::Style::grid,
                .text = name,
                .fontSize = fontSize,
                .width = key->size.width,
                .height = key->size.height,
                .scale = scale,
            };
            if (auto cached = BlockExpansionCaptionRasterCache::lookup(cacheKey)) {
                contents = cached->image;
            } else if (auto image = ApplicationIconRaster::titleImage(name, fontSize, key->size, scale)) {
                contents = BlockExpansionCaptionRasterCache::insert({*image, std::nullopt}, cacheKey).image;
            }
        }
        gridCaptionLayer_->setContents(contents);
        gridCaptionRasterKey_ = key;
    }
    gridCaptionLayer_->setContentsGravity(layers::ContentsGravity::resize);
    gridCaptionLayer_->setContentsScale(scale);
    gridCaptionLayer_->setOpacity(opacity);
}

void BlockApplicationSlotView::refreshAccessibility() {
    setAccessibilityRole(application_ ? "button" : "group");
    setAccessibilityLabel(application_ ? application_->resolved.application.name : L10n::tr("Empty cell"));
}

// ---- View

std::shared_ptr<ui::View> BlockApplicationSlotView::hitTest(graphics::Point point) {
    // While the application is out on the pages the cell takes no pointer hits, so they can reach
    // other views.
    if (isPageExtractionActive) return nullptr;
    const auto& badge = removalButton_;
    // Applies only while the expanded badge sits in this cell; once lifted into the window's
    // content view it is no longer a subview here.
    if (badge && badge->areActionsExpanded() && badge->superview().get() == this) {
        const graphics::Point local = convertPointFrom(point, superview().get());
        // The badge's own hit testing answers for its collapsed circle only.
        if (badge->isEnabled() && !badge->isHidden() && badge->frame().contains(local))
            if (auto target = badge->ui::Button::hitTest(local)) return target;
    }
    return ui::View::hitTest(point);
}

void BlockApplicationSlotView::layout() {
    // Drawing depends on the size and not on the position, so a cell that merely moves is not
    // redrawn. The size is recorded before the redraw, even when a lifted picture makes
    // refreshAppearance() return early; the new size is then drawn by the next refresh after the
    // picture is back.
    if (bounds().size == lastLaidOutSize_) return;
    lastLaidOutSize_ = bounds().size;
    refreshAppearance();
}

void BlockApplicationSlotView::viewDidChangeEffectiveAppearance() {
    ui::View::viewDidChangeEffectiveAppearance();
    refreshAppearance();
}

void BlockApplicationSlotView::viewDidChangeBackingProperties() {
    ui::View::viewDidChangeBackingProperties();
    // The new scale enters both caption keys, so the visible caption is rendered again at the
    // right resolution.
    refreshAppearance();
}

void BlockApplicationSlotView::resetCursorRects() {
    if (application_) addCursorRect(bounds(), ui::Cursor::arrow());
}

void BlockApplicationSlotView::viewDidMoveToWindow() {
    ui::View::viewDidMoveToWindow();
    // This also runs when the cell leaves its window, where there is no preview to refresh.
    if (!window()) return;
    if (const auto context = blockDragContext()) context->refreshMountedPreview();
}

}  // namespace vintrel
