#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace vintrel::graphics {

enum class FillRule { winding, evenOdd };

// How a rounded rectangle bends into its corners: a circular arc, or a continuous curve
// whose curvature grows from zero along the edge (it starts bending earlier and reads
// as a softer, superellipse-like corner).
enum class CornerStyle { circular, continuous };

// A resolution-independent outline in user space: a list of subpaths made of lines and
// cubic curves. A plain value; building one never fails.
class Path {
public:
    enum class ElementType { moveTo, lineTo, curveTo, closeSubpath };
    struct Element {
        ElementType type = ElementType::moveTo;
        Point point;     // end point (unused for closeSubpath)
        Point control1;  // curveTo only
        Point control2;  // curveTo only
        friend bool operator==(const Element&, const Element&) = default;
    };

    Path() = default;

    static Path rect(const Rect& r);
    // `radius` is clamped to half the shorter side; a zero radius gives a plain rectangle.
    static Path roundedRect(const Rect& r, double radius, CornerStyle style = CornerStyle::circular);
    static Path ellipse(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    // Circular arc around `center` from `startAngle` to `endAngle` (radians, counter-clockwise
    // when `clockwise` is false in a bottom-up space); joins the current point with a line.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise = false);
    void closeSubpath();
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius, CornerStyle style = CornerStyle::circular);
    void addEllipse(const Rect& r);
    void addPath(const Path& other);

    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const;
    const std::vector<Element>& elements() const { return elements_; }
    // Bounds of every point and control point; null for an empty path.
    Rect controlPointBounds() const;
    // Tight bounds of the curves; null for an empty path.
    Rect boundingBox() const;
    bool contains(Point p, FillRule rule = FillRule::winding) const;
    Path transformed(const AffineTransform& t) const;

    friend bool operator==(const Path&, const Path&) = default;

private:
    std::vector<Element> elements_;
};

}  // namespace vintrel::graphics

template <>
struct std::hash<vintrel::graphics::Path> {
    std::size_t operator()(const vintrel::graphics::Path& path) const noexcept {
        using vintrel::graphics::detail::hashCombine;
        std::size_t h = 8;
        for (const auto& e : path.elements()) {
            h = hashCombine(h, double(static_cast<int>(e.type)));
            h = hashCombine(hashCombine(h, e.point.x), e.point.y);
            h = hashCombine(hashCombine(h, e.control1.x), e.control1.y);
            h = hashCombine(hashCombine(h, e.control2.x), e.control2.y);
        }
        return h;
    }
};
