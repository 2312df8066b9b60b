// Block resize in edit mode: a handle press, a floating preview that follows the pointer and
// snaps its proposal to whole cells while the other items step aside, and a release that
// proposes the size to the owner or glides the preview back. The pager never changes the
// document itself.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "blocks/BlockPresentationRegistry.h"
#include "document/BlockKinds.h"
#include "grid/GridLayoutEngine.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/BlockResizeChrome.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr double kReferenceCell = 126;
constexpr double kSettleDuration = 0.4;
constexpr const char* kPreviewName = "blockResizePreview";
constexpr const char* kExternalContentName = "dashboardBlockExternalContent";

std::shared_ptr<ui::GlassEffectView> firstGlassOf(const ui::View& view) {
    for (const auto& sub : view.subviews())
        if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(sub)) return glass;
    return nullptr;
}

bool reduceMotion() { return ui::Application::shared().reduceMotion(); }

bool insideGrid(const GridPlacement& p, const GridSize& size) {
    return p.origin.column >= 0 && p.origin.row >= 0 && p.span.columns >= 1 && p.span.rows >= 1 &&
           p.origin.column + p.span.columns <= size.columns && p.origin.row + p.span.rows <= size.rows;
}

}  // namespace

// ---- Page block visibility

void ApplicationPagerView::restoreResizedPageBlock(const HitRect& hit) {
    const bool hidden = hiddenBlockID_ && hit.action.blockID() && *hiddenBlockID_ == *hit.action.blockID();
    const double opacity = hidden ? 0 : 1;
    setContentOpacity(hit, opacity);
    if (hit.glassView) {
        hit.glassView->setAlphaValue(opacity);
        hit.glassView->setHidden(opacity == 0);
    }
}

void ApplicationPagerView::clearResizePreviewFields() {
    resizePreviewSourceBlock_.reset();
    resizePreviewMiniaturePositions_.clear();
    resizePreviewMiniatureCenter_.reset();
    resizePreviewIconMotions_.clear();
}

// ---- Press and cursor

bool ApplicationPagerView::pressResizeHandle(const HitRect& hit, Point point) {
    if (!isEditing_ || hit.action.kind() != Action::Case::openBlock || !hit.blockIsResizable) return false;
    const auto handle = BlockResizeChrome::handleAt(hit.rect, point);
    if (!handle) return false;
    blockResizeCandidate_ = BlockResizeCandidate{hit, currentPage_, point, *handle};
    setResizeCursor(*handle);
    if (auto w = window()) w->invalidateCursorRectsForView(*this);
    return true;
}

void ApplicationPagerView::setResizeCursor(BlockResizeHandle handle) {
    if (auto w = window()) w->setCursor(BlockResizeChrome::cursor(handle));
}

// ---- Rendering for the preview

CompactBlockRenderResult ApplicationPagerView::renderResizePreview(const DashboardBlockSnapshot& block, const Rect& frame) const {
    const double itemWidth = gridGeometry_ ? gridGeometry_->itemSize.width : kReferenceCell;
    CompactBlockRenderOptions options;
    options.displayScale = displayScale();
    options.layoutScale = std::max(0.01, itemWidth / kReferenceCell);
    options.hidesApplicationTitles = snapshot_.signature.document.settings.hidesApplicationTitles;
    return BlockPresentationRegistry::shared().makeCompactLayer(block, frame, options);
}

// ---- Begin

