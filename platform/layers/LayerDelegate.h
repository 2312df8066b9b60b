#pragma once

namespace vintrel::graphics {
class Painter;
}

namespace vintrel::layers {

class Layer;

// Draws a layer's own content. The layer holds its delegate weakly (a view owns its layer and
// draws into it) and calls it only from `display()`, into a backing image the size of the
// bounds at the layer's contents scale; the painter's user space is the layer's bounds.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    virtual void drawLayer(Layer& layer, graphics::Painter& painter) = 0;
};

}  // namespace vintrel::layers
