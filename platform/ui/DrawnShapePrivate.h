#pragma once
// Cutting a window to what it drew, for platform/ui/*.cpp only (Qt).
#include <QImage>
#include <QRegion>
#include <QSize>
#include <cstdint>

class QWindow;

namespace vintrel::ui::detail {

// The pixels of `pixels` (top-down) within `area` that show something: alpha of at least one
// half.
QRegion drawnPixels(const QImage& pixels, const QRect& area);

// Keeps a window's X bounding shape cut to the pixels it drew. Without a compositing manager
// nothing behind a window shows through its transparent pixels, which X paints black, so a
// window that draws only here and there would hide the screen under all of its box. With one,
// the window is left whole (transparent pixels are transparent) and any cut is taken back.
// The drawing is kept between frames and looked at again only where a frame painted.
class DrawnShapeMask {
public:
    explicit DrawnShapeMask(QWindow& window) : window_(window) {}
    DrawnShapeMask(const DrawnShapeMask&) = delete;
    DrawnShapeMask& operator=(const DrawnShapeMask&) = delete;

    // After a frame: `pixels` is all of the window (top-down, `scale` pixels per point) and
    // `damage` the window points it painted (top-down). The first frame, and one of another
    // size or scale, is looked at whole. A drawing with nothing in it leaves one pixel, since an
    // empty shape would mean no shape at all. A frame whose pixels cannot go on screen with it
    // (`onScreen` false: shown, not yet exposed) leaves its cut to showPendingCut().
    void frameDrawn(const QImage& pixels, double scale, const QRegion& damage, bool onScreen = true);
    // Cuts the window to the last frame's drawing when that frame's cut waits for its pixels.
    void showPendingCut();
    // Shows the window's whole box again and forgets the drawing.
    void clear();
    // Before the native window is mapped (made first if need be): it is cut to one pixel until
    // a frame's pixels go on screen with their cut. The pixels of its last showing are gone, and
    // within a cut the screen shows what lay there, which the windows beneath no longer redraw.
    void windowWillShow();
    // The shape the window is cut to (window pixels, top-down, `scale()` per point); empty
    // while it is whole.
    const QRegion& shape() const { return shape_; }
    double scale() const { return scale_; }

private:
    void setShape(const QRegion& shape);

    QWindow& window_;
    QRegion shape_;
    QRegion drawn_;
    QSize size_;
    double scale_ = 1;
    bool known_ = false;
    bool pending_ = false;  // the drawing's cut waits for its pixels
    std::uint32_t shapedWindow_ = 0;  // the native window the shape was last set on
};

// While it lives the X server serves no other client, so that a window's new cut, the pixels of
// the frame it was taken from and what the windows beneath put back where it shrank reach the
// screen in one step. They are several requests: between them the screen showed the last
// frame's pixels within the new cut (a drawing cut along a line, or missing for a frame) and,
// where the cut shrank, the old drawing beside the new one. Holds nothing when `holds` is false
// or without an X connection.
class FrameInOneStep {
public:
    explicit FrameInOneStep(bool holds);
    ~FrameInOneStep();
    FrameInOneStep(const FrameInOneStep&) = delete;
    FrameInOneStep& operator=(const FrameInOneStep&) = delete;

private:
    void* connection_ = nullptr;  // the connection the server is held for
};

}  // namespace vintrel::ui::detail
