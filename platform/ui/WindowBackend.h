#pragma once
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Cursor.h"

namespace vintrel::layers {
class Layer;
}

namespace vintrel::ui {

class Window;

// What a window needs from the window system: a native surface it places, shows, raises and
// paints its layer tree into. Geometry is in global top-down points (the window system's
// orientation); the window converts once. The Qt backend is the only real one.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual void setGeometry(const graphics::Rect& topDownFrame) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void raise() = 0;
    virtual void requestActivate() = 0;
    virtual void setInputTransparent(bool transparent) = 0;
    virtual void setOpaque(bool opaque) = 0;
    virtual void setCursor(const Cursor& cursor) = 0;
    virtual void setSticky(bool sticky) = 0;
    virtual double devicePixelRatio() const = 0;
    // Without a compositing manager, cuts the window after each frame to what it drew (see
    // Window::setShowsOnlyWhatItDraws); off, the window shows its whole box again.
    virtual void setShowsOnlyWhatItDraws(bool shows) = 0;
    // The rectangles (window points, top-down) the window is cut to; empty while it is whole.
    virtual std::vector<graphics::Rect> shape() const = 0;
    // Paints what changed of the root layer's presentation and shows it. A window shown but not
    // yet exposed by the window system may hold its frames: the expose paints all of it.
    virtual void composite(const layers::Layer& root, graphics::Size size) = 0;
    // Whether a shown window's frames are seen only once the window system has exposed it (X
    // maps a window and exposes it a round trip or more later); elsewhere they are seen at once.
    virtual bool framesWaitForExpose() const = 0;
    // Makes the images of the subtrees that ask to be rasterised at the root's presentation
    // now, for later frames to draw (see layers::Compositor::prepareRasters); shows nothing.
    virtual void prepareRasters(const layers::Layer& root, graphics::Size size) = 0;
    // Makes the window system's window and the memory frames are drawn in, while hidden.
    virtual void prepareToShow() = 0;
    // Gives back the pictures kept for frames to come (the window stays hidden a while).
    virtual void releaseKeptPictures() = 0;
    // The window's pixels as of the root layer's presentation now (top-down rows), for tests
    // and snapshots: a window that has not painted it (hidden, or holding its frames until it is
    // exposed) paints it off screen first.
    virtual graphics::Image snapshot(const layers::Layer& root, graphics::Size size) = 0;
    // Puts the last frame's pixels of `topDownRect` (window points) on screen again, without
    // compositing: for an area another window left, whose old pixels would otherwise stay
    // there until the window had painted it again.
    virtual void showLastFrame(const graphics::Rect& topDownRect) = 0;
    // Just shown, before its first frame: puts on screen a few columns of `beneath` (what the
    // screen shows under the window now, in the window's pixels), which change nothing seen,
    // so that the window system reads in the memory frames are put through while the first
    // frame is drawn, instead of after it. Once per memory; nothing where there is none.
    virtual void showScreenBeneathBeforeFirstFrame(const graphics::Image& beneath) = 0;
    // The native window, for the test harness (a QWindow*).
    virtual void* nativeHandle() = 0;

    // Makes the Qt backend for `window`.
    static std::unique_ptr<WindowBackend> create(Window& window);
};

}  // namespace vintrel::ui
