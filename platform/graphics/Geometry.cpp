/*
 * Computes rectangle arithmetic and the products and inverses of 2-D and 4×4 transforms, returning
 * new values and leaving the operands as they were. The rectangle code works on sorted edges, so
 * negative sizes need no special case, and it tests for the null rectangle first, because infinite
 * origins would spoil the arithmetic. The 4×4 code copies the named fields into plain arrays,
 * works on those by index and copies the result back. An inverse that cannot be found gives the
 * input back, so a caller who must tell the difference asks isInvertible() first.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>

namespace vintrel::graphics {

Rect Rect::standardized() const {
    if (isNull()) return *this;
    return {minX(), minY(), width(), height()};
}

Rect Rect::integral() const {
    if (isNull()) return *this;
    // Both edges are rounded and the size taken from them, since rounding the size alone could
    // miss the far edge: x 0.5 with width 1 becomes 0 to 2, width 2.
    const double x0 = std::floor(minX()), y0 = std::floor(minY());
    const double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    const double w = r.size.width - 2 * dx, h = r.size.height - 2 * dy;
    // Insetting by exactly half is still a rectangle: width 10 with dx 5 leaves zero width at the
    // middle, while dx 6 gives null.
    if (w < 0 || h < 0) return null();
    return {r.origin.x + dx, r.origin.y + dy, w, h};
}

Rect Rect::inset(const EdgeInsets& e) const {
    if (isNull()) return *this;
    // Bottom-up space: the bottom inset moves the minimum y edge.
    Rect r = standardized();
    const double w = r.size.width - e.left - e.right, h = r.size.height - e.top - e.bottom;
    if (w < 0 || h < 0) return null();
    return {r.origin.x + e.left, r.origin.y + e.bottom, w, h};
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    // An empty rectangle that is not null still counts: zero() united with {5, 5, 1, 1} gives {0,
    // 0, 6, 6}.
    const double x0 = std::min(minX(), other.minX()), y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    const double x0 = std::max(minX(), other.minX()), y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
    // The strict comparison keeps a shared edge: 0…10 and 10…20 meet in zero width at 10, but 0…10
    // and 11…20 give null.
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

bool Rect::contains(Point p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::containsOnPixelGrid(const Rect& other, double scale) const {
    // Written as a negation so that a NaN scale also takes the exact test.
    if (!(scale > 0)) return contains(other);
    // A thousandth of a pixel, in points: 0.0005 at scale 2. The negative inset below grows this
    // rectangle by that much on each side.
    const double rounding = 1e-3 / scale;
    return insetBy(-rounding, -rounding).contains(other);
}

AffineTransform AffineTransform::rotation(double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concatenating(const AffineTransform& o) const {
    // Row vectors: [x y 1]·this·o.
    return {a * o.a + b * o.c,          a * o.b + b * o.d,
            c * o.a + d * o.c,          c * o.b + d * o.d,
            tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return *this;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is undone after the linear part, so it goes through the inverse and is
    // negated. Scale 2 with tx 10 gives ia 0.5 and tx -5: 3 maps to 16, and 16 back to 8 - 5 = 3.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    // A rotation or negative scale can make any corner the extreme one, so all four are mapped;
    // the result has a non-negative size.
    const Point corners[] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                             apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
using Matrix = double[4][4];

void toMatrix(const Transform3D& t, Matrix m) {
    const double v[16] = {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
                          t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
    // Row by row: m23 is v[6], which lands in m[1][2].
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = v[i];
}

Transform3D fromMatrix(const Matrix m) {
    return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
            m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}

// Gauss–Jordan with partial pivoting; false when singular.
bool invert(const Matrix in, Matrix out) {
    // The left half starts as the input and the right half as the identity; the row steps that
    // turn the left into the identity turn the right into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? in[r][c] : (c - 4 == r ? 1 : 0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        // The limit is absolute, so a very small scale such as 1e-13 counts as singular here,
        // though AffineTransform still inverts it. `out` is not written in that case.
        if (std::abs(a[pivot][col]) < 1e-12) return false;
        if (pivot != col) std::swap(a[pivot], a[col]);
        // Copied first, because the loop overwrites the pivot itself; `f` below is copied for the
        // same reason.
        const double p = a[col][col];
        for (double& v : a[col]) v /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0) continue;
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = a[r][c + 4];
    return true;
}
}  // namespace

Transform3D Transform3D::translation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx; t.m42 = ty; t.m43 = tz;
    return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx; t.m22 = sy; t.m33 = sz;
    return t;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a) {
    Transform3D t;
    // The translation goes to the fourth row; the third stays identity, so z passes through
    // unchanged.
    t.m11 = a.a; t.m12 = a.b; t.m21 = a.c; t.m22 = a.d; t.m41 = a.tx; t.m42 = a.ty;
    return t;
}

Transform3D Transform3D::concatenating(const Transform3D& other) const {
    Matrix a, b, r;
    toMatrix(*this, a);
    toMatrix(other, b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    return fromMatrix(r);
}

Transform3D Transform3D::inverted() const {
    Matrix m, inv;
    toMatrix(*this, m);
    if (!invert(m, inv)) return *this;
    return fromMatrix(inv);
}

bool Transform3D::isInvertible() const {
    Matrix m, inv;
    toMatrix(*this, m);
    return invert(m, inv);
}

bool Transform3D::isAffine() const {
    // Compared exactly, without tolerance. m33 is left out, since a pure depth scale does not
    // reach x or y: scale(2, 2, 3) is affine.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m34 == 0 &&
           m43 == 0 && m44 == 1;
}

}  // namespace vintrel::graphics