void ApplicationPagerView::beginBlockResize(const BlockResizeCandidate& candidate) {
    if (isAnimatingPage_ || candidate.pageIndex < 0 ||
        candidate.pageIndex >= static_cast<std::int64_t>(snapshot_.pages.size()))
        return;
    const DashboardBlockSnapshot* block = blockAt(candidate.pageIndex, candidate.hit.placement.id);
    if (!block || block->record.kind == BlockKinds::settings) return;

    const CompactBlockRenderResult rendering = renderResizePreview(*block, candidate.hit.rect);
    BlockResizeChrome::addResizeHandles(*rendering.layer, rendering.layer->bounds(), ui::Application::shared().accentColor());
    auto preview = makeBlockView(candidate.hit.rect, rendering);
    preview->layer()->setName(kPreviewName);
    resizePreviewSourceBlock_ = *block;
    resizePreviewIconMotions_.clear();
    configureResizePreviewMiniatures(rendering);
    if (auto glass = firstGlassOf(*preview)) {
        glass->setAutoresizingMask(0);
        if (glass->contentView()) glass->contentView()->setAutoresizingMask(0);
    }

    BlockResizeState state;
    state.candidate = candidate;
    state.block = *block;
    state.origin = candidate.hit.placement.origin;
    state.span = candidate.hit.placement.span;
    state.previewView = preview;
    state.previewApplicationTargets = rendering.applicationTargets;
    blockResizeState_ = std::move(state);

    {
        layers::ScopedTransaction transaction(true);
        dragOverlayView_->addSubview(preview);
        setContentOpacity(candidate.hit, 0);
        if (candidate.hit.glassView) {
            candidate.hit.glassView->setAlphaValue(0);
            candidate.hit.glassView->setHidden(true);
        }
    }
    observeResignKey();
    setResizeCursor(candidate.handle);
}

void ApplicationPagerView::observeResignKey() {
    auto w = window();
    if (!w || resizeResignKeyConnection_) return;
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    resizeResignKeyConnection_ = w->didResignKey().connect([weak] {
        if (auto pager = weak.lock()) pager->draggedWindowDidResignKey();
    });
    resizeResignKeyWindow_ = w;
}

void ApplicationPagerView::draggedWindowDidResignKey() {
    cancelBlockResize(false);
    cancelBlockDrag();
    clearIncomingApplicationDrag(false);
    mouseDownLocation_.reset();
    lastMouseLocation_.reset();
    searchDragCandidate_.reset();
    retireWindowLevelDragOverlay(false);
}

void ApplicationPagerView::stopObservingResignKey() {
    if (!resizeResignKeyConnection_) return;
    if (auto w = resizeResignKeyWindow_.lock()) w->didResignKey().disconnect(*resizeResignKeyConnection_);
    resizeResignKeyConnection_.reset();
    resizeResignKeyWindow_.reset();
}

// ---- Update

