#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/PathPrivate.h"

namespace vintrel::graphics {

namespace {
// Control-point distance of a cubic that approximates a quarter circle of radius 1.
constexpr double quarterCircleHandle = 0.5522847498307936;

// A continuous corner starts bending this many radii before the corner point...
constexpr double continuousExtent = 1.528;
// ...and is a true circular arc except for this angle at each end, where a cubic eases
// the curvature from zero (on the edge) to 1/r (on the arc).
constexpr double continuousEaseAngle = std::numbers::pi / 6;

// A corner in its own frame: `corner` is the rectangle's corner point, `in` the direction of
// travel on the edge that arrives there, `out` the direction on the edge that leaves.
// Local (p, q) means corner − p·in + q·out.
struct CornerFrame {
    Point corner, in, out;
    Point at(double p, double q) const {
        return {corner.x - p * in.x + q * out.x, corner.y - p * in.y + q * out.y};
    }
};

// Appends a corner of radius r that begins `extent × r` before the corner and ends as far
// after it. With extent 1 and ease angle 0 it is the circular corner.
void appendCorner(Path& path, const CornerFrame& f, double r, double extent, double ease) {
    if (r <= 0) {
        path.lineTo(f.corner);
        return;
    }
    // Point on the corner's circle (centre (r, r)) at angle t from the incoming edge.
    auto onCircle = [&](double t) { return std::pair{r - r * std::sin(t), r - r * std::cos(t)}; };
    const double arcStart = ease, arcEnd = std::numbers::pi / 2 - ease;
    const auto [ap, aq] = onCircle(arcStart);
    const auto [bp, bq] = onCircle(arcEnd);

    if (ease > 1e-9) {
        // Easing cubic P0 → A: P0, P1, P2 on the edge line give zero curvature at P0; the
        // handle lengths give curvature exactly 1/r at A.
        const double h2 = r * (1 - std::cos(ease)) / std::sin(ease);
        const double p2 = ap + h2 * std::cos(ease);
        const double p1 = p2 + 3 * h2 * h2 / (2 * r * std::sin(ease));
        path.lineTo(f.at(extent * r, 0));
        path.curveTo(f.at(p1, 0), f.at(p2, 0), f.at(ap, aq));
    } else {
        path.lineTo(f.at(ap, aq));
    }

    // The circular middle, as one cubic (at most a quarter circle).
    const double span = arcEnd - arcStart;
    const double handle = r * 4.0 / 3.0 * std::tan(span / 4);
    const double c1p = ap - handle * std::cos(arcStart), c1q = aq + handle * std::sin(arcStart);
    const double c2p = bp + handle * std::cos(arcEnd), c2q = bq - handle * std::sin(arcEnd);
    if (span > 1e-9) path.curveTo(f.at(c1p, c1q), f.at(c2p, c2q), f.at(bp, bq));

    if (ease > 1e-9) {
        // Mirror of the easing cubic, back onto the outgoing edge.
        const double h2 = r * (1 - std::cos(ease)) / std::sin(ease);
        const double p2 = ap + h2 * std::cos(ease);
        const double p1 = p2 + 3 * h2 * h2 / (2 * r * std::sin(ease));
        path.curveTo(f.at(0, p2), f.at(0, p1), f.at(0, extent * r));
    }
}

}  // namespace

Path Path::rect(const Rect& r) { Path p; p.addRect(r); return p; }
Path Path::roundedRect(const Rect& r, double radius, CornerStyle style) { Path p; p.addRoundedRect(r, radius, style); return p; }
Path Path::ellipse(const Rect& r) { Path p; p.addEllipse(r); return p; }

void Path::moveTo(Point p) { elements_.push_back({ElementType::moveTo, p, {}, {}}); }

void Path::lineTo(Point p) {
    if (!currentPoint()) { moveTo(p); return; }
    elements_.push_back({ElementType::lineTo, p, {}, {}});
}

void Path::curveTo(Point c1, Point c2, Point end) {
    if (!currentPoint()) moveTo(c1);
    elements_.push_back({ElementType::curveTo, end, c1, c2});
}

void Path::quadCurveTo(Point c, Point end) {
    const Point start = currentPoint().value_or(c);
    if (!currentPoint()) moveTo(c);
    const Point c1{start.x + 2.0 / 3 * (c.x - start.x), start.y + 2.0 / 3 * (c.y - start.y)};
    const Point c2{end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)};
    elements_.push_back({ElementType::curveTo, end, c1, c2});
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    if (!(radius >= 0) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    constexpr double twoPi = 2 * std::numbers::pi;
    double sweep = endAngle - startAngle;
    if (clockwise) { sweep = std::fmod(sweep, twoPi); if (sweep > 0) sweep -= twoPi; }
    else { sweep = std::fmod(sweep, twoPi); if (sweep < 0) sweep += twoPi; }
    if (sweep == 0 && endAngle != startAngle) sweep = clockwise ? -twoPi : twoPi;
    auto pointAt = [&](double a) { return Point{center.x + radius * std::cos(a), center.y + radius * std::sin(a)}; };
    const Point start = pointAt(startAngle);
    if (currentPoint()) lineTo(start); else moveTo(start);
    const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    double a = startAngle;
    for (int i = 0; i < segments; ++i) {
        const double b = a + step;
        const Point p0 = pointAt(a), p3 = pointAt(b);
        curveTo({p0.x - k * std::sin(a), p0.y + k * std::cos(a)}, {p3.x + k * std::sin(b), p3.y - k * std::cos(b)}, p3);
        a = b;
    }
}

void Path::closeSubpath() {
    if (!elements_.empty() && elements_.back().type != ElementType::closeSubpath)
        elements_.push_back({ElementType::closeSubpath, {}, {}, {}});
}

void Path::addRect(const Rect& rect) {
    if (!rect.isFinite()) return;
    const Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    closeSubpath();
}

void Path::addRoundedRect(const Rect& rect, double radius, CornerStyle style) {
    if (!rect.isFinite()) return;
    const Rect r = rect.standardized();
    const double half = std::min(r.width(), r.height()) / 2;
    const double radiusUsed = std::isfinite(radius) ? std::clamp(radius, 0.0, half) : 0.0;
    if (radiusUsed <= 0) { addRect(r); return; }
    double extent = 1, ease = 0;
    if (style == CornerStyle::continuous) {
        // Where the rectangle is too short for the full easing, it fades towards a circular
        // corner, so a capsule stays a capsule.
        extent = std::min(continuousExtent, half / radiusUsed);
        ease = continuousEaseAngle * (extent - 1) / (continuousExtent - 1);
    }
    const double e = extent * radiusUsed;
    moveTo({r.minX() + e, r.minY()});
    appendCorner(*this, {{r.maxX(), r.minY()}, {1, 0}, {0, 1}}, radiusUsed, extent, ease);
    appendCorner(*this, {{r.maxX(), r.maxY()}, {0, 1}, {-1, 0}}, radiusUsed, extent, ease);
    appendCorner(*this, {{r.minX(), r.maxY()}, {-1, 0}, {0, -1}}, radiusUsed, extent, ease);
    appendCorner(*this, {{r.minX(), r.minY()}, {0, -1}, {1, 0}}, radiusUsed, extent, ease);
    closeSubpath();
}

void Path::addEllipse(const Rect& rect) {
    if (!rect.isFinite()) return;
    const Rect r = rect.standardized();
    const double rx = r.width() / 2, ry = r.height() / 2, cx = r.midX(), cy = r.midY();
    const double kx = rx * quarterCircleHandle, ky = ry * quarterCircleHandle;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    closeSubpath();
}

void Path::addPath(const Path& other) { elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end()); }

