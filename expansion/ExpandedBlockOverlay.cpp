/*
 * Shows one expanded block above its page, flies it out of its compact origin and back, and plays
 * the removal, hide, deletion and reveal effects. New inputs, drag changes, orchestration changes
 * and title edits lead to stateDidChange, which refreshes the content, sets alphas and the flight,
 * and requests a layout pass. That pass measures the element frames and hands them to the
 * orchestration, whose progress returns through applyProgress and moves layers without building
 * views. An effect sets its state field inside an animation group, calls stateDidChange, and
 * leaves the real action to the completion, which undoes the effect when the action reports
 * failure.
 */
#include "expansion/ExpandedBlockOverlay.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"
#include "expansion/BlockExpansionDimmer.h"
#include "expansion/BlockExpansionInterpolation.h"
#include "expansion/BlockExpansionSurface.h"
#include "expansion/ExpandedBlockDeletionReflow.h"
#include "expansion/ExpandedBlockPanelContent.h"
#include "expansion/SharedBlockTransitionLayer.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"
#include "ui-kit/l10n/L10n.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

namespace {

using expanded_block::kTapSlop;

// A press and release further apart than this are no tap.
constexpr double kDimmingOpacity = 0.36;
constexpr double kRemovalScale = 0.65;
// Shared by the vanishing half of a removal, hide or deletion and by the animation that brings the
// cell or block back when the action fails.
constexpr double kEffectDuration = 0.22;
// The slide of a deletion's survivors. It starts when the vanishing has completed, so the
// application is deleted about 0.22 + 0.32 = 0.54 after the request.
constexpr double kReflowDuration = 0.32;
constexpr double kHiddenCellScale = 0.65;
constexpr double kAppearingCellScale = 0.72;
// The panel rises this far and grows from this scale when it opens without a compact origin.
constexpr double kRiseDistance = 18;
constexpr double kRiseScale = 0.76;

// The limit itself still counts as near: a move of (3, 2) is about 3.6 and stays a tap, one of (3,
// 3) is about 4.2 and does not.
bool near(graphics::Point a, graphics::Point b) { return std::hypot(a.x - b.x, a.y - b.y) <= kTapSlop; }

// Order matters to the callers that compare two results: the same placements in another order
// count as a change.
std::vector<PlacementID> placementIDs(const std::vector<ResolvedBlockApplication>& applications) {
    std::vector<PlacementID> ids;
    ids.reserve(applications.size());
    for (const auto& application : applications) ids.push_back(application.id());
    return ids;
}

// Replaces the layer's whole transform, so a translation set earlier does not survive.
void setScale(ui::View& view, double scale) {
    view.layer()->setTransform(scale == 1 ? graphics::Transform3D::identity() : graphics::Transform3D::scale(scale, scale));
}

bool reducesMotion() { return ui::Application::shared().reduceMotion(); }

}  // namespace

std::shared_ptr<ExpandedBlockOverlay> ExpandedBlockOverlay::create(const ExpandedBlockOverlayInputs& inputs, Options options) {
    return View::make<ExpandedBlockOverlay>(inputs, std::move(options));
}

ExpandedBlockOverlayFactory ExpandedBlockOverlay::factory(Options options) {
    // The closure keeps its own options and passes a copy on each call, so one factory can make
    // several overlays.
    return [options = std::move(options)](const ExpandedBlockOverlayInputs& inputs) -> std::shared_ptr<ExpandedBlockOverlayView> {
        return create(inputs, options);
    };
}

// Stores the inputs and options alone. Whatever needs a shared handle to this view, such as the
// content and the observers, is made in viewDidCreate.
ExpandedBlockOverlay::ExpandedBlockOverlay(const ExpandedBlockOverlayInputs& inputs, Options options)
    : ExpandedBlockOverlayView(graphics::Rect{}),
      inputs_(inputs),
      provider_(options.provider.completed()),
      makeContent_(std::move(options.makeContent)) {}

ExpandedBlockOverlay::~ExpandedBlockOverlay() {
    *alive_ = false;
    removeBackgroundTapMonitor();
    // The drag context is also handed to the cells through their slots, so it may outlive this
    // view; its observers are taken off here.
    dragContext_->isExtracting().removeObserver(extractingToken_);
    dragContext_->isDragging().removeObserver(draggingToken_);
    dragContext_->sourceApplications().removeObserver(sourceApplicationsToken_);
    // disappear has already ended the presentation if the view left its superview. The flag keeps
    // the context from being told twice.
    if (!hasDisappeared_) dragContext_->endPresentation();
}

