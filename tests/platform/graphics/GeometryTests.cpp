/*
 * Checks rectangle and transform arithmetic by comparing computed results with values worked out
 * by hand. Most expectations are exact, since their inputs are small whole numbers; a tolerance of
 * 1e-12 is used where an inverse or a rotation brings in rounding. Null rectangles and singular
 * matrices run through the cases as ordinary inputs with defined results. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Geometry.h"

using namespace vintrel::graphics;

TEST(Rect, EdgesAndStandardisingWithNegativeSizes) {
    // Negative sizes extend back from the origin: x runs from 10 - 4 = 6 to 10, and y from 20 - 6
    // = 14 to 20.
    const Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    // Rounds outwards: the edges 0.2 to 1.3 and 0.7 to 1.8 both become 0 to 2.
    EXPECT_EQ(Rect(0.2, 0.7, 1.1, 1.1).integral(), Rect(0, 0, 2, 2));
    EXPECT_EQ(Rect::null().integral(), Rect::null());
}

TEST(Rect, ContainmentKeepsLowerEdgesInsideAndUpperEdgesOutside) {
    const Rect r(0, 0, 10, 10);
    struct Case { Point p; bool inside; };
    const Case cases[] = {
        {{0, 0}, true}, {{9.999, 9.999}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.001, 5}, false}, {{5, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
    // With the upper edge excluded, a rectangle of no size holds no point, not even its own
    // origin.
    EXPECT_FALSE(Rect(0, 0, 0, 0).contains(Point{0, 0}));
    // Between rectangles a shared upper edge does count as inside, unlike for points.
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(r.contains(Rect(1, 1, 10, 1)));
}

// A launcher's content zoomed in a hide at scale 2: the part that shows ends on the same pixel
// row as the picture made at rest, from another origin and size. Summed, the edge lands a
// rounding past the picture's; a pixel past it does not count as inside.
TEST(Rect, ContainmentOnAPixelGridTakesNoRoundingForAPixel) {
    const double scale = 2 * 1.0911;
    const auto onGrid = [&](int x, int y, int w, int h) { return Rect(x / scale, y / scale, w / scale, h / scale); };
    const Rect picture = onGrid(394, 68, 2630, 1793);
    const Rect shown = onGrid(394, 95, 2484, 1766);  // ends on row 1861 too
    ASSERT_GT(shown.maxY(), picture.maxY());         // the rounding the plain test trips on
    EXPECT_FALSE(picture.contains(shown));
    EXPECT_TRUE(picture.containsOnPixelGrid(shown, scale));
    EXPECT_TRUE(picture.containsOnPixelGrid(picture, scale));
    // 95 + 1767 = 1862, one whole row past the picture's last edge at 1861.
    EXPECT_FALSE(picture.containsOnPixelGrid(onGrid(394, 95, 2484, 1767), scale));
    // Starts one column left of the picture's 394.
    EXPECT_FALSE(picture.containsOnPixelGrid(onGrid(393, 95, 2484, 1766), scale));
    EXPECT_FALSE(picture.containsOnPixelGrid(Rect::null(), scale));
}

TEST(Rect, IntersectionUnionAndInsetAtTheirEdges) {
    // The intersection and the yes-or-no answer are listed apart because they differ on a shared
    // edge: the result there has no width but is not null.
    struct Case { Rect a, b, intersection; bool intersects; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {10, 0, 5, 10}, {10, 0, 0, 10}, false},  // shared edge: no area
        {{0, 0, 10, 10}, {11, 0, 5, 5}, Rect::null(), false},
        {{0, 0, 10, 10}, {2, 2, -1, -1}, {1, 1, 1, 1}, true},     // negative size standardised
        {Rect::null(), {0, 0, 1, 1}, Rect::null(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
    // Spans x from 0 to 6 and y from -2 to 1, hence the height of 3.
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWith(Rect(5, -2, 1, 1)), Rect(0, -2, 6, 3));
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_TRUE(Rect::null().unionWith(Rect::null()).isNull());

    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12));
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(5, 5), Rect(5, 5, 0, 0));
    // Taking 6 from both sides of 10 would leave -2, so the result is null; taking 5 leaves an
    // empty rectangle that still has a place.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 1).isNull());
    EXPECT_EQ(Rect(0, 0, 10, 10).inset({1, 2, 3, 4}), Rect(2, 3, 4, 6));  // bottom inset raises min y
    EXPECT_EQ(Rect(1, 1, 2, 2).offsetBy(-1, 3), Rect(0, 4, 2, 2));
    EXPECT_TRUE(Rect::null().offsetBy(1, 1).isNull());
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_FALSE(Rect(0, 0, 0, 5).isNull());
}

TEST(AffineTransform, ConcatenationAppliesLeftOperandFirst) {
    // (1, 1) scales to (2, 3), then moves to (12, 23). The other order moves to (11, 21) first and
    // scales to (22, 63).
    const auto scaleThenMove = AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(10, 20));
    EXPECT_EQ(scaleThenMove.apply(Point{1, 1}), (Point{12, 23}));
    const auto moveThenScale = AffineTransform::translation(10, 20).concatenating(AffineTransform::scale(2, 3));
    EXPECT_EQ(moveThenScale.apply(Point{1, 1}), (Point{22, 63}));
    // The chained calls work on the point in reverse: it is scaled to (2, 2), then moved to (7,
    // 2).
    EXPECT_EQ(AffineTransform::identity().translatedBy(5, 0).scaledBy(2, 2).apply(Point{1, 1}), (Point{7, 2}));

    const Point back = scaleThenMove.inverted().apply(Point{12, 23});
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    const auto singular = AffineTransform::scale(0, 1);
    // A transform that cannot be inverted comes back unchanged.
    EXPECT_EQ(singular.inverted(), singular);
    EXPECT_EQ(AffineTransform::scale(2, -1).apply(Rect(0, 0, 1, 1)), Rect(0, -1, 2, 1));
}

TEST(Transform3D, RowVectorConventionAndScaleReadBack) {
    const auto t = Transform3D::scale(2, 3).concatenating(Transform3D::translation(10, 20));
    EXPECT_EQ(t.m11, 2);
    EXPECT_EQ(t.m22, 3);
    EXPECT_EQ(t.m41, 10);  // translation sits in the last row
    EXPECT_EQ(t.m42, 20);
    EXPECT_EQ(t.affine().apply(Point{1, 1}), (Point{12, 23}));
    EXPECT_EQ(Transform3D::fromAffine(t.affine()), t);

    // The expected value is a length, so a mirrored -3 reads as 3 and a rotation leaves the 2 as
    // it was.
    struct Case { Transform3D t; double xScale; };
    const Case cases[] = {
        {Transform3D::identity(), 1},
        {Transform3D::scale(0.5, 2), 0.5},
        {Transform3D::scale(-3, 1), 3},
        {Transform3D::fromAffine(AffineTransform::rotation(0.7).concatenating(AffineTransform::scale(2, 2))), 2},
        {Transform3D::translation(5, 5).scaledBy(4, 1), 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.t.xScale(), c.xScale, 1e-12);

    const auto roundTrip = t.concatenating(t.inverted());
    for (double v : {roundTrip.m11 - 1, roundTrip.m12, roundTrip.m41, roundTrip.m42, roundTrip.m22 - 1, roundTrip.m44 - 1})
        EXPECT_NEAR(v, 0, 1e-12);
    const auto flat = Transform3D::scale(1, 0);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat);
}
