/*
 * Shows one of a block's two glasses at a time by writing alpha and hidden flags on views it holds
 * weakly. bind finds the compact glass, preserveCompactBackground hides the badges for the time
 * the block is open, and both pass through applyOwnership, which derives the state of the two
 * glasses from isMoving_. setMoving only stores that flag, so its caller has to run applyOwnership
 * for the change to show. restore clears the flags and puts glasses and badges back.
 */
#include "blocks/BlockSurfaceHandoff.h"

#include <cassert>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "shell/DashboardRemovalControl.h"

namespace vintrel {

namespace {

bool isBadge(const ui::View& view) {
    auto control = dynamic_cast<const DashboardRemovalControl*>(&view);
    return control && control->removalControlKind() == DashboardRemovalControl::Kind::badge;
}

// Depth first in subview order; a badge's own subviews are never searched.
void collectBadges(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::View>>& badges) {
    if (isBadge(*view)) {
        badges.push_back(view);
        return;
    }
    for (const auto& subview : view->subviews()) collectBadges(subview, badges);
}

}  // namespace

BlockSurfaceHandoff::BlockSurfaceHandoff(BlockID blockID) : blockID_(std::move(blockID)) {}

BlockSurfaceHandoff::~BlockSurfaceHandoff() = default;

void BlockSurfaceHandoff::applyOwnership() {
    assert(foundation::MainQueue::isMainThread());
    layers::ScopedTransaction transaction(true);
    if (auto glass = compactGlass()) {
        glass->setAlphaValue(1);
        glass->setHidden(isMoving_);
    }
    if (auto glass = movingGlass()) glass->setAlphaValue(isMoving_ ? 1 : 0);
}

void BlockSurfaceHandoff::bind(const std::shared_ptr<ui::View>& blockView) {
    assert(foundation::MainQueue::isMainThread());
    // Has to come before the root changes: the remembered badges belong to the previous view, and
    // a list left filled would make preserveCompactBackground skip the new view's badges.
    restoreControls();
    compactRoot_ = blockView;
    compactGlass_.reset();
    if (blockView) {
        if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(blockView)) {
            compactGlass_ = glass;
        } else {
            for (const auto& subview : blockView->subviews())
                if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(subview)) {
                    compactGlass_ = glass;
                    break;
                }
        }
    }
    applyOwnership();
}

void BlockSurfaceHandoff::preserveCompactBackground() {
    assert(foundation::MainQueue::isMainThread());
    isActive_ = true;
    const auto root = compactRoot();
    {
        layers::ScopedTransaction transaction(true);
        // When the block view is itself the glass, its alpha is left to applyOwnership below.
        if (root && root != std::static_pointer_cast<ui::View>(compactGlass())) root->setAlphaValue(1);
    }
    applyOwnership();
    // A second pass would record the already hidden badges as hidden before, and restoring would
    // then leave them hidden.
    if (!hiddenControls_.empty() || !root) return;
    std::vector<std::shared_ptr<ui::View>> badges;
    collectBadges(root, badges);
    layers::ScopedTransaction transaction(true);
    for (const auto& badge : badges) {
        hiddenControls_.emplace_back(badge, badge->isHidden());
        badge->setHidden(true);
    }
}

void BlockSurfaceHandoff::restore() {
    assert(foundation::MainQueue::isMainThread());
    layers::ScopedTransaction transaction(true);
    isMoving_ = false;
    isActive_ = false;
    if (auto root = compactRoot()) root->setAlphaValue(1);
    if (auto glass = compactGlass()) {
        glass->setAlphaValue(1);
        glass->setHidden(false);
    }
    if (auto glass = movingGlass()) glass->setAlphaValue(0);
    restoreControls();
}

void BlockSurfaceHandoff::restoreControls() {
    layers::ScopedTransaction transaction(true);
    for (const auto& [weakBadge, wasHidden] : hiddenControls_)
        if (auto badge = weakBadge.lock()) badge->setHidden(wasHidden);
    // Emptying the list makes a repeated restore harmless to the badges and lets the next opening
    // collect them afresh.
    hiddenControls_.clear();
}

}  // namespace vintrel