// The order counts: the drag context comes first because the orchestration is built on it, and the
// content comes after the views that hold it. Until content_ exists stateDidChange returns at
// once, so a notification that arrives during the setup does nothing; the call at the end draws
// the first state.
void ExpandedBlockOverlay::viewDidCreate() {
    setFlipped(true);
    dragContext_ = provider_.makeDragContext();
    // With the idle context as a fallback, the rest of the class can use dragContext_ without a
    // null check.
    if (!dragContext_) dragContext_ = IdleExpandedBlockDragContext::create();
    const std::weak_ptr<ExpandedBlockOverlay> weak = sharedAs<ExpandedBlockOverlay>();

    // These closures capture a bare this because the overlay owns the orchestration. They read
    // inputs_ when called, so inputs replaced by update are seen without rebuilding anything. The
    // drag context's observers further down hold a weak handle instead, since the context is
    // shared.
    ExpandedBlockTransitionOrchestration::Environment environment;
    environment.isPresented = [this] { return inputs_.isPresented; };
    environment.source = [this] { return inputs_.source; };
    environment.hasApplications = [this] { return !applications().empty(); };
    environment.isListStyle = [this] { return style() == ExpandedBlockStyle::list; };
    environment.slowsAnimations = [this] { return inputs_.slowsAnimations; };
    environment.compactLayout = [this]() -> std::shared_ptr<const BlockExpansionSource> {
        if (!inputs_.source || !inputs_.source->compactLayout) return nullptr;
        // While an application is being pulled out of a manual block, the compact layout is
        // requested without it, so the closing flies to the arrangement that remains. Other
        // sources pass no exclusion.
        std::optional<PlacementID> excluded;
        if (dragContext_->isExtracting().value() && isManual()) excluded = dragContext_->draggedPlacementID().value();
        return inputs_.source->compactLayout(inputs_.block, excluded);
    };
    environment.onCompactVisibilityChanged = [this](bool shows) {
        if (inputs_.onCompactVisibilityChanged) inputs_.onCompactVisibilityChanged(shows);
    };
    environment.onCollapseCompleted = [this] {
        if (inputs_.onCollapseCompleted) inputs_.onCollapseCompleted();
    };
    environment.onChange = [this] { stateDidChange(); };
    // A step of the progress only moves layers; it builds no view.
    environment.onProgress = [this](double) { applyProgress(); };
    orchestration_ = std::make_unique<ExpandedBlockTransitionOrchestration>(dragContext_, std::move(environment));

    ExpandedBlockTitleEditor::Environment editor;
    // A rename can begin only on a panel that is presented and has finished opening; during the
    // flight the title is drawn by the transition layer.
    editor.canBegin = [this] { return inputs_.isPresented && orchestration_->transition().isExpandedContentVisible().value(); };
    editor.displayedTitle = [this] { return displayedTitle(); };
    editor.rename = [this](const std::string& title) -> std::optional<std::string> {
        if (!inputs_.onRename) return std::nullopt;
        return inputs_.onRename(title);
    };
    editor.onRenameStateChanged = [this](bool renaming) {
        // The monitor is in place before the owner hears of the rename, and gone before the owner
        // hears of its end.
        if (renaming) installBackgroundTapMonitor();
        else removeBackgroundTapMonitor();
        if (inputs_.onRenameStateChanged) inputs_.onRenameStateChanged(renaming);
    };
    editor.onChange = [this] { stateDidChange(); };
    titleEditor_ = std::make_unique<ExpandedBlockTitleEditor>(std::move(editor));

    // During layout the frames are collected at the end of the same pass, so a request from a
    // child laying out is dropped; honouring it would schedule one more pass after each layout.
    registry_.onNeedsCollection = [this] {
        if (!isLayingOut_) setNeedsLayout();
    };

    dimmer_ = BlockExpansionDimmer::create();
    surface_ = BlockExpansionSurface::create();
    contentHolder_ = ui::View::create();
    contentHolder_->setFlipped(true);
    transitionLayer_ = SharedBlockTransitionLayer::create();
    // Added from back to front: dimmer, glass, panel content, flight. The flight can lie on top
    // without taking clicks because hitTest asks contentHolder_ alone.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{dimmer_, surface_, contentHolder_, transitionLayer_}) {
        view->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
        addSubview(view);
    }
    content_ = (makeContent_ ? makeContent_ : ExpandedBlockPanelContent::make)(sharedAs<ExpandedBlockOverlay>());
    if (content_) {
        content_->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
        contentHolder_->addSubview(content_);
    }
    // Placed below the content, so the panel's own controls stay in front of it. A provider may
    // return none, which layout allows for.
    if ((boundary_ = provider_.makeBoundary(dragContext_)))
        contentHolder_->addSubview(boundary_, ui::WindowOrderingMode::below, content_);

    // The orchestration hears of the extraction first, because stateDidChange reads the transition
    // state it may have altered.
    extractingToken_ = dragContext_->isExtracting().observe([weak](const bool& extracting) {
        if (auto self = weak.lock()) {
            self->orchestration_->extractingDidChange(extracting);
            self->stateDidChange();
        }
    });
    draggingToken_ = dragContext_->isDragging().observe([weak](const bool&) {
        if (auto self = weak.lock()) self->stateDidChange();
    });
    sourceApplicationsToken_ = dragContext_->sourceApplications().observe([weak](const ExpandedBlockDragContext::Applications&) {
        if (auto self = weak.lock()) self->stateDidChange();
    });
    stateDidChange();
}

// ---- Inputs

void ExpandedBlockOverlay::update(const ExpandedBlockOverlayInputs& inputs) {
    assert(foundation::MainQueue::isMainThread());
    // The new inputs are in place before anything below runs, so callbacks from the editor or the
    // orchestration already read them; old serves for the comparisons.
    const ExpandedBlockOverlayInputs old = std::exchange(inputs_, inputs);
    // Taken from the block itself and not from applications(), so the live order of a running drag
    // is not mistaken for a change of the block.
    const auto oldIDs = placementIDs(old.block.applications);

    if (old.isPresented != inputs_.isPresented) {
        // A closing settles the title first: it is saved, or the edit is dropped when the save is
        // refused, so the closing does not start with an open editor.
        if (!inputs_.isPresented && titleEditor_->isRenaming() && !titleEditor_->save()) titleEditor_->end();
        orchestration_->presentedDidChange(inputs_.isPresented);
    }
    // Requests act on change: a value that differs from the last one and is set starts the effect
    // once. Passing the same value again starts nothing, and neither does clearing it.
    if (old.requestedRemoval != inputs_.requestedRemoval && inputs_.requestedRemoval && inputs_.onRequestedRemove)
        animateRemoval(inputs_.onRequestedRemove);
    if (old.requestedApplicationHide != inputs_.requestedApplicationHide && inputs_.requestedApplicationHide)
        requestApplicationHide();
    if (old.requestedApplicationDeletion != inputs_.requestedApplicationDeletion && inputs_.requestedApplicationDeletion)
        requestApplicationDeletion();
    // Runs before stateDidChange so that newly added applications are already marked as appearing
    // when the content builds their cells.
    if (oldIDs != placementIDs(inputs_.block.applications)) applicationsDidChange(oldIDs);
    stateDidChange();
}

