#pragma once
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>

// Geometry in points as plain values. Rectangles follow the drawing model the views are
// written for: a rectangle may have a negative size (standardise it before comparing edges),
// the null rectangle (infinite origin) is "no rectangle at all", and a point on a lower edge
// is inside while a point on an upper edge is outside, so tiled rectangles never share a point.

namespace vintrel::graphics {

namespace detail {
inline std::size_t hashCombine(std::size_t seed, double value) {
    return seed ^ (std::hash<double>()(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
}  // namespace detail

struct Point {
    double x = 0;
    double y = 0;

    static constexpr Point zero() { return {0, 0}; }
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    static constexpr Size zero() { return {0, 0}; }
    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    static constexpr EdgeInsets uniform(double inset) { return {inset, inset, inset, inset}; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    static constexpr Rect zero() { return {}; }
    // "No rectangle": the identity of union and the result of an empty intersection.
    static constexpr Rect null() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {inf, inf, 0, 0};
    }
    static constexpr Rect infinite() {
        constexpr double big = std::numeric_limits<double>::max() / 2;
        return {-big / 2, -big / 2, big, big};
    }

    // Edges, valid for negative sizes too.
    double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    Point center() const { return {midX(), midY()}; }

    bool isNull() const { return std::isinf(origin.x) && origin.x > 0; }
    // Every part a finite number (a null rectangle's is not).
    bool isFinite() const {
        return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(size.width) && std::isfinite(size.height);
    }
    // Null rectangles and rectangles without area are empty.
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    // Same rectangle with a non-negative size.
    Rect standardized() const;
    // Grows outward to whole numbers: the smallest integral rectangle that contains this one.
    Rect integral() const;
    // Moves every edge inward by dx, dy (outward when negative); too much inset gives null.
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;
    // The common part; rectangles that only touch give a zero-width or zero-height
    // rectangle on the shared edge, disjoint ones give null.
    Rect intersection(const Rect& other) const;
    // True when the common part has area.
    bool intersects(const Rect& other) const;
    // Lower edges inside, upper edges outside.
    bool contains(Point p) const;
    // True when `other` lies wholly inside (edges may coincide); a null rect contains nothing.
    bool contains(const Rect& other) const;
    // The same for two rectangles laid on the pixel grid of `scale`, each edge whole pixels over
    // the scale: an edge summed from an origin and a size can land a rounding past the same
    // pixel's edge summed from another pair, and a rounding is not a pixel.
    bool containsOnPixelGrid(const Rect& other, double scale) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// 2-D affine map in the row-vector form:
//   x' = a·x + c·y + tx,  y' = b·x + d·y + ty
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    bool isIdentity() const { return *this == identity(); }
    // `this` first, then `other`.
    AffineTransform concatenating(const AffineTransform& other) const;
    AffineTransform translatedBy(double dx, double dy) const { return translation(dx, dy).concatenating(*this); }
    AffineTransform scaledBy(double sx, double sy) const { return scale(sx, sy).concatenating(*this); }
    // A singular transform is returned unchanged, as the layer framework does.
    AffineTransform inverted() const;
    bool isInvertible() const { return a * d - b * c != 0; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the mapped corners.
    Rect apply(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// 4×4 transform in the row-vector convention of the layer compositor: points are rows,
// p' = p·M, so translation sits in m41…m43 and A.concatenating(B) applies A first.
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static constexpr Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz = 0);
    static Transform3D scale(double sx, double sy, double sz = 1);
    static Transform3D fromAffine(const AffineTransform& t);

    bool isIdentity() const { return *this == identity(); }
    Transform3D concatenating(const Transform3D& other) const;
    Transform3D translatedBy(double tx, double ty, double tz = 0) const { return translation(tx, ty, tz).concatenating(*this); }
    Transform3D scaledBy(double sx, double sy, double sz = 1) const { return scale(sx, sy, sz).concatenating(*this); }
    // A singular transform is returned unchanged, as the layer framework does.
    Transform3D inverted() const;
    bool isInvertible() const;
    // The horizontal scale the views read back: hypot(m11, m12).
    double xScale() const { return std::hypot(m11, m12); }
    double yScale() const { return std::hypot(m21, m22); }
    // Drops depth and perspective; the launcher only uses 2-D transforms.
    AffineTransform affine() const { return {m11, m12, m21, m22, m41, m42}; }
    bool isAffine() const;

    friend bool operator==(const Transform3D&, const Transform3D&) = default;
};

}  // namespace vintrel::graphics

template <>
struct std::hash<vintrel::graphics::Point> {
    std::size_t operator()(const vintrel::graphics::Point& p) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(hashCombine(0, p.x), p.y);
    }
};

template <>
struct std::hash<vintrel::graphics::Size> {
    std::size_t operator()(const vintrel::graphics::Size& s) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(hashCombine(1, s.width), s.height);
    }
};

template <>
struct std::hash<vintrel::graphics::Rect> {
    std::size_t operator()(const vintrel::graphics::Rect& r) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(hashCombine(hashCombine(hashCombine(2, r.origin.x), r.origin.y), r.size.width), r.size.height);
    }
};

template <>
struct std::hash<vintrel::graphics::EdgeInsets> {
    std::size_t operator()(const vintrel::graphics::EdgeInsets& e) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        return hashCombine(hashCombine(hashCombine(hashCombine(3, e.top), e.left), e.bottom), e.right);
    }
};

template <>
struct std::hash<vintrel::graphics::AffineTransform> {
    std::size_t operator()(const vintrel::graphics::AffineTransform& t) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        std::size_t h = 4;
        for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) h = hashCombine(h, v);
        return h;
    }
};

template <>
struct std::hash<vintrel::graphics::Transform3D> {
    std::size_t operator()(const vintrel::graphics::Transform3D& t) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        std::size_t h = 5;
        for (double v : {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
                         t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44})
            h = hashCombine(h, v);
        return h;
    }
};