void ApplicationPagerView::updateBlockResize(Point point) {
    if (!blockResizeState_ || !gridGeometry_) return;
    const GridGeometry& geometry = *gridGeometry_;
    const BlockResizeCandidate& candidate = blockResizeState_->candidate;
    const Point translation{point.x - candidate.startPoint.x, point.y - candidate.startPoint.y};
    const BlockResizeProposal proposal = resizing(candidate.handle, candidate.hit.placement, translation, geometry);
    if (blockResizeState_->previewView)
        if (const auto live = liveFrame(candidate.handle, candidate.hit.placement, translation, geometry))
            updateLiveResizePreview(blockResizeState_->previewView, *live);
    if (blockResizeState_->hasRenderedProposal && proposal.origin == blockResizeState_->origin &&
        proposal.span == blockResizeState_->span)
        return;

    BlockResizeState next = *blockResizeState_;
    next.origin = proposal.origin;
    next.span = proposal.span;
    GridPlacement moved = candidate.hit.placement;
    moved.origin = proposal.origin;
    moved.span = proposal.span;
    const std::vector<DashboardPage>& documentPages = snapshot_.signature.document.pages;
    if (candidate.pageIndex < 0 || candidate.pageIndex >= static_cast<std::int64_t>(documentPages.size())) return;
    const PageID& pageID = documentPages[static_cast<std::size_t>(candidate.pageIndex)].id;
    next.previewPages = GridLayoutEngine{snapshot_.gridSize}.placing(moved, pageID, proposal.origin, documentPages);
    next.isValid = next.previewPages.has_value();
    applyDragLayout(next.isValid ? *next.previewPages : documentPages, false);

    const auto proposedFrame = geometry.frame(proposal.origin, proposal.span);
    if (!proposedFrame) return;
    DashboardBlockSnapshot block = next.block;
    block.record.adaptToSpan(proposal.span);
    const CompactBlockRenderResult rendering = renderResizePreview(block, *proposedFrame);
    const graphics::Color color = next.isValid ? ui::Application::shared().accentColor() : graphics::Color::systemRed();
    if (!next.isValid) BlockResizeChrome::addEditingOutline(*rendering.layer, color);
    BlockResizeChrome::addResizeHandles(*rendering.layer, rendering.layer->bounds(), color);

    layers::ScopedTransaction transaction(true);
    const auto& preview = next.previewView;
    if (!preview) return;
    const auto glass = firstGlassOf(*preview);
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
        oldIconFrames.emplace(id, currentResizePreviewIconFrame(target));
        if (const auto caption = currentResizePreviewCaptionFrame(target)) oldCaptionFrames.emplace(id, *caption);
    }
    resizePreviewIconMotions_.clear();
    const auto oldTextPositions = resizePreviewTextPositions(oldRendered.get());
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
                std::shared_ptr<layers::Layer> caption;
                for (const auto& sub : target.layer->sublayers())
                    if (sub->name().rfind("blockCaption:", 0) == 0) {
                        caption = sub;
                        break;
                    }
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
    configureResizePreviewMiniatures(rendering);

    std::shared_ptr<ui::View> external;
    for (const auto& sub : preview->subviews())
        if (sub->layer() && sub->layer()->name() == kExternalContentName) external = sub;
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

    synchronizeResizePreviewGlass(*preview);
    updateResizePreviewChrome(*preview, glass->cornerRadius());
    updateResizePreviewContent(*preview);

    if (!reduced) {
        beginResizePreviewIconMotions(rendering, *proposedFrame, oldIconFrames, oldCaptionFrames);
        for (const auto& target : rendering.applicationTargets)
            if (target.layer && !oldIconFrames.contains(target.application.placement.id))
                animateInstalledApplicationReveal(*target.layer);
        animateResizePreviewText(*rendering.layer, oldTextPositions);
    }

    next.previewApplicationTargets = rendering.applicationTargets;
    next.hasRenderedProposal = true;
    blockResizeState_ = std::move(next);
}

// ---- Finish, settle, cancel

void ApplicationPagerView::finishBlockResize() {
    if (!blockResizeState_) return;
    const BlockResizeState state = *blockResizeState_;
    const GridPlacement& placement = state.candidate.hit.placement;
    const bool changed = !(state.origin == placement.origin) || !(state.span == placement.span);
    const bool accepted = state.isValid && changed && callbacks_.onResizeBlock && state.candidate.hit.action.blockID() &&
                          callbacks_.onResizeBlock(*state.candidate.hit.action.blockID(), state.origin, state.span) &&
                          static_cast<bool>(currentSnapshot_);
    if (!accepted) {
        settleUncommittedBlockResize(state);
        return;
    }
    DashboardRenderSnapshot fresh = currentSnapshot_();
    pendingResizeCommitPlacementID_ = placement.id;
    layers::ScopedTransaction transaction(true);
    snapshot_ = std::move(fresh);
    needsPageRebuild_ = true;
    rebuildPages();
}