// The content takes the new state first, then the alphas and the flight follow. A layout pass is
// requested each time because cells may have moved and their frames must be measured again.
// Observers of stateChanged_ hear last, before that requested pass has run.
void ExpandedBlockOverlay::stateDidChange() {
    if (!content_) return;
    content_->update();
    // Inside an effect's animation the panel lays out now, so its cells animate with it and
    // the effect completes when they arrive.
    if (ui::AnimationContext::isInGroup()) contentHolder_->layoutSubtreeIfNeeded();
    applyPresentation();
    setNeedsLayout();
    stateChanged_.notify();
}

// ---- Terms

const std::vector<ResolvedBlockApplication>& ExpandedBlockOverlay::applications() const {
    // A live drag order wins over the block's stored one. The reference points into whichever list
    // is current, so it must not be kept across an update or a change of the drag order.
    if (const auto& live = dragContext_->sourceApplications().value()) return *live;
    return inputs_.block.applications;
}

bool ExpandedBlockOverlay::isManual() const { return inputs_.block.record.content.source.kind == BlockKinds::manualSource; }

// Any kind that does not resolve to list is shown as a grid, so the rest of the class has just two
// cases to handle.
ExpandedBlockStyle ExpandedBlockOverlay::style() const {
    return expandedBlockStyle(inputs_.block.record.expandedPresentation.kind) == ExpandedBlockStyle::list
               ? ExpandedBlockStyle::list
               : ExpandedBlockStyle::grid;
}

std::string ExpandedBlockOverlay::displayedTitle() const { return inputs_.block.displayTitle(); }

std::string ExpandedBlockOverlay::emptyBlockDescription() const {
    const auto& source = inputs_.block.record.content.source;
    if (source.kind == BlockKinds::allApplicationsSource) {
        if (AllApplicationsBlockSettings::resolve(source).hidesManuallyPlacedApplications)
            return L10n::tr("All available applications are already placed. Turn off hiding in settings to show them.");
        return L10n::tr("Available applications will appear here automatically.");
    }
    if (source.kind == BlockKinds::manualSource) return L10n::tr("Add applications to this block.");
    // Reached by a source that is neither the all-applications one nor the manual one.
    return L10n::tr("Applications will appear here as you use them.");
}

// Finds the applications that the compact side does not draw and that therefore have no icon to
// fly from. With A to F in the block and A to D in the compact form, the result is E and F. A
// relaid compact source takes precedence over the one in the inputs; with neither, the whole list
// is returned.
std::vector<ResolvedBlockApplication> ExpandedBlockOverlay::revealedApplications() const {
    std::unordered_set<PlacementID> drawn;
    if (const auto& compact = orchestration_->compactTransitionSource()) {
        for (const auto& application : compact->applications) drawn.insert(application.id);
    } else if (inputs_.source) {
        for (const auto& application : inputs_.source->applications) drawn.insert(application.id);
    }
    std::vector<ResolvedBlockApplication> revealed;
    for (const auto& application : applications())
        if (!drawn.contains(application.id())) revealed.push_back(application);
    return revealed;
}

std::vector<GridPoint> ExpandedBlockOverlay::slots(const ExpandedBlockGridGeometry& grid) const {
    const auto& apps = applications();
    std::vector<GridPoint> points;
    // An automatic block has no free cells to offer: it gets one slot per application, at that
    // application's origin and in list order.
    if (!isManual()) {
        for (const auto& application : apps) points.push_back(application.placement.origin);
        return points;
    }
    std::int64_t count = 0;
    if (style() == ExpandedBlockStyle::list) {
        // Counts rows up to the lowest one in use, with at least one. If the largest row index is
        // 2 there are 3 rows and 12 slots; editing adds a free row to drop into, giving 16. An
        // empty block gets 4 slots, or 8 while editing.
        std::int64_t rows = 1;
        for (const auto& application : apps) rows = std::max(rows, application.placement.origin.row + 1);
        if (inputs_.isEditing) ++rows;
        count = 4 * rows;
    } else {
        std::vector<GridPoint> occupied;
        for (const auto& application : apps) occupied.push_back(application.placement.origin);
        count = grid.slotCount(occupied, inputs_.isEditing);
    }
    // Fills row by row, four columns wide: i = 6 becomes column 2, row 1.
    for (std::int64_t i = 0; i < count; ++i) points.push_back({i % 4, i / 4});
    return points;
}

