#pragma once
#include <memory>

#include "document/Identifier.h"

namespace vintrel::ui {
class View;
}

namespace vintrel {

// The hand-over of one block's glass between its page view and the expanded overlay. The
// page binds each newly built block view to it; the overlay keeps the compact glass while it
// opens and gives it back when it closes. Main thread only.
class BlockSurfaceHandoff {
public:
    virtual ~BlockSurfaceHandoff() = default;

    virtual const BlockID& blockID() const = 0;
    // The expanded overlay owns the block's glass now.
    virtual bool isActive() const = 0;
    // Takes the block's newly built page view (or its first glass subview) as the compact glass.
    virtual void bind(const std::shared_ptr<ui::View>& blockView) = 0;
    // The compact background stays visible under the overlay; the block's removal badges are
    // hidden, their state remembered.
    virtual void preserveCompactBackground() = 0;
    // Gives the glass back to the page tile without animation; may be called more than once.
    virtual void restore() = 0;
};

}  // namespace vintrel
