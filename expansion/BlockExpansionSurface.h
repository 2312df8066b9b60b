#pragma once
#include <memory>
#include <optional>

#include "blocks/BlockSurface.h"
#include "pager/BlockExpansionSource.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace vintrel {

// The block's glass drawn between the compact block on the page (progress 0) and the expanded
// panel (1), so the glass itself grows out of the page and shrinks back into it. Lives in the
// overlay canvas (top-down points) and follows only its inputs, never animating by itself.
class BlockExpansionSurface : public ui::View {
public:
    struct Inputs {
        std::shared_ptr<const BlockExpansionSource> source;  // none: the panel comes up in place
        std::optional<graphics::Rect> destination;             // the measured panel
        graphics::Size canvasSize;
        double progress = 0;
        double removalScale = 1;  // shrinks the glass about its centre while the block is removed
        graphics::Image frostedWallpaper;
        std::optional<BlockLiveBackdropConfiguration> liveBackdrop;
        bool showsWindowShadow = false;
        BlockSurfaceStyle style = BlockSurfaceStyle::liquidGlass;
    };

    // Where and how the glass stands for some inputs.
    struct Placement {
        graphics::Rect frame;  // the interpolated panel, before any scale
        double cornerRadius = 0;
        double scale = 1;    // about the frame's centre: the removal scale, and the rise without a source
        double opacity = 1;
        double lowering = 0;  // points below the frame, without a source
    };
    static Placement placement(const Inputs& inputs);
    // The panel's corner radius: the compact block's towards 30, never below 0.
    static double cornerRadius(const BlockExpansionSource* source, double progress);

    static std::shared_ptr<BlockExpansionSurface> create();
    void update(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    const std::shared_ptr<BlockSurface>& surface() const { return surface_; }

    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }

protected:
    explicit BlockExpansionSurface(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    Inputs inputs_;
    std::shared_ptr<BlockSurface> surface_;
};

}  // namespace vintrel