std::vector<ExpandedBlockOverlay::LayoutSlot> ExpandedBlockOverlay::layoutSlots(const ExpandedBlockGridGeometry& grid) const {
    const auto& apps = applications();
    std::unordered_map<GridPoint, std::size_t> byOrigin;
    // try_emplace keeps the first application found at an origin; a later one with the same origin
    // does not replace it.
    for (std::size_t i = 0; i < apps.size(); ++i) byOrigin.try_emplace(apps[i].placement.origin, i);
    std::vector<LayoutSlot> result;
    for (const auto& origin : slots(grid)) {
        LayoutSlot slot{origin, std::nullopt, std::nullopt};
        if (auto found = byOrigin.find(origin); found != byOrigin.end()) {
            slot.application = apps[found->second];
            // The index refers to applications(), so during a drag it is a position in the live
            // order. A free cell keeps both fields empty.
            slot.applicationIndex = static_cast<std::int64_t>(found->second);
        }
        result.push_back(std::move(slot));
    }
    return result;
}

// Gathers what one cell needs to draw and act by itself. The callbacks are copied from the current
// inputs, so slots have to be built again after an update, which happens through the content
// update in stateDidChange.
BlockApplicationSlot ExpandedBlockOverlay::applicationSlot(const LayoutSlot& layoutSlot, const ExpandedBlockGridGeometry& grid,
                                                           std::optional<double> captionWidth) const {
    const auto& block = inputs_.block;
    BlockApplicationSlot slot;
    slot.application = layoutSlot.application;
    slot.origin = layoutSlot.origin;
    slot.blockID = block.id();
    slot.blockApplications = applications();
    slot.isEditing = inputs_.isEditing;
    slot.isAutomatic = !isManual();
    slot.dragContext = dragContext_;
    slot.onLaunch = inputs_.onLaunch;
    slot.onMoveApplication = inputs_.onMoveApplication;
    // Pulling an application out of the block closes it through the same callback as a tap on the
    // dimmer.
    slot.onExtracted = inputs_.onDismiss;
    slot.onEmptyClick = inputs_.onEmptyClick;
    slot.displayStyle = style();
    slot.gridItemSize = grid.itemSize;
    slot.applicationTitleFontSize = block.applicationTitleFontSize;
    slot.tileIconTitleSpacing = block.expandedGridIconTitleSpacing;
    slot.expandedListIconTitleSpacing = block.expandedListIconTitleSpacing;
    // The scale is a percentage of the height left in the tile. With a spacing of 6 and an inset
    // of 4, 126 - 28 - 6 - 8 leaves 84, so a scale of 75 gives 63. A negative inset counts as 0,
    // and the floor of 1 keeps a large spacing from turning the size negative.
    slot.regularTileIconSize = block.expandedGridIconScale *
                               std::max(1.0, 126 - 28 - block.expandedGridIconTitleSpacing - 2 * std::max(0.0, block.expandedGridContentInset)) / 100;
    // Also a percentage: 100 gives 34, 150 gives 51. requestApplicationDeletion uses the same
    // product for its row pitch, so the two must change together.
    slot.listIconSize = block.expandedListIconScale * 34 / 100;
    slot.gridCaptionWidth = captionWidth.value_or(0);
    if (layoutSlot.application && inputs_.onRemove) {
        // The target is fixed when the slot is built. A free cell, or an application for which the
        // block names no target, is left without a remove action.
        if (auto target = block.removalTarget(*layoutSlot.application)) {
            slot.onRemove = [onRemove = inputs_.onRemove, target = *target] { return onRemove(target); };
        }
    }
    slot.onContextAction = inputs_.onContextAction;
    return slot;
}

ExpandedBlockOverlay::CellEffects ExpandedBlockOverlay::cellEffects(const LayoutSlot& slot) const {
    CellEffects effects;
    if (!slot.application) return effects;
    const auto& application = *slot.application;
    // A hide matches one placement, a deletion matches the application, so a deletion makes each
    // placement of that application in the block vanish. An unset optional equals no ID.
    const bool vanishing = hidingApplicationPlacementID_ == application.id() ||
                           deletingApplicationID_ == application.resolved.id;
    if (vanishing) {
        effects.opacity = 0;
        effects.scale = kHiddenCellScale;
    }
    if (auto offset = deletionReflowOffsets_.find(application.id()); offset != deletionReflowOffsets_.end())
        effects.offset = offset->second;
    // Checked last, so its scale wins if a cell is both vanishing and appearing; the opacity is 0
    // either way.
    if (appearingApplicationIDs_.contains(application.resolved.id)) {
        effects.opacity = 0;
        effects.scale = kAppearingCellScale;
    }
    return effects;
}

// Grid cells are measured at any time because a deletion needs their frames to slide the
// survivors. A list deletion calculates with a row pitch, so its rows are measured just when the
// orchestration wants them.
bool ExpandedBlockOverlay::measuresApplicationDestinations() const {
    return style() == ExpandedBlockStyle::grid || orchestration_->measuresListApplicationDestinations();
}

// ---- Drawing

void ExpandedBlockOverlay::layout() {
    // Makes registry_.onNeedsCollection ignore requests raised by the children while they lay out
    // below.
    isLayingOut_ = true;
    for (const auto& view : subviews()) view->setFrame(bounds());
    if (content_) content_->setFrame(contentHolder_->bounds());
    // The element views lay out now, so the frames folded below are this pass's.
    contentHolder_->layoutSubtreeIfNeeded();
    if (boundary_)
        boundary_->setFrame(content_ ? content_->convertRectTo(content_->blockFrame(), contentHolder_.get())
                                     : contentHolder_->bounds());
    isLayingOut_ = false;
    // The glass depends on the size of the view, so the current progress is applied again even if
    // it has not moved.
    applyProgress();
    collectDestinations();
}

void ExpandedBlockOverlay::collectDestinations() {
    orchestration_->collect(registry_.collect(*this));
}

