// Block resize in edit mode: a handle press, a floating preview that follows the pointer and
// snaps its proposal to whole cells while the other items step aside, and a release that
// proposes the size to the owner or glides the preview back. The pager never changes the
// document itself.
#include "pager/BlockResize.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "blocks/BlockPresentationRegistry.h"
#include "document/BlockKinds.h"
#include "grid/GridLayoutEngine.h"
#include "pager/BlockResizeChrome.h"
#include "pager/BlockResizeParts.h"
#include "pager/DashboardInitialGridAnimation.h"
#include "pager/PlacementMotion.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

using block_resize::firstCaption;
using block_resize::kExternalContentName;
using block_resize::kPreviewName;
using block_resize::kReferenceCell;
using block_resize::previewGlass;

constexpr double kSettleDuration = 0.4;
// The committed preview's glide onto its rebuilt block.
constexpr double kHandOverGlide = 0.4;
bool reduceMotion() { return ui::Application::shared().reduceMotion(); }

}  // namespace

std::shared_ptr<BlockResize> BlockResize::create(std::unique_ptr<Host> host) {
    return std::make_shared<BlockResize>(std::move(host));
}

std::optional<BlockResizeHandle> BlockResize::heldHandle() const {
    if (state_) return state_->candidate.handle;
    if (candidate_) return candidate_->handle;
    return std::nullopt;
}

// ---- Page block visibility

void BlockResize::restorePageBlock(const PagerHitRect& hit) {
    const auto& hiddenBlockID = host().hiddenBlockID();
    const bool hidden = hiddenBlockID && hit.action.blockID() && *hiddenBlockID == *hit.action.blockID();
    const double opacity = hidden ? 0 : 1;
    host().setContentOpacity(hit, opacity);
    if (hit.glassView) {
        hit.glassView->setAlphaValue(opacity);
        hit.glassView->setHidden(opacity == 0);
    }
}

void BlockResize::clearPreviewFields() {
    previewSourceBlock_.reset();
    miniaturePositions_.clear();
    miniatureCenter_.reset();
    iconMotions_.clear();
}

// ---- Press and cursor

bool BlockResize::press(const PagerHitRect& hit, Point point) {
    if (!host().isEditing() || hit.action.kind() != PagerAction::Case::openBlock || !hit.blockIsResizable) return false;
    const auto handle = BlockResizeChrome::handleAt(hit.rect, point);
    if (!handle) return false;
    candidate_ = Candidate{hit, host().currentPage(), point, *handle};
    setCursor(*handle);
    host().invalidateCursorRects();
    return true;
}

void BlockResize::setCursor(BlockResizeHandle handle) {
    if (auto w = host().hostWindow()) w->setCursor(BlockResizeChrome::cursor(handle));
}

void BlockResize::drag(Point point, bool pastThreshold) {
    if (!candidate_) return;
    if (!state_ && pastThreshold) begin(*candidate_);
    if (state_) update(point);
    // The window evaluates no cursor rects while the button is held.
    if (candidate_) setCursor(candidate_->handle);
}

void BlockResize::release(Point point) {
    if (!state_) {
        cancel(false);
        return;
    }
    update(point);
    finish();
}

void BlockResize::abandonPress() {
    if (state_) finish();
    else cancel(false);
}

// ---- Rendering for the preview

CompactBlockRenderResult BlockResize::render(const DashboardBlockSnapshot& block, const Rect& frame) const {
    const auto& geometry = host().gridGeometry();
    const double itemWidth = geometry ? geometry->itemSize.width : kReferenceCell;
    CompactBlockRenderOptions options;
    options.displayScale = host().displayScale();
    options.layoutScale = std::max(0.01, itemWidth / kReferenceCell);
    options.hidesApplicationTitles = host().snapshot().signature.document.settings.hidesApplicationTitles;
    return BlockPresentationRegistry::shared().makeCompactLayer(block, frame, options);
}

// ---- Begin

