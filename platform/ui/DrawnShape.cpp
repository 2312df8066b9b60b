#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/DrawnShapePrivate.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui::detail {

namespace {

// The pixels that hold a rectangle of window points at `scale` pixels per point.
QRect pixelsOfPoints(const QRect& points, double scale) {
    const int left = int(std::floor(points.x() * scale)), top = int(std::floor(points.y() * scale));
    const int right = int(std::ceil((points.x() + points.width()) * scale));
    const int bottom = int(std::ceil((points.y() + points.height()) * scale));
    return QRect(left, top, right - left, bottom - top);
}

xcb_connection_t* drawnShapeConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

QRegion drawnPixels(const QImage& pixels, const QRect& area) {
    const QRect inside = area & pixels.rect();
    if (pixels.isNull() || inside.isEmpty()) return {};
    // Runs of one row each, in rows from the top and left to right within a row: the banded
    // order a region is built from at once.
    std::vector<QRect> runs;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int start = -1;
        for (int x = inside.left(); x <= inside.right() + 1; ++x) {
            const bool drawn = x <= inside.right() && qAlpha(row[x]) >= 128;
            if (drawn && start < 0) start = x;
            if (!drawn && start >= 0) {
                runs.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    QRegion region;
    if (!runs.empty()) region.setRects(runs.data(), int(runs.size()));
    return region;
}

void DrawnShapeMask::frameDrawn(const QImage& pixels, double scale, const QRegion& damage, bool onScreen) {
    if (xwindow::hasCompositingManager()) {
        clear();
        return;
    }
    if (pixels.isNull() || !(scale > 0)) return;
    const QRect whole = pixels.rect();
    if (!known_ || pixels.size() != size_ || scale != scale_) {
        drawn_ = drawnPixels(pixels, whole);
    } else {
        QRegion painted;
        for (const QRect& points : damage) painted += pixelsOfPoints(points, scale) & whole;
        drawn_ -= painted;
        for (const QRect& area : painted) drawn_ += drawnPixels(pixels, area);
    }
    known_ = true;
    size_ = pixels.size();
    scale_ = scale;
    pending_ = !onScreen;
    if (onScreen) setShape(drawn_.isEmpty() ? QRegion(0, 0, 1, 1) : drawn_);
}

void DrawnShapeMask::showPendingCut() {
    if (!pending_ || !known_) return;
    pending_ = false;
    setShape(drawn_.isEmpty() ? QRegion(0, 0, 1, 1) : drawn_);
}

void DrawnShapeMask::clear() {
    setShape(QRegion());
    drawn_ = QRegion();
    known_ = false;
    pending_ = false;
}

void DrawnShapeMask::windowWillShow() {
    shapedWindow_ = 0;
    if (xwindow::hasCompositingManager()) {
        clear();
        return;
    }
    pending_ = known_;
    setShape(QRegion(0, 0, 1, 1));
}

// The cut goes to X in the window's own pixels: Qt takes a mask in points, which at a scale of
// 2 kept whole points of an edge where only one of their pixels was drawn, and X showed the
// others' clear pixels black.
void DrawnShapeMask::setShape(const QRegion& shape) {
    xcb_connection_t* c = window_.handle() ? drawnShapeConnection() : nullptr;
    const std::uint32_t native = c ? std::uint32_t(window_.winId()) : 0;
    if (shape == shape_ && native == shapedWindow_) return;
    shape_ = shape;
    // Without a native window yet, the cut is set as it is shown (windowWillShow).
    shapedWindow_ = native;
    if (!native) return;
    if (shape_.isEmpty()) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, native, 0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> rects;
        rects.reserve(std::size_t(shape_.rectCount()));
        for (const QRect& r : shape_)
            rects.push_back({std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height())});
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, native, 0, 0,
                             std::uint32_t(rects.size()), rects.data());
    }
    xcb_flush(c);
}

FrameInOneStep::FrameInOneStep(bool holds) {
    xcb_connection_t* c = holds ? drawnShapeConnection() : nullptr;
    if (!c) return;
    // Sent first, ahead of what follows on the same connection: nothing is waited for.
    xcb_grab_server(c);
    connection_ = c;
}

FrameInOneStep::~FrameInOneStep() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (!c) return;
    xcb_ungrab_server(c);
    xcb_flush(c);
}

}  // namespace vintrel::ui::detail
