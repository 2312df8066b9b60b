/*
 * Adds one to a caller-supplied counter on each drawOwnContent call, then draws as the base layer
 * does.
 */
#pragma once
#include <memory>

#include "platform/graphics/Painter.h"
#include "platform/layers/Layer.h"

namespace vintrel::testing {

// A layer that counts the compositor's paintings of it, its presentation copies included.
class CountedLayer : public layers::Layer {
public:
    // `paints` must not be null, because every paint dereferences it.
    static std::shared_ptr<CountedLayer> create(std::shared_ptr<int> paints) {
        auto layer = std::shared_ptr<CountedLayer>(new CountedLayer());
        layer->paints_ = std::move(paints);
        return layer;
    }
    void drawOwnContent(graphics::Painter& painter, const layers::LayerProperties& properties) const override {
        ++*paints_;
        Layer::drawOwnContent(painter, properties);
    }

protected:
    CountedLayer() = default;
    // Copying duplicates the pointer, not the number: two paints of the original and one of its
    // copy make 3.
    std::shared_ptr<Layer> makeCopy() const override { return std::shared_ptr<CountedLayer>(new CountedLayer(*this)); }

private:
    std::shared_ptr<int> paints_;
};

}  // namespace vintrel::testing
