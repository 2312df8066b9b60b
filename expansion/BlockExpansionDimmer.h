#pragma once
#include <memory>
#include <optional>

#include "pager/BlockExpansionSource.h"
#include "platform/graphics/Path.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/View.h"

namespace vintrel {

// Darkens everything around the block's panel: the whole canvas in black with a hole, cut by
// the even-odd rule, where the panel stands at the current progress. The host sets its
// opacity: the view's alpha at rest and in animations, the shape's during a flight. Never takes the mouse. Lives in the overlay canvas (top-down points).
class BlockExpansionDimmer : public ui::View {
public:
    struct Inputs {
        std::shared_ptr<const BlockExpansionSource> source;
        std::optional<graphics::Rect> destination;  // none: no hole
        double progress = 0;
    };
    // The whole `rect` plus, with a destination, the rounded hole.
    static graphics::Path path(const Inputs& inputs, const graphics::Rect& rect);

    static std::shared_ptr<BlockExpansionDimmer> create();
    void update(Inputs inputs);
    const std::shared_ptr<layers::ShapeLayer>& shapeLayer() const { return shape_; }

    // The darkness a flight step sets: carried by the shape itself with the view left opaque,
    // so a step composites one fill instead of a canvas-sized group picture of the view.
    void setSteppedOpacity(double opacity);
    // Hands the darkness back to the view's alpha (unchanged on screen), where an animation and
    // the resting panel read it.
    void settleOpacity();

    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void layout() override { apply(); }

protected:
    explicit BlockExpansionDimmer(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;
    void frameDidChange() override { apply(); }

private:
    void apply();
    Inputs inputs_;
    std::shared_ptr<layers::ShapeLayer> shape_;
};

}  // namespace vintrel
