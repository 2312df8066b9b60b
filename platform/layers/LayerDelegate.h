#pragma once
#include <cstdint>
#include <optional>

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
    // A delegate whose drawing depends on nothing but the layer's bounds, its contents scale
    // and the value returned here gives that value; layers whose delegates are of one type and
    // give one value then share a picture at equal bounds and scale instead of each drawing it.
    virtual std::optional<std::uint64_t> sharedDrawingKey(const Layer&) const { return std::nullopt; }
};

}  // namespace vintrel::layers