void ExpandedBlockOverlay::applyProgress() {
    // The progress is itself the animation. Without this transaction the layers could add a
    // movement of their own between two steps.
    layers::ScopedTransaction transaction(true);
    const double moving = orchestration_->progress();
    // The closing's first step that shows hands the opened panel over to the flight; until
    // then the glass and the dimmer stand as opened too.
    if (holdsOpenedPanel_ && !standsAsOpened(moving)) {
        // Cleared before the call; applyPresentation then finds that the panel no longer stands as
        // opened and leaves the hold off. A hold requires a source, and with a source
        // applyPresentation does not come back here, so the two do not loop.
        holdsOpenedPanel_ = false;
        applyPresentation();
    }
    const double p = holdsOpenedPanel_ ? 1 : moving;
    const auto& destinations = orchestration_->destinations();
    const auto background = destinations.find(BlockExpansionElementID::background());
    // Before the first measurement there is no background frame, and the dimmer and the glass are
    // told so with an empty destination.
    const std::optional<graphics::Rect> destination =
        background == destinations.end() ? std::nullopt : std::optional<graphics::Rect>(background->second);
    dimmer_->update({inputs_.source, destination, p});
    BlockExpansionSurface::Inputs surface;
    surface.source = inputs_.source;
    surface.destination = destination;
    surface.canvasSize = bounds().size;
    surface.progress = p;
    surface.removalScale = isRemovingBlock_ ? kRemovalScale : 1;
    surface.frostedWallpaper = inputs_.frostedWallpaper;
    surface.liveBackdrop = inputs_.liveBackdrop;
    surface.showsWindowShadow = inputs_.showsWindowShadow;
    surface_->update(std::move(surface));
    // Inside an animation group applyPresentation has set the dimmer through the animator, and
    // writing the alpha here would cut that animation short. Otherwise it follows the progress: at
    // p = 0.5 it is 0.18.
    if (!ui::AnimationContext::isInGroup()) {
        const double dimming = inputs_.suppressesDimming || isRemovingBlock_ ? 0 : p * kDimmingOpacity;
        if (showsTransition()) {
            dimmer_->setSteppedOpacity(dimming);
        } else {
            dimmer_->settleOpacity();
            dimmer_->setAlphaValue(dimming);
        }
    }
    if (showsTransition()) transitionLayer_->setProgress(p);
    if (!inputs_.source) {
        // Without a compact origin the panel rises and grows in place with the progress.
        contentHolder_->setAlphaValue(isRemovingBlock_ ? 0 : std::clamp(p, 0.0, 1.0));
        // At p = 0 the scale is 0.76 with a shift of 18; at p = 0.5 it is 0.88 with a shift of 9.
        // The alpha is clamped but the scale is not, so a progress that overshoots to 1.05 grows
        // the panel to 1.012 before it settles.
        const double scale = (kRiseScale + (1 - kRiseScale) * p) * (isRemovingBlock_ ? kRemovalScale : 1);
        contentHolder_->layer()->setTransform(graphics::Transform3D::translation(0, -(1 - p) * kRiseDistance)
                                                  .concatenating(graphics::Transform3D::scale(scale, scale)));
    }
}

void ExpandedBlockOverlay::applyPresentation() {
    // The block has closed while its application is still being dragged out. The glass and the
    // flight are hidden, but the overlay remains so that the drag can go on.
    const bool collapsedAway = orchestration_->transition().isCollapsed().value() && dragContext_->isExtracting().value();
    const bool animates = ui::AnimationContext::isInGroup();
    // Inside an animation group the change goes through the animator and takes the group's timing;
    // outside one it applies at once.
    auto setAlpha = [animates](ui::View& view, double alpha) {
        if (animates) view.animator().setAlphaValue(alpha);
        else view.setAlphaValue(alpha);
    };
    const auto& transition = orchestration_->transition();
    const bool panelOpen = transition.isExpandedContentVisible().value() && !isRemovingBlock_;
    // A closing starts where the opened panel stands, which the last frame drew: until its
    // motion shows, the panel's own layers stay as they are and the flight waits hidden, so
    // the closing's first frames paint nothing again and the flight's first frame is one that
    // moves. Only a panel that showed is held: a closing that turns an opening back goes on
    // with the flight it has.
    const bool panelShowed = transitionLayer_->isHidden() && contentHolder_->alphaValue() >= 1;
    // The last term lets a hold outlive the call that began it. It ends when an edge of the glass
    // has moved half a pixel, when the block is collapsed or removed, or when the content becomes
    // visible again. Without a source there is no flight to wait for, so nothing is held.
    holdsOpenedPanel_ = inputs_.source && !panelOpen && !isRemovingBlock_ && !transition.isCollapsed().value() &&
                        standsAsOpened(orchestration_->progress()) && (holdsOpenedPanel_ || panelShowed);
    const double p = holdsOpenedPanel_ ? 1 : orchestration_->progress();
    // As in applyProgress, the stepped opacity is settled before an ordinary alpha is set.
    dimmer_->settleOpacity();
    setAlpha(*dimmer_, inputs_.suppressesDimming || isRemovingBlock_ ? 0 : p * kDimmingOpacity);
    setAlpha(*surface_, isRemovingBlock_ || collapsedAway ? 0 : 1);
    // Must follow the two reads above: panelShowed needs the flag as the last call left it, and
    // showsTransition depends on the new hold.
    transitionLayer_->setHidden(!showsTransition());
    reportPageCover(!orchestration_->transition().isCollapsed().value());
    // A removed block has nothing to fly back to: its flight goes with its glass.
    transitionLayer_->setAlphaValue(collapsedAway || isRemovingBlock_ ? 0 : 1);
    updateTransition();
    if (inputs_.source) {
        // The flight draws the panel's texts and icons until the glass has arrived.
        setAlpha(*contentHolder_, panelOpen || holdsOpenedPanel_ ? 1 : 0);
        const double scale = isRemovingBlock_ ? kRemovalScale : 1;
        auto& layer = *contentHolder_->layer();
        // The scale lives on the layer and not on the view, so in a group it is animated
        // separately from the alpha.
        if (animates) ui::ViewAnimator::animateLayerChange(layer, "transform", [&] { setScale(*contentHolder_, scale); });
        else setScale(*contentHolder_, scale);
    } else {
        // Without a source the alpha and transform of the content come from the progress. This
        // does not recurse, because the hold that makes applyProgress call back is off here.
        applyProgress();
    }
}

