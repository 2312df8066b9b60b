#pragma once
// The part of a Window that paints the screen beneath it; platform/ui/*.cpp only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScreenCapture.h"

namespace vintrel::layers {
class Layer;
}

namespace vintrel::ui {

// Two layers at the bottom of a window's root layer showing the capture (or the fallback
// picture) blurred by the window's background blur radius. The radius changes on every frame
// of an opening, so the picture is not blurred per frame: it is blurred once per level of a
// small ladder of radii (each at a reduced size, which a wide blur does not miss), and a
// radius between two levels shows the lower one with the upper one over it, partly opaque.
class ScreenBeneath {
public:
    explicit ScreenBeneath(layers::Layer& root);
    ~ScreenBeneath();

    // Captures the screen beneath `frame` (global points) before the window maps. Without a
    // capture, or with an all-black one (what XWayland gives for other clients' windows),
    // the fallback picture shows instead; the first such capture says so in the log.
    void capture(const graphics::Rect& frame, double scale);
    // The window went off screen: the capture, its blurs and what the window shows stay, so a
    // next capture with the same pixels (nothing beneath changed) keeps them all and changes
    // nothing the window draws.
    void leaveScreen();
    // Leaves the memory: the window stays off screen, or shows no capture.
    void drop();
    bool hasCapture() const { return capture_.has_value(); }
    const std::optional<ScreenCapture>& currentCapture() const { return capture_; }
    void setFallback(graphics::Image picture, const graphics::Rect& frame);
    void setBlurRadius(int radius);
    int blurRadius() const { return radius_; }
    // The window moved or resized: the picture stays where it is on the screen.
    void place(const graphics::Rect& windowFrame);
    // Starts blurring, on workers, every level that a radius from 0 to `radius` shows, so that
    // a motion through them blurs nothing on its frames; a frame that needs one before it is
    // ready waits for it. They stay until the picture beneath changes, and the levels of each
    // later capture start as soon as it is taken, until this is called with 0.
    void prepareLevels(int radius);
    // How many levels all windows have blurred (or started blurring) so far, for tests to tell
    // what a frame cost.
    static std::uint64_t levelsBlurred();

    // Radii (points) of the ladder's levels; the first is the picture itself.
    static constexpr double levelRadii[] = {0, 4, 8, 16, 32, 64, 96};

private:
    struct PendingLevel;
    struct Level {
        graphics::Image image;  // null: not made yet
        std::shared_ptr<PendingLevel> pending;  // being made on a worker
    };
    void show();
    void startLevels(int radius);
    void dropLevels();
    void showRadius();
    const graphics::Image& level(std::size_t index);
    layers::Layer& root_;
    std::shared_ptr<layers::Layer> picture_;
    std::shared_ptr<layers::Layer> blend_;
    std::vector<Level> levels_;
    int preparedRadius_ = 0;
    std::optional<ScreenCapture> capture_;
    bool kept_ = false;  // capture_ (or its absence) is the last one, kept while off screen
    graphics::Image fallback_;
    graphics::Rect fallbackFrame_;
    graphics::Rect windowFrame_;
    int radius_ = 0;
};

}  // namespace vintrel::ui
