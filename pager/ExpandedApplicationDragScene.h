#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pager/ApplicationDropArtwork.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/layers/Layer.h"

namespace vintrel::ui {
class View;
class Window;
}  // namespace vintrel::ui

namespace vintrel {

// Floats one application picture above the whole launcher while it is dragged or lands: the
// layer is lifted out of its own tree into a host of the scene's, moved in screen points,
// landed (as itself, or morphing into the destination's picture) and put back. The host sits
// either in the launcher window above its whole view tree (owner-window mode) or in an overlay
// panel of its own that covers the screen (overlay mode); it never takes the mouse.
//
// A scene serves one drag or one landing. Each lift, landing and restore supersedes the
// landing before it, whose completion then never runs; a completion never runs after the scene
// is gone. Released while a layer is still lifted, the scene puts the layer back and takes its
// host away, so nothing is left floating in the launcher. Main thread only.
class ExpandedApplicationDragScene : public std::enable_shared_from_this<ExpandedApplicationDragScene> {
public:
    // Owner-window mode needs `keepsArtworkInOwnerWindow`, a launcher window as owner and a
    // content view inside its frame view; anything else gets the overlay panel, which is
    // ordered front at once.
    static std::shared_ptr<ExpandedApplicationDragScene> create(const std::shared_ptr<ui::Window>& owner,
                                                                bool keepsArtworkInOwnerWindow);
    ~ExpandedApplicationDragScene();
    ExpandedApplicationDragScene(const ExpandedApplicationDragScene&) = delete;
    ExpandedApplicationDragScene& operator=(const ExpandedApplicationDragScene&) = delete;

    // Lifts `layer` out of its superlayer into the host, scaled to `screenFrame` and shown
    // there with the pick-up shadow fading in. Its geometry, contents and sublayers are saved
    // for restore(); a layer lifted before is forgotten, not put back (restore it first).
    void pickUp(const std::shared_ptr<layers::Layer>& layer, const graphics::Rect& screenFrame);

    // Flies the lifted layer, as it is, to `screenFrame` in 0.3 s, its shadow fading out.
    // Without a lifted layer the completion runs at once.
    void land(const graphics::Rect& screenFrame, std::function<void()> completion);

    // A landing that turns the dragged picture into the destination's.
    struct NativeLanding {
        // What the lifted layer shows, in the space of its saved bounds.
        ApplicationDropArtwork source;
        // The destination's picture in the space of `destinationScreenFrame`; without one the
        // source picture is scaled there and fades out over the landing's last 45 %.
        std::optional<ApplicationDropArtwork> destination;
        // Where the layer shows now, and where it lands (screen points).
        graphics::Rect startScreenFrame;
        graphics::Rect destinationScreenFrame;
        // The destination caption is shown at once, sliding from where the source text was.
        bool usesDestinationCaptionImmediately = false;
    };
    // Moves the lifted layer to the destination in 0.3 s while its picture morphs; the morph
    // replaces the layer's contents and sublayers until restore(). Shows a hidden scene.
    // Without a lifted layer the completion runs at once.
    void landNativeDrag(const NativeLanding& landing, std::function<void()> completion);

    // Moves the lifted layer (if any) to `screenFrame` without animation and shows the scene.
    void resume(const graphics::Rect& screenFrame);
    // Takes the scene off screen; the lifted layer stays in the host.
    void hide();
    // Puts the lifted layer back as the last sublayer of its former parent with its former
    // transform, bounds, frame, contents and sublayers, opaque and without shadow; drops a
    // pending landing's completion; takes the host out of the owner window or the overlay
    // panel off screen. A restored owner-window scene cannot be shown again.
    void restore();

    bool isVisible() const;
    bool usesOwnerWindow() const { return usesOwnerWindow_; }
    // The window the host lives in: the owner, or the scene's own overlay panel.
    const std::shared_ptr<ui::Window>& panel() const { return panel_; }
    // The layer-backed view the lifted layer floats in.
    const std::shared_ptr<ui::View>& host() const { return host_; }
    // The lifted layer; null when none.
    const std::shared_ptr<layers::Layer>& artwork() const { return artwork_; }

    // How long a landing takes, and the key of each animation the scene adds.
    static constexpr double kLandingDuration = 0.3;
    // Of a landing without destination picture, the part that stays fully opaque.
    static constexpr double kFadeHoldFraction = 0.55;
    static constexpr const char* kPickupShadowKey = "expandedPickupShadow";
    static constexpr const char* kLandingKey = "expandedApplicationLanding";
    static constexpr const char* kNativeLandingKey = "expandedNativeApplicationLanding";

private:
    ExpandedApplicationDragScene() = default;
    void setUp(const std::shared_ptr<ui::Window>& owner, bool keepsArtworkInOwnerWindow);
    // Puts the scene on screen: the host unhidden, or the overlay panel ordered front.
    void show();
    // The completion of a landing that is still the latest when its animations end.
    std::function<void()> guardedCompletion(std::function<void()> completion);
    graphics::Rect toPanel(const graphics::Rect& screenRect) const;
    // Every animation here runs at the panel's screen's full rate, at least 60 frames a second.
    layers::FrameRateRange frameRate() const;

    std::shared_ptr<ui::Window> panel_;
    std::shared_ptr<ui::View> host_;
    bool usesOwnerWindow_ = false;

    std::shared_ptr<layers::Layer> artwork_;
    std::shared_ptr<layers::Layer> originalParent_;
    graphics::Point originalPosition_;
    graphics::Rect originalBounds_;
    graphics::Transform3D originalTransform_ = graphics::Transform3D::identity();
    graphics::Image originalContents_;
    std::vector<std::shared_ptr<layers::Layer>> originalSublayers_;
    std::uint64_t generation_ = 0;
};

}  // namespace vintrel