void BlockResize::begin(const Candidate& candidate) {
    if (host().isAnimatingPage() || candidate.pageIndex < 0 ||
        candidate.pageIndex >= static_cast<std::int64_t>(host().snapshot().pages.size()))
        return;
    const DashboardBlockSnapshot* block = host().blockAt(candidate.pageIndex, candidate.hit.placement.id);
    if (!block || block->record.kind == BlockKinds::settings) return;

    const CompactBlockRenderResult rendering = render(*block, candidate.hit.rect);
    BlockResizeChrome::addResizeHandles(*rendering.layer, rendering.layer->bounds(), ui::Application::shared().accentColor());
    auto preview = host().makeBlockView(candidate.hit.rect, rendering);
    preview->layer()->setName(kPreviewName);
    previewSourceBlock_ = *block;
    iconMotions_.clear();
    configureMiniatures(rendering);
    if (auto glass = previewGlass(*preview)) {
        glass->setAutoresizingMask(0);
        if (glass->contentView()) glass->contentView()->setAutoresizingMask(0);
    }

    State state;
    state.candidate = candidate;
    state.block = *block;
    state.origin = candidate.hit.placement.origin;
    state.span = candidate.hit.placement.span;
    state.previewView = preview;
    state.previewApplicationTargets = rendering.applicationTargets;
    state_ = std::move(state);

    {
        layers::ScopedTransaction transaction(true);
        host().dragOverlayView().addSubview(preview);
        host().setContentOpacity(candidate.hit, 0);
        if (candidate.hit.glassView) {
            candidate.hit.glassView->setAlphaValue(0);
            candidate.hit.glassView->setHidden(true);
        }
    }
    host().observeResignKey();
    setCursor(candidate.handle);
}

// ---- Update

void BlockResize::update(Point point) {
    if (!state_ || !host().gridGeometry()) return;
    const GridGeometry& geometry = *host().gridGeometry();
    const Candidate& candidate = state_->candidate;
    const Point translation{point.x - candidate.startPoint.x, point.y - candidate.startPoint.y};
    const BlockResizeProposal proposal = resizing(candidate.handle, candidate.hit.placement, translation, geometry);
    if (state_->previewView)
        if (const auto live = liveFrame(candidate.handle, candidate.hit.placement, translation, geometry))
            updateLivePreview(state_->previewView, *live);
    if (state_->hasRenderedProposal && proposal.origin == state_->origin && proposal.span == state_->span) return;

    State next = *state_;
    next.origin = proposal.origin;
    next.span = proposal.span;
    GridPlacement moved = candidate.hit.placement;
    moved.origin = proposal.origin;
    moved.span = proposal.span;
    const DashboardRenderSnapshot& snapshot = host().snapshot();
    const std::vector<DashboardPage>& documentPages = snapshot.signature.document.pages;
    if (candidate.pageIndex < 0 || candidate.pageIndex >= static_cast<std::int64_t>(documentPages.size())) return;
    const PageID& pageID = documentPages[static_cast<std::size_t>(candidate.pageIndex)].id;
    next.previewPages = GridLayoutEngine{snapshot.gridSize}.placing(moved, pageID, proposal.origin, documentPages);
    next.isValid = next.previewPages.has_value();
    host().applyDragLayout(next.isValid ? *next.previewPages : documentPages);

    const auto proposedFrame = geometry.frame(proposal.origin, proposal.span);
    if (!proposedFrame) return;
    DashboardBlockSnapshot block = next.block;
    block.record.adaptToSpan(proposal.span);
    const CompactBlockRenderResult rendering = render(block, *proposedFrame);
    const graphics::Color color = next.isValid ? ui::Application::shared().accentColor() : graphics::Color::systemRed();
    if (!next.isValid) BlockResizeChrome::addEditingOutline(*rendering.layer, color);
    BlockResizeChrome::addResizeHandles(*rendering.layer, rendering.layer->bounds(), color);

    layers::ScopedTransaction transaction(true);
    const auto& preview = next.previewView;
    if (!preview) return;
    const auto glass = previewGlass(*preview);
    if (!glass || !glass->contentView() || !glass->contentView()->layer()) return;
    const auto& contentLayer = glass->contentView()->layer();
    const std::shared_ptr<layers::Layer> oldRendered =
        contentLayer->sublayers().empty() ? nullptr : contentLayer->sublayers().front();

    // Where everything of the old rendering shows now, for the glides.
    std::unordered_map<PlacementID, Point> oldPositions;
    std::unordered_map<PlacementID, Rect> oldIconFrames, oldCaptionFrames;
    for (const auto& target : next.previewApplicationTargets) {
        if (!target.layer) continue;
        const PlacementID& id = target.application.placement.id;
        oldPositions.emplace(id, currentPlacementPosition(*target.layer));
        oldIconFrames.emplace(id, currentIconFrame(target));
        if (const auto caption = currentCaptionFrame(target)) oldCaptionFrames.emplace(id, *caption);
    }
    iconMotions_.clear();
    const auto oldTextPositions = textPositions(oldRendered.get());
    const bool reduced = reduceMotion();

    std::unordered_set<PlacementID> newIDs;
    for (const auto& target : rendering.applicationTargets) newIDs.insert(target.application.placement.id);
    const std::shared_ptr<layers::Layer> container =
        rendering.externalLayer ? rendering.layer
                                : (rendering.layer->sublayers().empty() ? nullptr : rendering.layer->sublayers().front());
    if (!reduced) {
        for (const auto& target : next.previewApplicationTargets) {
            if (!target.layer) continue;
            const PlacementID& id = target.application.placement.id;
            if (!newIDs.contains(id)) {
                // An application the new size no longer shows fades where it was.
                if (!container) continue;
                const auto old = oldPositions.find(id);
                const double from = target.layer->presentationProperties().opacity;
                target.layer->setPosition(old != oldPositions.end() ? old->second : target.layer->position());
                target.layer->removeFromSuperlayer();
                container->addSublayer(target.layer);
                target.layer->setOpacity(0);
                auto fade = layers::BasicAnimation::create("opacity");
                fade->setFromValue(layers::AnimationValue(from));
                fade->setToValue(layers::AnimationValue(0.0));
                fade->setDuration(0.22);
                fade->setTimingFunction(layers::TimingFunction::easeOut());
                target.layer->addAnimation(fade, "blockResizeDisappear");
            } else if (rendering.externalLayer) {
                // Its old caption fades out where it was, over the new one.
                const auto caption = firstCaption(*target.layer);
                const auto oldFrame = oldCaptionFrames.find(id);
                if (!caption || oldFrame == oldCaptionFrames.end()) continue;
                const double from = caption->presentationProperties().opacity;
                caption->removeFromSuperlayer();
                caption->setFrame(oldFrame->second);
                rendering.externalLayer->addSublayer(caption);
                caption->setOpacity(0);
                auto fade = layers::BasicAnimation::create("opacity");
                fade->setFromValue(layers::AnimationValue(from));
                fade->setToValue(layers::AnimationValue(0.0));
                fade->setDuration(0.2);
                fade->setTimingFunction(layers::TimingFunction::easeOut());
                fade->setFillMode(layers::FillMode::backwards);
                caption->addAnimation(fade, "blockResizeCaptionDisappear");
            }
        }
    }

    if (oldRendered) oldRendered->removeFromSuperlayer();
    rendering.layer->setFrame({0, 0, proposedFrame->width(), proposedFrame->height()});
    contentLayer->addSublayer(rendering.layer);
    configureMiniatures(rendering);

    std::shared_ptr<ui::View> external = block_resize::externalContentView(*preview);
    if (rendering.externalLayer) {
        if (!external) {
            external = ui::View::create(preview->bounds());
            external->layer()->setName(kExternalContentName);
            external->layer()->setMasksToBounds(false);
            preview->addSubview(external, ui::WindowOrderingMode::above, glass);
        }
        external->setFrame(preview->bounds());
        rendering.externalLayer->setFrame(external->bounds());
        external->layer()->setSublayers({rendering.externalLayer});
    } else if (external) {
        external->removeFromSuperview();
    }

    synchronizePreviewGlass(*preview);
    updatePreviewChrome(*preview, glass->cornerRadius());
    updatePreviewContent(*preview);

    if (!reduced) {
        beginIconMotions(rendering, *proposedFrame, oldIconFrames, oldCaptionFrames);
        for (const auto& target : rendering.applicationTargets)
            if (target.layer && !oldIconFrames.contains(target.application.placement.id))
                DashboardInitialGridAnimation::animateInstalledReveal(*target.layer);
        animateText(*rendering.layer, oldTextPositions);
    }

    next.previewApplicationTargets = rendering.applicationTargets;
    next.hasRenderedProposal = true;
    state_ = std::move(next);
}