// Reports changes only. The new value is stored before the callback runs, so a nested call with
// the same value stops at the first line.
void ExpandedBlockOverlay::reportPageCover(bool covers) {
    if (covers == reportedPageCover_) return;
    reportedPageCover_ = covers;
    if (inputs_.onPageCoverChanged) inputs_.onPageCoverChanged(covers);
}

// Decides whether the glass is visibly in its opened place. It takes the edge that is furthest off
// and compares it in device pixels: 0.2 points at a backing scale of 2 is 0.4 and still counts as
// opened, 0.3 points is 0.6 and does not. Short of full progress, a missing source or an
// unmeasured panel gives false.
bool ExpandedBlockOverlay::standsAsOpened(double progress) const {
    if (progress >= 1) return true;
    const auto& destinations = orchestration_->destinations();
    const auto background = destinations.find(BlockExpansionElementID::background());
    if (!inputs_.source || background == destinations.end()) return false;
    const graphics::Rect opened = background->second.standardized();
    const graphics::Rect glass = BlockExpansionInterpolation::frame(inputs_.source->frame, opened, progress);
    const double travel = std::max({std::abs(glass.minX() - opened.minX()), std::abs(glass.minY() - opened.minY()),
                                    std::abs(glass.maxX() - opened.maxX()), std::abs(glass.maxY() - opened.maxY())});
    return travel * backingScaleFactor() < 0.5;
}

// The flight is visible strictly between the two ends: neither collapsed, nor with the real
// content shown, nor while the opened panel is held.
bool ExpandedBlockOverlay::showsTransition() const {
    const auto& transition = orchestration_->transition();
    return inputs_.source && !transition.isCollapsed().value() && !transition.isExpandedContentVisible().value() &&
           !holdsOpenedPanel_;
}

void ExpandedBlockOverlay::updateTransition() {
    // A held panel's flight is built meanwhile, hidden, so that the step handing over only moves it.
    if (!showsTransition() && !holdsOpenedPanel_) return;
    SharedBlockTransitionLayer::Inputs flight;
    flight.block = inputs_.block;
    const auto& relaid = orchestration_->compactTransitionSource();
    // One of the two is set here: both ways past the check above require inputs_.source, so
    // reading the applications on the next line is valid.
    flight.source = relaid ? relaid : inputs_.source;
    flight.sourceApplications = flight.source->applications;
    const auto& destinations = orchestration_->destinations();
    for (auto& application : revealedApplications()) {
        // Only what the panel measured can fly in.
        if (destinations.contains(BlockExpansionElementID::application(application.id())) ||
            destinations.contains(BlockExpansionElementID::applicationName(application.id())))
            flight.revealedApplications.push_back(std::move(application));
    }
    flight.destinations = destinations;
    flight.displayStyle = style();
    flight.glassButtonIconSize = inputs_.glassButtonIconSize;
    if (isManual()) flight.draggedPlacementID = dragContext_->draggedPlacementID().value();
    transitionLayer_->update(std::move(flight));
    // Uses the real progress and not the held value of 1, so a hidden flight is already in
    // position when it takes over.
    transitionLayer_->setProgress(orchestration_->progress());
}

// ---- Hit testing and taps

bool ExpandedBlockOverlay::isInteractive() const {
    // When this is false hitTest returns nothing and clicks go to whatever lies beneath, so a
    // closing or shrinking block does not block the page.
    return inputs_.isPresented && !dragContext_->isExtracting().value() && !isRemovingBlock_;
}

std::shared_ptr<ui::View> ExpandedBlockOverlay::hitTest(graphics::Point point) {
    if (!isInteractive() || isHidden() || !frame().contains(point)) return nullptr;
    // The point arrives in the superview's coordinates, and the frame check above relies on that;
    // the content is asked in the overlay's own.
    const graphics::Point local = convertPointFrom(point, superview().get());
    // contentHolder_ fills the whole overlay, so a hit on the holder itself means that no part of
    // the panel was met.
    if (auto hit = contentHolder_->hitTest(local); hit && hit != contentHolder_) return hit;
    // Everything outside the panel is the dimmer.
    return sharedAs<ui::View>();
}

void ExpandedBlockOverlay::mouseDown(const ui::Event& event) { pressLocation_ = event.locationInWindow(); }

void ExpandedBlockOverlay::mouseDragged(const ui::Event& event) {
    // Leaving the slop drops the press for good; moving back before the release does not make it a
    // tap again.
    if (pressLocation_ && !near(*pressLocation_, event.locationInWindow())) pressLocation_.reset();
}

void ExpandedBlockOverlay::mouseUp(const ui::Event& event) {
    // Checks the release point as well, for a pointer that jumped away without a drag event in
    // between.
    mouseDragged(event);
    if (!std::exchange(pressLocation_, std::nullopt)) return;
    dimmerTapped();
}

