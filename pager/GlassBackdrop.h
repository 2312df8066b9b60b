#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Image.h"
#include "platform/layers/FrameTicker.h"

namespace vintrel::layers {
class BasicAnimation;
class Layer;
}  // namespace vintrel::layers

namespace vintrel::ui {
class View;
}

namespace vintrel {

// Owns the backdrop blurred once that the block glass shows while nothing beneath the pages changes,
// and when the live blur takes over again. It asks the pager only through Host: its layer, strip and glass.
class GlassBackdrop : public std::enable_shared_from_this<GlassBackdrop> {
public:
    // What the backdrop may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager's own layer: the glass shows what lies beneath it.
        virtual std::shared_ptr<layers::Layer> pagerLayer() const = 0;
        // The strip the pages slide on, and the view above it that holds the blocks' glass.
        virtual const ui::View& strip() const = 0;
        virtual const ui::View& glassPages() const = 0;
        virtual double displayScale() const = 0;
        // Pages edited or dragged over, or search results: tiles may pass under the glass.
        virtual bool tilesMayPassUnderGlass() const = 0;
        // The pager's window is on screen.
        virtual bool isOnScreen() const = 0;
    };

    static std::shared_ptr<GlassBackdrop> create(std::unique_ptr<Host> host) {
        return std::make_shared<GlassBackdrop>(std::move(host));
    }
    explicit GlassBackdrop(std::unique_ptr<Host> host) : host_(std::move(host)) {}
    ~GlassBackdrop();

    // What lies beneath the pager and how it is shown, folded into one number; none while the
    // picture may not be used (tiles may pass under the glass, something beneath or above moves).
    std::optional<std::uint64_t> signature() const;
    // The clear glass of every block shows the picture, drawn again when it is stale; without
    // one the live blur shows.
    void refresh();
    // After a rebuild: a picture that still holds shows at once; a stale one gives way to the
    // live blur and is drawn again once things have stayed still for a moment.
    void refreshOnceStill();
    // Every glass blurs live again.
    void useLiveBlur();
    // The pictures are placed so that they stand still on screen wherever the strip and glass are.
    void position();
    // A page turn starts: the pictures run the opposite way, so they stay still on screen.
    void mirrorPageTurn(const layers::BasicAnimation& turn);
    // From now on every frame checks the picture still holds, and the live blur takes over
    // when it does not.
    void watch();

private:
    Host& host() const { return *host_; }
    void render();

    std::unique_ptr<Host> host_;
    graphics::Image picture_;
    std::optional<std::uint64_t> signature_;
    layers::FrameTicker::Token observer_ = 0;
    foundation::MainQueue::Token stillToken_ = 0;
};

}  // namespace vintrel