// ---- Finish, settle, cancel

void BlockResize::finish() {
    if (!state_) return;
    const State state = *state_;
    const GridPlacement& placement = state.candidate.hit.placement;
    const bool changed = !(state.origin == placement.origin) || !(state.span == placement.span);
    const bool accepted = state.isValid && changed && state.candidate.hit.action.blockID() &&
                          host().proposeResize(*state.candidate.hit.action.blockID(), state.origin, state.span);
    if (!accepted) {
        settleUncommitted(state);
        return;
    }
    pendingCommitPlacementID_ = placement.id;
    host().rebuildWithOwnerSnapshot();
}

void BlockResize::settleUncommitted(const State& state) {
    const GridPlacement& placement = state.candidate.hit.placement;
    const auto& geometry = host().gridGeometry();
    const auto cell = geometry ? geometry->frame(placement.origin, placement.span) : std::nullopt;
    if (!state.previewView || !cell) {
        cancel(false);
        return;
    }
    const Rect onCanvas = cell->offsetBy(static_cast<double>(state.candidate.pageIndex) * host().pageWidth(), 0);
    const Rect target = host().overlayRectFromCanvas(onCanvas);
    host().applyDragLayout(host().snapshot().signature.document.pages);
    cancel(true);
    const std::shared_ptr<ui::View> preview = state.previewView;
    settlingPreview_ = preview;

    std::weak_ptr<BlockResize> weak = weak_from_this();
    const PagerHitRect hit = state.candidate.hit;
    finishSettlingPreview_ = settleCompletion(preview, [weak, hit] {
        if (auto resize = weak.lock()) resize->restorePageBlock(hit);
    });
    if (reduceMotion()) {
        finishSettling();
        return;
    }
    host().glide(preview, target, kSettleDuration, [weak] {
        if (auto resize = weak.lock()) resize->finishSettling();
    });
}