void ExpandedBlockOverlay::dimmerTapped() {
    // An invalid title keeps the block open with its error.
    if (saveTitleRename() && inputs_.onDismiss) inputs_.onDismiss();
}

void ExpandedBlockOverlay::installBackgroundTapMonitor() {
    // One monitor at a time: a second one would overwrite the handle needed to remove the first.
    if (tapMonitor_) return;
    const std::weak_ptr<ExpandedBlockOverlay> weak = sharedAs<ExpandedBlockOverlay>();
    const auto mask = ui::eventMask(ui::EventType::leftMouseDown) | ui::eventMask(ui::EventType::leftMouseUp);
    // Watches taps anywhere while the title is edited; it never takes an event away.
    tapMonitor_ = ui::EventMonitor::addLocalMonitor(mask, [weak](const ui::Event& event) -> std::optional<ui::Event> {
        auto self = weak.lock();
        // A local monitor sees the events of the whole application, so those of other windows are
        // passed on without being looked at.
        if (!self || event.window() != self->window()) return event;
        if (event.type() == ui::EventType::leftMouseDown) {
            self->backgroundPress_ = event.locationInWindow();
        } else if (auto press = std::exchange(self->backgroundPress_, std::nullopt); press && near(*press, event.locationInWindow())) {
            self->backgroundTap(event.locationInWindow());
        }
        return event;
    });
}

void ExpandedBlockOverlay::removeBackgroundTapMonitor() {
    if (tapMonitor_) ui::EventMonitor::removeMonitor(tapMonitor_);
    tapMonitor_ = 0;
    // Forgets a press whose release was not seen, so that it cannot pair with a release during the
    // next rename.
    backgroundPress_.reset();
}

void ExpandedBlockOverlay::backgroundTap(graphics::Point locationInWindow) {
    if (!titleEditor_->isRenaming()) return;
    // A null view stands for window coordinates. The result is in the overlay's space, the one the
    // measured frames were collected in.
    const graphics::Point location = convertPointFrom(locationInWindow, nullptr);
    const auto& frames = orchestration_->measuredDestinations().frames;
    if (auto title = frames.find(BlockExpansionElementID::title()); title != frames.end() && title->second.contains(location))
        return;
    // Saved in a later turn of the main queue, because a successful save can end the rename and so
    // remove the monitor whose handler is still running. By then the overlay may be gone, hence
    // the weak handle.
    foundation::MainQueue::post([weak = std::weak_ptr<ExpandedBlockOverlay>(sharedAs<ExpandedBlockOverlay>())] {
        if (auto self = weak.lock()) self->saveTitleRename();
    });
}

// ---- Disappearance

void ExpandedBlockOverlay::viewDidMoveToSuperview() {
    if (!superview() && !hasDisappeared_) disappear();
}

// Runs once, when the view has left its superview. The flag is set first so that neither a nested
// call nor the destructor ends the presentation again. An open title is saved or dropped as in a
// closing by update.
void ExpandedBlockOverlay::disappear() {
    hasDisappeared_ = true;
    reportPageCover(false);
    if (titleEditor_->isRenaming() && !titleEditor_->save()) titleEditor_->end();
    removeBackgroundTapMonitor();
    dragContext_->endPresentation();
}

// ---- Removal, hide, deletion, reveal

void ExpandedBlockOverlay::animate(double duration, const std::function<void()>& changes, std::function<void()> completion) {
    // Because the changes run inside the group, isInGroup is true for the stateDidChange they
    // call, and that makes the alphas and cells animate instead of jump.
    ui::AnimationContext::runAnimationGroup(
        [&](ui::AnimationContext& context) {
            context.setDuration(duration);
            context.setTimingFunction(layers::TimingFunction::named(layers::TimingFunction::Name::easeInEaseOut));
            changes();
        },
        std::move(completion));
}

// Shrinks the block away first and runs the action afterwards. The result says whether the effect
// started, not whether the removal succeeded; while one is under way, or after one has succeeded,
// it returns false.
bool ExpandedBlockOverlay::animateRemoval(std::function<bool()> action) {
    if (isRemovingBlock_) return false;
    const std::weak_ptr<ExpandedBlockOverlay> weak = sharedAs<ExpandedBlockOverlay>();
    animate(
        kEffectDuration,
        [&] {
            isRemovingBlock_ = true;
            stateDidChange();
        },
        [weak, action = std::move(action)] {
            // Comes before the weak handle is locked, so the removal happens even if the overlay
            // has gone meanwhile. On success, or with no action, the block stays shrunk; a refusal
            // plays the effect backwards.
            if (!action || action()) return;
            auto self = weak.lock();
            if (!self) return;
            self->animate(kEffectDuration, [&] {
                self->isRemovingBlock_ = false;
                self->stateDidChange();
            });
        });
    return true;
}

void ExpandedBlockOverlay::requestApplicationHide() {
    if (!inputs_.applicationToHide || !inputs_.onRequestedApplicationHide) return;
    // Copied, because update may replace the inputs before the animation completes.
    const PlacementID placement = *inputs_.applicationToHide;
    const std::weak_ptr<ExpandedBlockOverlay> weak = sharedAs<ExpandedBlockOverlay>();
    animate(
        kEffectDuration,
        [&] {
            hidingApplicationPlacementID_ = placement;
            stateDidChange();
        },
        [weak, placement, hide = inputs_.onRequestedApplicationHide] {
            // On success the cell stays hidden, and applicationsDidChange clears the mark once the
            // placement has left the block. Clearing it here could show the cell again for a
            // moment.
            if (hide(placement)) return;
            auto self = weak.lock();
            if (!self) return;
            self->animate(kEffectDuration, [&] {
                self->hidingApplicationPlacementID_.reset();
                self->stateDidChange();
            });
        });
}

