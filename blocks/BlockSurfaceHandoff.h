#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "document/Identifier.h"

namespace vintrel::ui {
class View;
class GlassEffectView;
}  // namespace vintrel::ui

namespace vintrel {

// The hand-over of one block's glass between its page view and the expanded overlay, so the
// two look like one surface travelling between them: exactly one glass shows at a time, the
// page's glass stays visible while the overlay takes over, and the block's removal badges
// hide while it is open. Shared by the pager, the expansion source, the panel and the
// overlay's glass; it keeps no view alive, and a view that goes away drops out of every step.
// Every change runs in a transaction without actions. Main thread only.
//
// After each operation: the compact glass (if any) is opaque and hidden exactly while
// moving; the moving glass (if any) has alpha 1 while moving and 0 otherwise.
class BlockSurfaceHandoff {
public:
    // A new hand-over is active, not moving, bound to no view.
    explicit BlockSurfaceHandoff(BlockID blockID);
    virtual ~BlockSurfaceHandoff();
    BlockSurfaceHandoff(const BlockSurfaceHandoff&) = delete;
    BlockSurfaceHandoff& operator=(const BlockSurfaceHandoff&) = delete;

    virtual const BlockID& blockID() const { return blockID_; }
    // In force from the capture until restore().
    virtual bool isActive() const { return isActive_; }
    void setActive(bool active) { isActive_ = active; }
    // The overlay's glass is the visible one.
    bool isMoving() const { return isMoving_; }
    void setMoving(bool moving) { isMoving_ = moving; }

    // Takes the block's page view (itself, or its first direct glass subview, is the compact
    // glass), giving back any badges hidden for the previous view first.
    virtual void bind(const std::shared_ptr<ui::View>& blockView);
    // Keeps the compact glass visible under the opening overlay and hides the block's removal
    // badges; a second call hides nothing more, so the first remembered states survive.
    virtual void preserveCompactBackground();
    // Ends the hand-over: the page block shows as before, badges included; may be repeated.
    virtual void restore();
    // Applies the invariant above to both glasses.
    void applyOwnership();

    std::shared_ptr<ui::View> compactRoot() const { return compactRoot_.lock(); }
    std::shared_ptr<ui::GlassEffectView> compactGlass() const { return compactGlass_.lock(); }
    // The overlay's glass sets itself here once it shares a window with the compact glass.
    std::shared_ptr<ui::GlassEffectView> movingGlass() const { return movingGlass_.lock(); }
    void setMovingGlass(const std::shared_ptr<ui::GlassEffectView>& glass) { movingGlass_ = glass; }
    std::size_t hiddenControlCount() const { return hiddenControls_.size(); }

protected:
    // For stand-ins in tests that answer every member themselves.
    BlockSurfaceHandoff() = default;

private:
    void restoreControls();

    BlockID blockID_;
    bool isActive_ = true;
    std::weak_ptr<ui::View> compactRoot_;
    std::weak_ptr<ui::GlassEffectView> compactGlass_;
    std::weak_ptr<ui::GlassEffectView> movingGlass_;
    bool isMoving_ = false;
    // Each hidden badge with its hidden state from before.
    std::vector<std::pair<std::weak_ptr<ui::View>, bool>> hiddenControls_;
};

}  // namespace vintrel