void ApplicationPagerView::settleUncommittedBlockResize(const BlockResizeState& state) {
    const GridPlacement& placement = state.candidate.hit.placement;
    const auto cell = gridGeometry_ ? gridGeometry_->frame(placement.origin, placement.span) : std::nullopt;
    if (!state.previewView || !cell) {
        cancelBlockResize(false);
        return;
    }
    const Rect onCanvas = cell->offsetBy(static_cast<double>(state.candidate.pageIndex) * bounds().width(), 0);
    const Rect target = dragOverlayView_->convertRectFrom(onCanvas, glassPagesView_.get());
    applyDragLayout(snapshot_.signature.document.pages, false);
    cancelBlockResize(true);
    const std::shared_ptr<ui::View> preview = state.previewView;
    settlingResizePreview_ = preview;

    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    const HitRect hit = state.candidate.hit;
    finishSettlingResizePreview_ =
        settleCompletion(preview, [hit](ApplicationPagerView& pager) { pager.restoreResizedPageBlock(hit); });
    if (reduceMotion()) {
        finishSettlingResize();
        return;
    }
    GlassPlacementMotion motion;
    motion.view = preview;
    motion.startFrame = preview->frame();
    motion.targetFrame = target;
    motion.startTime = layers::currentMediaTime();
    motion.duration = kSettleDuration;
    motion.timing = GlassPlacementTiming::smooth;
    std::weak_ptr<ApplicationPagerView> weak = weakPager;
    motion.completion = [weak] {
        if (auto pager = weak.lock()) pager->finishSettlingResize();
    };
    recordGlassPlacementMotion(std::move(motion));
}

void ApplicationPagerView::stopResizePreviewMotions(const ui::View& preview) {
    glassPlacementMotions_.erase(&preview);
    if (auto glass = firstGlassOf(preview)) glassPlacementMotions_.erase(glass.get());
    stopGlassAnimationTimerIfIdle();
}

std::function<void()> ApplicationPagerView::settleCompletion(const std::shared_ptr<ui::View>& preview,
                                                             std::function<void(ApplicationPagerView&)> restorePage) {
    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<ui::View> weakPreview = preview;
    return [weakPager, weakPreview, restorePage = std::move(restorePage)] {
        auto pager = weakPager.lock();
        auto preview = weakPreview.lock();
        // Only for the preview it was made for: a later settle or a rebuild has moved on.
        if (!pager || !preview || preview != pager->settlingResizePreview_) return;
        pager->finishSettlingResizePreview_ = nullptr;
        pager->stopResizePreviewMotions(*preview);
        {
            layers::ScopedTransaction transaction(true);
            restorePage(*pager);
            preview->removeFromSuperview();
            pager->settlingResizePreview_.reset();
            pager->clearResizePreviewFields();
        }
        if (pager->needsPageRebuild_) pager->rebuildPages();
    };
}

void ApplicationPagerView::finishSettlingResize() {
    if (!finishSettlingResizePreview_) return;
    const auto finish = finishSettlingResizePreview_;
    finish();
}

void ApplicationPagerView::cancelBlockResize(bool keepingPreview) {
    if (!blockResizeCandidate_ && !blockResizeState_) return;
    if (blockResizeState_) {
        if (!keepingPreview) applyDragLayout(snapshot_.signature.document.pages, false);
        {
            layers::ScopedTransaction transaction(true);
            if (!keepingPreview) {
                restoreResizedPageBlock(blockResizeState_->candidate.hit);
                if (const auto& preview = blockResizeState_->previewView) {
                    stopResizePreviewMotions(*preview);
                    preview->removeFromSuperview();
                }
            }
        }
        stopObservingResignKey();
    }
    blockResizeState_.reset();
    blockResizeCandidate_.reset();
    if (!keepingPreview) clearResizePreviewFields();
    mouseDownLocation_.reset();
    lastMouseLocation_.reset();
    searchDragCandidate_.reset();
    retireWindowLevelDragOverlay(false);
    if (auto w = window()) {
        w->invalidateCursorRectsForView(*this);
        w->setCursor(ui::Cursor::arrow());
    }
}

// ---- Drag layout