std::optional<Point> Path::currentPoint() const {
    // After a close, the current point is the start of the closed subpath.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (it->type == ElementType::closeSubpath) {
            for (auto jt = it; jt != elements_.rend(); ++jt)
                if (jt->type == ElementType::moveTo) return jt->point;
            return std::nullopt;
        }
        return it->point;
    }
    return std::nullopt;
}

Rect Path::controlPointBounds() const {
    Rect bounds = Rect::null();
    auto include = [&](Point p) { bounds = bounds.unionWith(Rect(p, Size{})); };
    for (const Element& e : elements_) {
        if (e.type == ElementType::closeSubpath) continue;
        include(e.point);
        if (e.type == ElementType::curveTo) { include(e.control1); include(e.control2); }
    }
    return bounds;
}

Rect Path::boundingBox() const {
    if (elements_.empty()) return Rect::null();
    const QRectF r = toQPainterPath(*this).boundingRect();
    return {r.x(), r.y(), r.width(), r.height()};
}

bool Path::contains(Point p, FillRule rule) const {
    return toQPainterPath(*this, rule).contains(QPointF(p.x, p.y));
}

Path Path::transformed(const AffineTransform& t) const {
    Path result = *this;
    for (Element& e : result.elements_) {
        if (e.type == ElementType::closeSubpath) continue;
        e.point = t.apply(e.point);
        e.control1 = t.apply(e.control1);
        e.control2 = t.apply(e.control2);
    }
    return result;
}

QPainterPath toQPainterPath(const Path& path, FillRule rule) {
    QPainterPath q;
    q.setFillRule(rule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const Path::Element& e : path.elements()) {
        switch (e.type) {
        case Path::ElementType::moveTo: q.moveTo(e.point.x, e.point.y); break;
        case Path::ElementType::lineTo: q.lineTo(e.point.x, e.point.y); break;
        case Path::ElementType::curveTo:
            q.cubicTo(e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x, e.point.y);
            break;
        case Path::ElementType::closeSubpath: q.closeSubpath(); break;
        }
    }
    return q;
}

}  // namespace vintrel::graphics
