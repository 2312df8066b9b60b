#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/DrawnShapePrivate.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui::detail {

QRegion drawnPoints(const QImage& pixels, double scale, const QRect& area) {
    if (pixels.isNull() || !(scale > 0) || area.isEmpty()) return {};
    // A centre pixel per point, on the image.
    auto pixelOf = [scale](int point, int limit) { return std::min(int(std::floor((point + 0.5) * scale)), limit - 1); };
    // Runs of one row each, in rows from the top and left to right within a row: the banded
    // order a region is built from at once.
    std::vector<QRect> runs;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(pixelOf(y, pixels.height())));
        int start = -1;
        for (int x = area.left(); x <= area.right() + 1; ++x) {
            const bool drawn = x <= area.right() && qAlpha(row[pixelOf(x, pixels.width())]) >= 128;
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

void DrawnShapeMask::frameDrawn(const QImage& pixels, double scale, const QRegion& damage) {
    if (xwindow::hasCompositingManager()) {
        clear();
        return;
    }
    if (pixels.isNull() || !(scale > 0)) return;
    const QSize points(int(std::ceil(pixels.width() / scale - 1e-9)), int(std::ceil(pixels.height() / scale - 1e-9)));
    const QRect whole(QPoint(0, 0), points);
    if (!known_ || points != points_) {
        drawn_ = drawnPoints(pixels, scale, whole);
    } else {
        const QRegion painted = damage & whole;
        drawn_ -= painted;
        for (const QRect& area : painted) drawn_ += drawnPoints(pixels, scale, area);
    }
    known_ = true;
    points_ = points;
    setShape(drawn_.isEmpty() ? QRegion(0, 0, 1, 1) : drawn_);
}

void DrawnShapeMask::clear() {
    setShape(QRegion());
    drawn_ = QRegion();
    known_ = false;
}

void DrawnShapeMask::setShape(const QRegion& shape) {
    if (shape == shape_) return;
    shape_ = shape;
    // The display-less platform has no shapes, and says so at every try.
    if (QGuiApplication::platformName() != "offscreen") window_.setMask(shape_);
}

}  // namespace vintrel::ui::detail