void ExpandedBlockOverlay::requestApplicationDeletion() {
    if (!inputs_.applicationToDelete || !inputs_.onRequestedApplicationDeletion) return;
    const ApplicationID application = *inputs_.applicationToDelete;
    const auto& apps = applications();
    // Calculated before the effect begins, from the places the cells hold now.
    ExpandedBlockDeletionReflow::Offsets offsets;
    if (style() == ExpandedBlockStyle::list) {
        // Row height plus the gap of 8. A scale of 100 gives 34 + 20 = 54 and a pitch of 62; a
        // scale of 150 gives 71 and a pitch of 79. Smaller icons do not go below the 62, since the
        // row height has a floor of 54.
        const double rowPitch = std::max(inputs_.block.expandedListIconScale * 34 / 100 + 20, 54.0) + 8;
        offsets = ExpandedBlockDeletionReflow::listOffsets(apps, application, rowPitch);
    } else {
        std::unordered_map<PlacementID, graphics::Rect> frames;
        const auto& measured = orchestration_->measuredDestinations().frames;
        // A cell without a measured frame is left out, and the reflow then moves neither it nor
        // the one that would take its place.
        for (const auto& app : apps)
            if (auto found = measured.find(BlockExpansionElementID::applicationSlot(app.id())); found != measured.end())
                frames.emplace(app.id(), found->second);
        offsets = ExpandedBlockDeletionReflow::offsets(apps, application, frames);
    }
    const std::weak_ptr<ExpandedBlockOverlay> weak = sharedAs<ExpandedBlockOverlay>();
    animate(
        kEffectDuration,
        [&] {
            deletingApplicationID_ = application;
            stateDidChange();
        },
        [weak, application, offsets = std::move(offsets)] {
            auto self = weak.lock();
            if (!self) return;
            // If the deleted application was the last one, or motion is reduced, there is nothing
            // to slide and the deletion follows at once.
            if (offsets.empty() || reducesMotion()) {
                self->finishRequestedApplicationDeletion(application);
                return;
            }
            self->animate(
                kReflowDuration,
                [&] {
                    self->deletionReflowOffsets_ = offsets;
                    self->stateDidChange();
                },
                [weak, application] {
                    if (auto self = weak.lock()) self->finishRequestedApplicationDeletion(application);
                });
        });
}

void ExpandedBlockOverlay::finishRequestedApplicationDeletion(const ApplicationID& application) {
    bool deleted = false;
    {
        // The survivors jump to their new places with no second movement.
        layers::ScopedTransaction transaction(true);
        // Reads the callback from the current inputs, since they may have been replaced during the
        // two animations.
        if (inputs_.onRequestedApplicationDeletion) deleted = inputs_.onRequestedApplicationDeletion(application);
        // The offsets already show the survivors in their new places. They have to go in the same
        // transaction as the application: left on the new layout, they would shift those cells a
        // second time.
        deletionReflowOffsets_.clear();
        stateDidChange();
    }
    if (deleted) return;
    // The deletion was refused. The survivors are back in their old places, and the cell now fades
    // and grows in again. After a success the mark stays until applicationsDidChange finds the
    // application gone.
    animate(kEffectDuration, [&] {
        deletingApplicationID_.reset();
        stateDidChange();
    });
}

void ExpandedBlockOverlay::applicationsDidChange(const std::vector<PlacementID>& old) {
    const auto& apps = inputs_.block.applications;
    const auto ids = placementIDs(apps);
    // The marks of finished effects are dropped when their cell has really left, so an application
    // that is added again later is not drawn invisible.
    if (hidingApplicationPlacementID_ && std::find(ids.begin(), ids.end(), *hidingApplicationPlacementID_) == ids.end())
        hidingApplicationPlacementID_.reset();
    if (deletingApplicationID_ &&
        std::none_of(apps.begin(), apps.end(), [&](const auto& app) { return app.resolved.id == *deletingApplicationID_; }))
        deletingApplicationID_.reset();
    // Additions are animated only in an open panel; during the flight or with reduced motion they
    // appear at full size.
    if (!inputs_.isPresented || !orchestration_->transition().isExpandedContentVisible().value() || reducesMotion()) return;
    std::vector<ApplicationID> added;
    // New cells are recognised by placement but marked by application, the key cellEffects looks
    // up. A mere change of order adds nothing.
    for (const auto& app : apps)
        if (std::find(old.begin(), old.end(), app.id()) == old.end()) added.push_back(app.resolved.id);
    if (added.empty()) return;
    appearingApplicationIDs_.insert(added.begin(), added.end());
    // They grow in from the next moment on, so the first pass draws them small and clear.
    foundation::MainQueue::postAfter(0.03, [weak = std::weak_ptr<ExpandedBlockOverlay>(sharedAs<ExpandedBlockOverlay>()), added] {
        auto self = weak.lock();
        if (!self) return;
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setSpring(ui::SpringTiming{0.42, 0.78, 1});
            // Takes off just this batch, so applications added a moment later keep their own
            // start. It does not ask whether the block is still presented, so no cell is left
            // invisible by a closing in between.
            for (const auto& id : added) self->appearingApplicationIDs_.erase(id);
            self->stateDidChange();
        });
    });
}

}  // namespace vintrel
