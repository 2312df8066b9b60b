#pragma once
// Cutting a window to what it drew, for platform/ui/*.cpp only (Qt).
#include <QImage>
#include <QRegion>
#include <QSize>

class QWindow;

namespace vintrel::ui::detail {

// The whole points of a window's pixels (top-down) that show something: a point counts when
// the pixel at its centre has alpha of at least one half.
QRegion drawnPoints(const QImage& pixels, double scale, const QRect& area);

// Keeps a window's X bounding shape cut to the points it drew. Without a compositing manager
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
    // size, is looked at whole. A drawing with nothing in it leaves one point, since an empty
    // shape would mean no shape at all.
    void frameDrawn(const QImage& pixels, double scale, const QRegion& damage);
    // Shows the window's whole box again and forgets the drawing.
    void clear();
    // The shape the window is cut to (window points, top-down); empty while it is whole.
    const QRegion& shape() const { return shape_; }

private:
    void setShape(const QRegion& shape);

    QWindow& window_;
    QRegion shape_;
    QRegion drawn_;
    QSize points_;
    bool known_ = false;
};

}  // namespace vintrel::ui::detail
