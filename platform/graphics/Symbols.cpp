/*
 * Draws named vector symbols and hands them out as images or paints them tinted. A registry maps
 * each name to a box in em and a drawing function; it starts with the built-in set, and
 * registering a name adds or replaces an entry. image() looks in a picture cache, else draws the
 * definition in black into a bitmap and keeps the result; draw() picks a size and density, asks
 * image() for the picture and uses it as a template for the tint. The registry's mutex also covers
 * the uses of the cache, and it is not held while a symbol is being drawn.
 */
#include "platform/graphics/Symbols.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <tuple>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/CostCache.h"
#include "platform/graphics/Painter.h"

namespace vintrel::graphics::Symbols {

namespace {
const Color ink = Color::black();

// The width is in em, as the painter is scaled by the point size before a symbol draws. Round caps
// reach half a width past a line's ends, so end points have to stay that far inside the symbol's
// box.
StrokeStyle rounded(double width) {
    StrokeStyle s;
    s.width = width;
    s.cap = LineCap::round;
    s.join = LineJoin::round;
    return s;
}

// The path stays open, so a stroke gets a cap at each end; a closed shape needs its own
// closeSubpath().
Path polyline(std::initializer_list<Point> points) {
    Path p;
    bool first = true;
    for (Point pt : points) {
        if (first) p.moveTo(pt); else p.lineTo(pt);
        first = false;
    }
    return p;
}

// Erases what `draw` covers: the cut-outs of the filled symbols.
void knockOut(Painter& painter, const std::function<void()>& draw) {
    // Copy replaces what is beneath instead of blending with it, so painting with a clear colour
    // leaves transparent holes; blended normally, it would change nothing. The save and restore
    // keep the mode from reaching later strokes.
    painter.save();
    painter.setBlendMode(BlendMode::copy);
    draw();
    painter.restore();
}

Path triangle(double inset) {
    // A triangle with softened corners, pointing up, in a 1.1 × 1 box.
    const double r = 0.08;
    // The inset draws the corners in: at 0 the apex is at y 0.95, at 0.0425 (half the regular
    // stroke) at 0.9075, while the base rises from 0.06 to 0.0855.
    const Point a{0.55, 0.95 - inset}, b{1.04 - inset, 0.06 + inset * 0.6}, c{0.06 + inset, 0.06 + inset * 0.6};
    // The point at distance `d` from `from` on the way to `to`. The two must differ, or the length
    // divided by is zero.
    auto towards = [](Point from, Point to, double d) {
        const double len = std::hypot(to.x - from.x, to.y - from.y);
        return Point{from.x + (to.x - from.x) * d / len, from.y + (to.y - from.y) * d / len};
    };
    Path p;
    // Goes round from just below the apex: each side stops 0.08 short of its corner, and a
    // quadratic curve with the true corner as control point bends into the next side.
    p.moveTo(towards(a, b, r));
    p.lineTo(towards(b, a, r));
    p.quadCurveTo(b, towards(b, c, r));
    p.lineTo(towards(c, b, r));
    p.quadCurveTo(c, towards(c, a, r));
    p.lineTo(towards(a, c, r));
    p.quadCurveTo(a, towards(a, b, r));
    p.closeSubpath();
    return p;
}

void exclamation(Painter& painter, const Color& color, double stroke) {
    painter.stroke(polyline({{0.55, 0.66}, {0.55, 0.38}}), color, rounded(stroke * 1.15));
    // A radius of 0.75 strokes makes the dot 1.5 strokes across, a little wider than the bar's
    // 1.15, at any weight.
    const double dot = stroke * 0.75;
    painter.fill(Path::ellipse({0.55 - dot, 0.2 - dot, 2 * dot, 2 * dot}), color);
}

std::map<std::string, Definition, std::less<>> builtIns() {
    // Each entry pairs the symbol's box in em with a function given the painter and the stroke
    // width in em. Coordinates run upward from the bottom-left corner, so a larger y is higher.
    // The functions draw in ink, and in clear only inside knockOut().
    std::map<std::string, Definition, std::less<>> m;
    m["magnifyingglass"] = {{1, 1}, [](Painter& p, double s) {
        p.stroke(Path::ellipse({0.08, 0.3, 0.62, 0.62}), ink, rounded(s));
        // The ring has its centre at (0.39, 0.61) and radius 0.31. Stepping 0.31 × cos 45° right
        // and down starts the handle on the ring, near (0.61, 0.39).
        const double k = std::cos(std::numbers::pi / 4);
        p.stroke(polyline({{0.39 + 0.31 * k, 0.61 - 0.31 * k}, {0.92, 0.08}}), ink, rounded(s * 1.35));
    }};
    m["xmark"] = {{0.8, 0.8}, [](Painter& p, double s) {
        // The ends sit 0.1 from the box's edge to leave room for the caps: at the boldest stroke,
        // 0.16, half the width is 0.16 × 1.15 / 2 = 0.092.
        p.stroke(polyline({{0.1, 0.1}, {0.7, 0.7}}), ink, rounded(s * 1.15));
        p.stroke(polyline({{0.1, 0.7}, {0.7, 0.1}}), ink, rounded(s * 1.15));
    }};
    m["xmark.circle.fill"] = {{1, 1}, [](Painter& p, double s) {
        p.fill(Path::ellipse({0, 0, 1, 1}), ink);
        // The cross is a hole, not a second colour, so after tinting whatever lies behind the
        // symbol shows through it.
        knockOut(p, [&] {
            p.stroke(polyline({{0.33, 0.33}, {0.67, 0.67}}), Color::clear(), rounded(s));
            p.stroke(polyline({{0.33, 0.67}, {0.67, 0.33}}), Color::clear(), rounded(s));
        });
    }};
    m["arrow.up.right.square"] = {{1, 1}, [](Painter& p, double s) {
        p.stroke(Path::roundedRect({0.08, 0.08, 0.84, 0.84}, 0.2), ink, rounded(s));
        p.stroke(polyline({{0.34, 0.34}, {0.66, 0.66}}), ink, rounded(s * 1.1));
        p.stroke(polyline({{0.4, 0.66}, {0.66, 0.66}, {0.66, 0.4}}), ink, rounded(s * 1.1));
    }};
    m["checkmark"] = {{1, 0.85}, [](Painter& p, double s) {
        p.stroke(polyline({{0.1, 0.42}, {0.38, 0.12}, {0.9, 0.76}}), ink, rounded(s * 1.15));
    }};
    m["lock.shield"] = {{0.9, 1}, [](Painter& p, double s) {
        Path shield;
        // The halves mirror each other about x 0.45: matching x values add up to 0.9, as 0.84 and
        // 0.06 do. Move such points in pairs to keep the shield even.
        shield.moveTo({0.45, 0.96});
        shield.curveTo({0.6, 0.88}, {0.72, 0.85}, {0.84, 0.84});
        shield.curveTo({0.86, 0.45}, {0.75, 0.2}, {0.45, 0.04});
        shield.curveTo({0.15, 0.2}, {0.04, 0.45}, {0.06, 0.84});
        shield.curveTo({0.18, 0.85}, {0.3, 0.88}, {0.45, 0.96});
        shield.closeSubpath();
        p.stroke(shield, ink, rounded(s));
        p.fill(Path::roundedRect({0.3, 0.3, 0.3, 0.22}, 0.04), ink);
        Path shackle;
        // Clockwise from π to 0 goes over the top, from (0.36, 0.55) through y 0.64 to (0.54,
        // 0.55); the other direction would hang the loop down into the lock's body.
        shackle.addArc({0.45, 0.55}, 0.09, std::numbers::pi, 0, true);
        p.stroke(shackle, ink, rounded(s * 0.8));
    }};
    m["exclamationmark.triangle"] = {{1.1, 1}, [](Painter& p, double s) {
        // A stroke spreads half its width to either side of the path, so the outline is inset by
        // that half to keep its sides near those of the filled variant.
        p.stroke(triangle(s / 2), ink, rounded(s));
        exclamation(p, ink, s);
    }};
    m["exclamationmark.triangle.fill"] = {{1.1, 1}, [](Painter& p, double s) {
        p.fill(triangle(0), ink);
        knockOut(p, [&] { exclamation(p, Color::clear(), s); });
    }};
    m["chevron.up"] = {{0.9, 0.55}, [](Painter& p, double s) {
        p.stroke(polyline({{0.1, 0.1}, {0.45, 0.45}, {0.8, 0.1}}), ink, rounded(s * 1.15));
    }};
    m["chevron.down"] = {{0.9, 0.55}, [](Painter& p, double s) {
        p.stroke(polyline({{0.1, 0.45}, {0.45, 0.1}, {0.8, 0.45}}), ink, rounded(s * 1.15));
    }};
    m["arrow.down"] = {{0.8, 1}, [](Painter& p, double s) {
        p.stroke(polyline({{0.4, 0.92}, {0.4, 0.1}}), ink, rounded(s));
        p.stroke(polyline({{0.1, 0.4}, {0.4, 0.1}, {0.7, 0.4}}), ink, rounded(s));
    }};
    m["plus"] = {{0.8, 0.8}, [](Painter& p, double s) {
        p.stroke(polyline({{0.4, 0.06}, {0.4, 0.74}}), ink, rounded(s * 1.15));
        p.stroke(polyline({{0.06, 0.4}, {0.74, 0.4}}), ink, rounded(s * 1.15));
    }};
    // A sheet with a pencil across its upper-right corner.
    m["square.and.pencil"] = {{1.05, 1}, [](Painter& p, double s) {
        p.stroke(Path::roundedRect({0.08, 0.06, 0.78, 0.78}, 0.14), ink, rounded(s));
        // Removes the sheet's upper-right part, from x 0.46 and y 0.4 on. This has to follow the
        // outline and precede the pencil, which crosses the same area. The next two strokes lay
        // the cut edges again with round ends.
        knockOut(p, [&] { p.fill(Path::rect({0.46, 0.4, 0.6, 0.6}), Color::clear()); });
        p.stroke(polyline({{0.46, 0.84}, {0.2, 0.84}}), ink, rounded(s));
        p.stroke(polyline({{0.86, 0.5}, {0.86, 0.2}}), ink, rounded(s));
        p.stroke(polyline({{0.38, 0.36}, {0.92, 0.9}}), ink, rounded(s * 1.6));
        p.stroke(polyline({{0.36, 0.34}, {0.33, 0.25}, {0.42, 0.28}}), ink, rounded(s * 0.9));
    }};
    // An open eye struck through.
    m["eye.slash"] = {{1.15, 0.85}, [](Painter& p, double s) {
        Path eye;
        eye.moveTo({0.06, 0.42});
        // The control points lie outside the box but the lids do not: a quadratic curve gets
        // halfway to its control point, so the upper lid peaks at (0.42 + 1.02) / 2 = 0.72 and the
        // lower one dips to 0.12.
        eye.quadCurveTo({0.575, 1.02}, {1.09, 0.42});
        eye.quadCurveTo({0.575, -0.18}, {0.06, 0.42});
        eye.closeSubpath();
        p.stroke(eye, ink, rounded(s));
        p.fill(Path::ellipse({0.455, 0.3, 0.24, 0.24}), ink);
        // Clears a band 2.6 strokes wide through the lids and pupil to make room for the bar. It
        // has to come before the bar, since the two cross at the eye's centre and the band would
        // erase part of it.
        knockOut(p, [&] { p.stroke(polyline({{0.16, 0.9}, {0.99, -0.06}}), Color::clear(), rounded(s * 2.6)); });
        p.stroke(polyline({{0.18, 0.8}, {0.97, 0.04}}), ink, rounded(s));
    }};
    // A bin with a lid and three ribs.
    m["trash"] = {{0.9, 1}, [](Painter& p, double s) {
        p.stroke(polyline({{0.06, 0.8}, {0.84, 0.8}}), ink, rounded(s));
        p.stroke(polyline({{0.32, 0.8}, {0.34, 0.94}, {0.56, 0.94}, {0.58, 0.8}}), ink, rounded(s));
        Path bin;
        bin.moveTo({0.14, 0.8});
        bin.lineTo({0.2, 0.1});
        bin.quadCurveTo({0.21, 0.04}, {0.27, 0.04});
        bin.lineTo({0.63, 0.04});
        bin.quadCurveTo({0.69, 0.04}, {0.7, 0.1});
        bin.lineTo({0.76, 0.8});
        p.stroke(bin, ink, rounded(s));
        for (double x : {0.33, 0.45, 0.57}) {
            // Tilts the outer ribs along with the bin's sloping sides: the rib at 0.33 has its top
            // at 0.312, the one at 0.57 at 0.588, and the middle one stands upright.
            const double lean = (x - 0.45) * 0.15;
            p.stroke(polyline({{x + lean, 0.66}, {x, 0.18}}), ink, rounded(s * 0.8));
        }
    }};
    // A cog of eight teeth around a hole.
    m["gearshape"] = {{1, 1}, [](Painter& p, double s) {
        constexpr int teeth = 8;
        const Point c{0.5, 0.5};
        Path gear;
        for (int i = 0; i < teeth * 4; ++i) {
            // Four points per tooth, 11.25° apart. The half step back centres the first tooth on
            // angle 0: its two outer points are at -5.625° and 5.625°, the next two on the inner
            // radius at 16.875° and 28.125°.
            const double angle = 2 * std::numbers::pi * (i - 0.5) / (teeth * 4);
            const double r = (i % 4 == 0 || i % 4 == 1) ? 0.46 : 0.36;
            const Point pt{c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
            if (i == 0) gear.moveTo(pt); else gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.stroke(gear, ink, rounded(s));
        p.stroke(Path::ellipse({0.36, 0.36, 0.28, 0.28}), ink, rounded(s));
    }};
    // Two arrows pointing away from each other along the rising diagonal.
    m["arrow.up.left.and.arrow.down.right"] = {{1, 1}, [](Painter& p, double s) {
        p.stroke(polyline({{0.1, 0.9}, {0.42, 0.58}}), ink, rounded(s));
        p.stroke(polyline({{0.1, 0.56}, {0.1, 0.9}, {0.44, 0.9}}), ink, rounded(s));
        p.stroke(polyline({{0.9, 0.1}, {0.58, 0.42}}), ink, rounded(s));
        p.stroke(polyline({{0.9, 0.44}, {0.9, 0.1}, {0.56, 0.1}}), ink, rounded(s));
    }};
    // Three sliders, each a line with a knob, the knobs staggered.
    m["slider.horizontal.3"] = {{1, 1}, [](Painter& p, double s) {
        const double rows[] = {0.8, 0.5, 0.2};
        const double knobs[] = {0.68, 0.32, 0.56};
        // Both tables are read by the same index, so the top slider, at y 0.8, has its knob at x
        // 0.68.
        for (int i = 0; i < 3; ++i) {
            p.stroke(polyline({{0.08, rows[i]}, {0.92, rows[i]}}), ink, rounded(s));
            const double r = 0.1;
            p.fill(Path::ellipse({knobs[i] - r, rows[i] - r, 2 * r, 2 * r}), ink);
        }
    }};
    // A capital A beside a small one.
    m["textformat"] = {{1.25, 0.85}, [](Painter& p, double s) {
        p.stroke(polyline({{0.06, 0.06}, {0.36, 0.8}, {0.66, 0.06}}), ink, rounded(s * 1.1));
        // At y 0.34 the left leg is at x 0.06 + 0.3 × 0.28 / 0.74, about 0.17, so a bar from 0.18
        // to 0.54 just meets both legs. Moving it up or down means working out its ends again.
        p.stroke(polyline({{0.18, 0.34}, {0.54, 0.34}}), ink, rounded(s));
        p.stroke(polyline({{0.7, 0.06}, {0.92, 0.5}, {1.14, 0.06}}), ink, rounded(s));
        p.stroke(polyline({{0.78, 0.22}, {1.06, 0.22}}), ink, rounded(s * 0.9));
    }};
    // An "i" in a ring.
    m["info.circle"] = {{1, 1}, [](Painter& p, double s) {
        p.stroke(Path::ellipse({0.04, 0.04, 0.92, 0.92}), ink, rounded(s));
        p.stroke(polyline({{0.5, 0.22}, {0.5, 0.5}}), ink, rounded(s * 1.15));
        const double dot = s * 0.75;
        p.fill(Path::ellipse({0.5 - dot, 0.7 - dot, 2 * dot, 2 * dot}), ink);
    }};
    // An open box with an arrow leaving it upward.
    m["square.and.arrow.up"] = {{0.85, 1}, [](Painter& p, double s) {
        // The top edge is left open between x 0.28 and 0.57, and the arrow's shaft passes through
        // the middle of that gap at 0.425.
        p.stroke(polyline({{0.28, 0.58}, {0.08, 0.58}, {0.08, 0.04}, {0.77, 0.04}, {0.77, 0.58}, {0.57, 0.58}}), ink, rounded(s));
        p.stroke(polyline({{0.425, 0.3}, {0.425, 0.94}}), ink, rounded(s));
        p.stroke(polyline({{0.24, 0.76}, {0.425, 0.94}, {0.61, 0.76}}), ink, rounded(s));
    }};
    // An open box with an arrow coming down into it.
    m["square.and.arrow.down"] = {{0.85, 1}, [](Painter& p, double s) {
        p.stroke(polyline({{0.28, 0.58}, {0.08, 0.58}, {0.08, 0.04}, {0.77, 0.04}, {0.77, 0.58}, {0.57, 0.58}}), ink, rounded(s));
        p.stroke(polyline({{0.425, 0.96}, {0.425, 0.3}}), ink, rounded(s));
        p.stroke(polyline({{0.24, 0.48}, {0.425, 0.3}, {0.61, 0.48}}), ink, rounded(s));
    }};
    // A tick in a ring.
    m["checkmark.circle"] = {{1, 1}, [](Painter& p, double s) {
        p.stroke(Path::ellipse({0.04, 0.04, 0.92, 0.92}), ink, rounded(s));
        p.stroke(polyline({{0.28, 0.5}, {0.44, 0.33}, {0.72, 0.66}}), ink, rounded(s));
    }};
    // A closed envelope: its outline and the flap's fold.
    m["envelope"] = {{1.2, 0.9}, [](Painter& p, double s) {
        p.stroke(Path::roundedRect({0.06, 0.08, 1.08, 0.74}, 0.08), ink, rounded(s));
        p.stroke(polyline({{0.1, 0.78}, {0.6, 0.36}, {1.1, 0.78}}), ink, rounded(s));
    }};
    // Nine rounded squares in three rows.
    m["square.grid.3x3"] = {{1, 1}, [](Painter& p, double s) {
        // Cells start 0.34 apart, at 0.04, 0.38 and 0.72; the last ends at 0.96, which leaves the
        // same margin on both sides.
        constexpr double cell = 0.24, gap = 0.1, start = 0.04;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                p.stroke(Path::roundedRect({start + column * (cell + gap), start + row * (cell + gap), cell, cell}, 0.06),
                         ink, rounded(s * 0.8));
    }};
    // A large four-pointed star with two small ones beside it.
    m["sparkles"] = {{1, 1}, [](Painter& p, double s) {
        auto star = [&](Point c, double r) {
            // Each side bows in towards the centre, leaving four slender points.
            const double bow = r * 0.14;
            Path path;
            path.moveTo({c.x, c.y + r});
            path.quadCurveTo({c.x + bow, c.y + bow}, {c.x + r, c.y});
            path.quadCurveTo({c.x + bow, c.y - bow}, {c.x, c.y - r});
            path.quadCurveTo({c.x - bow, c.y - bow}, {c.x - r, c.y});
            path.quadCurveTo({c.x - bow, c.y + bow}, {c.x, c.y + r});
            path.closeSubpath();
            p.fill(path, ink);
            // The fill alone would look the same at every weight; the added stroke makes the star
            // follow it and rounds the points.
            p.stroke(path, ink, rounded(s * 0.6));
        };
        star({0.4, 0.42}, 0.37);
        star({0.78, 0.78}, 0.16);
        star({0.8, 0.2}, 0.12);
    }};
    // A clock face whose rim is an arrow turning back, counter-clockwise.
    m["clock.arrow.circlepath"] = {{1.05, 1}, [](Painter& p, double s) {
        const Point c{0.55, 0.5};
        constexpr double r = 0.4;
        const double degree = std::numbers::pi / 180;
        Path rim;
        // Sweeps 300° counter-clockwise. 520° is the same direction as 160°, which leaves a gap of
        // 60° on the left, up to 220°. An end angle written as 160° would hide that the arc passes
        // 360°.
        rim.addArc(c, r, 220 * degree, 520 * degree);
        p.stroke(rim, ink, rounded(s));
        // The head at the arc's end, pointing along it into the gap.
        const double end = 160 * degree;
        const Point tip{c.x + r * std::cos(end), c.y + r * std::sin(end)};
        // A quarter turn past the radius is the direction of travel at the arc's end. The wings
        // point back from it, 0.8 radians (about 46°) to either side.
        const double heading = end + std::numbers::pi / 2;
        auto wing = [&](double turn) {
            const double a = heading + std::numbers::pi + turn;
            return Point{tip.x + 0.17 * std::cos(a), tip.y + 0.17 * std::sin(a)};
        };
        p.stroke(polyline({wing(0.8), tip, wing(-0.8)}), ink, rounded(s));
        p.stroke(polyline({{c.x, c.y + 0.23}, c, {c.x + 0.15, c.y - 0.08}}), ink, rounded(s));
    }};
    return m;
}

// The mutex guards the other fields, and is also held around each use of pictures(), so that a
// replaced definition and the emptied cache are seen together.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Definition, std::less<>> symbols = builtIns();
    std::uint64_t drawn = 0;
    std::uint64_t registrations = 0;  // a picture drawn across a registration is not kept
};

Registry& registry() {
    // Built on first use, so a symbol can be registered from another file's static initialiser
    // without depending on the order in which files are initialised.
    static Registry r;
    return r;
}

// Pictures already drawn, by name, point size, weight and scale: a list of a thousand rows
// shows one symbol a thousand times. Few symbols at few sizes; the bound only guards against
// sizes that keep changing.
using PictureKey = std::tuple<std::string, double, double, double>;
struct PictureKeyHash {
    std::size_t operator()(const PictureKey& key) const noexcept {
        std::size_t seed = std::hash<std::string>()(std::get<0>(key));
        for (double d : {std::get<1>(key), std::get<2>(key), std::get<3>(key)}) seed = detail::hashCombine(seed, d);
        return seed;
    }
};
CostCache<PictureKey, Image, PictureKeyHash>& pictures() {
    // Allocated and never deleted, so the pictures are not destroyed along with other static
    // objects at exit.
    static auto* cache = new CostCache<PictureKey, Image, PictureKeyHash>(0, 256);
    return *cache;
}

std::optional<Definition> lookup(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.symbols.find(name);
    if (it == r.symbols.end()) return std::nullopt;
    // Returns a copy, so the caller can use the definition after the lock is released even if the
    // name is registered again meanwhile.
    return it->second;
}

// Line width in em: thin strokes for light weights, heavier ones for bold.
double strokeWidth(FontWeight weight) {
    // A weight that is not finite counts as regular, 0.
    const double v = std::isfinite(weight.value) ? std::clamp(weight.value, -1.0, 1.0) : 0.0;
    // Weight 0 gives 0.085 and weight 1 gives 0.16. Weight -1 would give 0.01, too thin to hold up
    // at small sizes, so it is raised to 0.02.
    return std::max(0.02, 0.085 + 0.075 * v);
}
}  // namespace

void registerSymbol(const std::string& name, Definition definition) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.symbols[name] = std::move(definition);
    // Raised under the same lock that replaces the definition: an image() call drawing at this
    // moment compares the count afterwards and does not put its picture into the emptied cache.
    ++r.registrations;
    // Registrations are rare (at start): every picture is drawn again rather than sought out.
    pictures().removeAllObjects();
}

bool exists(std::string_view name) { return lookup(name).has_value(); }

// The box image() draws into, found without drawing: "trash", 0.9 × 1 em, is 18 × 20 at 20 points.
// An unknown name or a size that is not finite and positive gives an empty size.
Size size(std::string_view name, double pointSize) {
    auto d = lookup(name);
    if (!d || !std::isfinite(pointSize) || pointSize <= 0) return {};
    return {d->emSize.width * pointSize, d->emSize.height * pointSize};
}

// Two threads that miss the same key at once may both draw it; this costs time but does no harm,
// as both get a picture of the definition they read. The colour is not part of the key, because
// tinting happens later in draw().
Image image(std::string_view name, double pointSize, FontWeight weight, double scale) {
    Registry& r = registry();
    // A number that is not finite never equals itself; such a picture is not kept.
    const bool keepable = std::isfinite(pointSize) && std::isfinite(weight.value) && std::isfinite(scale);
    const PictureKey key{std::string(name), pointSize, weight.value, scale};
    std::optional<Definition> d;
    std::uint64_t registrations = 0;
    {
        // The definition and the registration count are read under one lock, so the count belongs
        // to that very definition. The lock ends before drawing: the mutex is not recursive, and a
        // drawing function that asked for another symbol would otherwise block on it.
        std::lock_guard lock(r.mutex);
        if (keepable)
            if (auto picture = pictures().object(key)) return *picture;
        if (auto it = r.symbols.find(name); it != r.symbols.end()) d = it->second;
        registrations = r.registrations;
    }
    // A weight that is not finite is let through, as strokeWidth() has a fallback for it; the
    // point size has none.
    if (!d || !d->draw || !std::isfinite(pointSize) || pointSize <= 0) return {};
    auto context = BitmapContext::forSize({d->emSize.width * pointSize, d->emSize.height * pointSize}, scale);
    if (!context->isValid()) return {};
    Painter& painter = context->painter();
    // From here on one unit is one em, which is why the drawing functions and strokeWidth() know
    // nothing of point sizes.
    painter.scale(pointSize, pointSize);
    d->draw(painter, strokeWidth(weight));
    Image picture = context->takeImage();
    std::lock_guard lock(r.mutex);
    // Counts finished drawings, including those not kept; a picture found in the cache returns
    // earlier and adds nothing.
    ++r.drawn;
    // A symbol replaced while this was drawn: the picture may be of the old definition.
    if (!keepable || r.registrations != registrations) return picture;
    pictures().setObject(key, picture);
    return picture;
}

std::uint64_t imagesDrawn() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.drawn;
}

// False means only that the name is unknown. A known symbol gives true even when the rectangle is
// empty and nothing is painted, so a caller can use the result to choose a fallback.
bool draw(Painter& painter, std::string_view name, const Rect& rect, const Color& tint, FontWeight weight) {
    auto d = lookup(name);
    if (!d) return false;
    // Also keeps the division below from meeting a zero width, which a registered definition may
    // have.
    if (rect.isEmpty() || d->emSize.width <= 0) return true;
    // Rendered at the target's pixel density, then tinted as a template.
    const double pointSize = rect.width() / d->emSize.width;
    // The length of (a, b) is the transform's scale along x and is unaffected by rotation. A pixel
    // scale of 2 under a 1.5 times enlargement gives a density of 3; under a reduction the factor
    // stays at 1, so shrinking views do not each add pictures to the cache.
    const Image picture = image(name, pointSize, weight, painter.pixelScale() * std::max(1.0, std::hypot(painter.transform().a, painter.transform().b)));
    painter.drawTemplateImage(picture, rect, tint);
    return true;
}

}  // namespace vintrel::graphics::Symbols