void BlockResize::stopPreviewGlides(const ui::View& preview) {
    const auto glass = previewGlass(preview);
    host().stopGlides({&preview, glass.get()});
}

std::function<void()> BlockResize::settleCompletion(const std::shared_ptr<ui::View>& preview,
                                                    std::function<void()> restorePage) {
    std::weak_ptr<BlockResize> weakResize = weak_from_this();
    std::weak_ptr<ui::View> weakPreview = preview;
    return [weakResize, weakPreview, restorePage = std::move(restorePage)] {
        auto resize = weakResize.lock();
        auto preview = weakPreview.lock();
        // Only for the preview it was made for: a later settle or a rebuild has moved on.
        if (!resize || !preview || preview != resize->settlingPreview_) return;
        resize->finishSettlingPreview_ = nullptr;
        resize->stopPreviewGlides(*preview);
        {
            layers::ScopedTransaction transaction(true);
            restorePage();
            preview->removeFromSuperview();
            resize->settlingPreview_.reset();
            resize->clearPreviewFields();
        }
        resize->host().rebuildIfStale();
    };
}

void BlockResize::finishSettling() {
    if (!finishSettlingPreview_) return;
    const auto finish = finishSettlingPreview_;
    finish();
}

void BlockResize::cancel(bool keepingPreview) {
    if (!candidate_ && !state_) return;
    if (state_) {
        if (!keepingPreview) host().applyDragLayout(host().snapshot().signature.document.pages);
        {
            layers::ScopedTransaction transaction(true);
            if (!keepingPreview) {
                restorePageBlock(state_->candidate.hit);
                if (const auto& preview = state_->previewView) {
                    stopPreviewGlides(*preview);
                    preview->removeFromSuperview();
                }
            }
        }
        host().stopObservingResignKey();
    }
    state_.reset();
    candidate_.reset();
    if (!keepingPreview) clearPreviewFields();
    host().resizeDidEnd();
}

void BlockResize::dropSettlingPreview() {
    finishSettling();
    if (settlingPreview_) {
        settlingPreview_->removeFromSuperview();
        settlingPreview_.reset();
    }
}

void BlockResize::end() {
    dropSettlingPreview();
    cancel(false);
}

// ---- Rebuilds

BlockResize::RebuildHandOver BlockResize::handOverToRebuild() {
    RebuildHandOver handOver;
    dropSettlingPreview();
    if (pendingCommitPlacementID_ && state_ && state_->previewView) handOver.keptPreview = state_->previewView;
    cancel(static_cast<bool>(handOver.keptPreview));
    handOver.commitPlacement = std::exchange(pendingCommitPlacementID_, std::nullopt);
    return handOver;
}

void BlockResize::holdOverRebuiltBlock(const std::shared_ptr<ui::View>& preview) { settlingPreview_ = preview; }

void BlockResize::discardKeptPreview(const std::shared_ptr<ui::View>& preview) {
    preview->removeFromSuperview();
    clearPreviewFields();
}

void BlockResize::glideOntoRebuiltBlock(const std::shared_ptr<ui::View>& preview, const std::shared_ptr<ui::View>& glass,
                                        const PagerHitRect& record) {
    std::weak_ptr<BlockResize> weak = weak_from_this();
    std::weak_ptr<ui::View> weakGlass = glass;
    finishSettlingPreview_ = settleCompletion(preview, [weak, weakGlass, record] {
        if (auto glass = weakGlass.lock()) {
            glass->setAlphaValue(1);
            glass->setHidden(false);
        }
        if (auto resize = weak.lock()) resize->host().setContentOpacity(record, 1);
    });
    if (reduceMotion()) {
        finishSettling();
        return;
    }
    const Rect target = host().dragOverlayView().convertRectFrom(glass->bounds(), glass.get());
    host().glide(preview, target, kHandOverGlide, [weak] {
        if (auto resize = weak.lock()) resize->finishSettling();
    });
}

}  // namespace vintrel