void ApplicationPagerView::applyDragLayout(const std::vector<DashboardPage>& pages, bool immediately) {
    if (isAnimatingPage_ && hasActiveItemDrag() && !immediately) {
        pendingDragLayoutPages_ = pages;
        return;
    }
    if (!gridGeometry_) return;
    const GridGeometry& g = *gridGeometry_;
    const double W = bounds().width();
    const Rect b = bounds();

    std::unordered_map<PlacementID, std::pair<std::size_t, GridPlacement>> layout;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const auto& placement : pages[p].placements) layout.insert_or_assign(placement.id, std::pair{p, placement});
    // What is held follows the pointer, never a cell: the drag in the grid, or the tile that
    // left as a system drag, also once it is back over the pages.
    std::optional<PlacementID> dragged;
    if (blockDragState_) dragged = blockDragState_->candidate.hit.placement.id;
    else if (activeExternalApplicationDragPayload_ && activeExternalApplicationDragPayload_->source)
        dragged = activeExternalApplicationDragPayload_->source->placementID();

    for (std::size_t i = 0; i < pageHitRects_.size(); ++i)
        for (const HitRect& hit : pageHitRects_[i]) {
            if (dragged && hit.placement.id == *dragged) continue;
            const auto found = layout.find(hit.placement.id);
            if (found == layout.end()) continue;
            const auto& [p, placement] = found->second;
            if (!insideGrid(placement, g.gridSize)) continue;
            // The same cell rectangle page building uses, so an unmoved item compares equal.
            const auto cell = g.frame(placement.origin, placement.span);
            if (!cell) continue;
            const Rect target = cell->offsetBy(W * static_cast<double>(p), 0);
            if (hit.glassView) {
                const auto known = glassPlacementTargets_.find(hit.glassView.get());
                if (known != glassPlacementTargets_.end() && known->second == target) continue;
                glassPlacementTargets_.insert_or_assign(hit.glassView.get(), target);
                if (hit.glassView->layer()) moveGlassPlacementView(hit.glassView, target);
            } else if (hit.layer) {
                const Rect local = target.offsetBy(-W * static_cast<double>(i), 0);
                const Rect current = hit.layer->frame();
                if (current == local) continue;
                if (hit.removalButton)
                    moveRemovalControl(hit.removalButton, originalCornerFrame(*hit.removalButton)
                                                              .offsetBy(local.minX() - current.minX(), local.minY() - current.minY()));
                const auto near = [](double a, double c) { return std::abs(a - c) <= 0.00001; };
                if (near(current.minX(), local.minX()) && near(current.minY(), local.minY()) &&
                    near(current.width(), local.width()) && near(current.height(), local.height()))
                    continue;
                const Point from = currentPlacementPosition(*hit.layer);
                {
                    layers::ScopedTransaction transaction(true);
                    hit.layer->setFrame(local);
                }
                animatePlacementLayer(*hit.layer, from);
            }
        }
    fitCaptionsToLayout(pages, dragged);

    const std::int64_t wanted = std::max<std::int64_t>(static_cast<std::int64_t>(pages.size()), 1);
    {
        layers::ScopedTransaction transaction(true);
        while (static_cast<std::int64_t>(pageLayers_.size()) < wanted) {
            const double index = static_cast<double>(pageLayers_.size());
            auto page = layers::Layer::create();
            page->setFrame(b.offsetBy(W * index - b.minX(), -b.minY()));
            auto grid = layers::Layer::create();
            grid->setName("editingGrid");
            grid->setFrame({0, 0, b.width(), b.height()});
            grid->setHidden(true);
            page->addSublayer(grid);
            pagesLayer_->addSublayer(page);
            pageLayers_.push_back(page);
        }
        while (static_cast<std::int64_t>(pageLayers_.size()) > wanted) {
            pageLayers_.back()->removeFromSuperlayer();
            pageLayers_.pop_back();
        }
    }
    if (wanted != numberOfPages_) {
        numberOfPages_ = wanted;
        {
            layers::ScopedTransaction transaction(true);
            updatePagesViewSize();
        }
        if (callbacks_.onPageCountChanged) callbacks_.onPageCountChanged(numberOfPages_);
    }
    if (currentPage_ >= wanted) {
        stopPageAnimation();
        currentPage_ = wanted - 1;
        {
            layers::ScopedTransaction transaction(true);
            setPagesTranslation(-static_cast<double>(wanted - 1) * W);
        }
        if (callbacks_.onPageChanged) callbacks_.onPageChanged(currentPage_);
    }
}

}  // namespace vintrel
