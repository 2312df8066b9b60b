// Large path fills and outlines are made in runs of rows, gradients in bands (see Painter.cpp);
// these hold them against Qt drawing each whole at once, pixel for pixel, seams included.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/PaintingThreads.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/PathPrivate.h"
#include "platform/graphics/QtConversionsPrivate.h"

using namespace vintrel::graphics;

namespace {

// Opaque pixels that differ from their neighbours, so that every blend shows.
Image noise(int w, int h) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    std::uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = std::uint8_t(state >> 16);
    }
    for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    return Image::fromRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

struct Fill {
    const char* what;
    Path path;
    Color color;
    double alpha = 1;
    std::optional<Rect> clip = std::nullopt;  // whole points, so whole pixels at either scale
    FillRule rule = FillRule::winding;
    BlendMode blend = BlendMode::normal;
    double stroke = 0;  // when above 0, the path's outline this wide (mitred) instead of a fill
};

QPainter::CompositionMode qtMode(BlendMode mode) {
    switch (mode) {
    case BlendMode::normal: break;
    case BlendMode::copy: return QPainter::CompositionMode_Source;
    case BlendMode::plusLighter: return QPainter::CompositionMode_Plus;
    case BlendMode::destinationIn: return QPainter::CompositionMode_DestinationIn;
    }
    return QPainter::CompositionMode_SourceOver;
}

// The pixels a fill gives through the painter, over `background`.
QImage throughPainter(const Fill& fill, const Image& background, double scale, const Size& points) {
    BitmapContext c(background.pixelWidth(), background.pixelHeight(), scale);
    Painter& p = c.painter();
    p.drawImage(background, Rect({0, 0}, points));
    if (fill.clip) p.clip(*fill.clip);
    p.setAlpha(fill.alpha);
    p.fill(fill.path, fill.color);
    return qImageOf(c.takeImage()).copy();
}

// The pixels Qt gives filling the whole path at once, over `background`.
QImage wholeByQt(const Fill& fill, const Image& background, double scale) {
    QImage image = qImageOf(background).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter q(&image);
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setOpacity(fill.alpha);
    if (fill.clip) {
        const Rect& r = *fill.clip;
        q.setClipRect(QRect(int(r.minX() * scale), int(image.height() - r.maxY() * scale), int(r.width() * scale),
                            int(r.height() * scale)));
    }
    // Bottom-up points, as the painter's base space.
    q.setTransform(QTransform(scale, 0, 0, -scale, 0, image.height()));
    q.fillPath(toQPainterPath(fill.path), toQColor(fill.color));
    q.end();
    return image;
}

int differingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

class PathFillTest : public testing::Test {
protected:
    void TearDown() override { setPaintingThreads(defaultPaintingThreads()); }
};

TEST_F(PathFillTest, LargeFillsHaveThePixelsOfOneFillByQtAtBothScalesAndAnyThreads) {
    const Size points{640, 540};
    Path triangle;
    triangle.moveTo({20.3, 30.7});
    triangle.lineTo({610.2, 90.1});
    triangle.lineTo({300.6, 520.4});
    triangle.closeSubpath();
    Path ring = Path::ellipse({40.25, 35.5, 560.3, 470.6});
    ring.addEllipse({140.5, 120.75, 300, 250});
    const std::vector<Fill> fills{
        {"continuous corners at a fractional frame", Path::roundedRect({10.3, 7.6, 600.4, 510.7}, 24, CornerStyle::continuous),
         Color::sRGB(1, 1, 1, 0.22), 1, std::nullopt},
        {"circular corners, large radius, faded", Path::roundedRect({0.5, 0.25, 639.3, 539.1}, 60.5),
         Color::sRGB(0.1, 0.3, 0.8, 0.6), 0.45, std::nullopt},
        {"opaque, clipped to whole points", Path::roundedRect({5.7, 3.1, 620.2, 530.3}, 18, CornerStyle::continuous),
         Color::sRGB(0.9, 0.2, 0.1, 1), 1, Rect(33, 41, 500, 377)},
        {"slanted edges", triangle, Color::sRGB(0, 0.6, 0.2, 0.8), 1, std::nullopt},
        {"a ring, nested ellipses", ring, Color::sRGB(0.5, 0, 0.5, 0.5), 1, std::nullopt},
        {"short: one run", Path::roundedRect({12.2, 200.4, 500, 21.3}, 8), Color::sRGB(0.2, 0.2, 0.2, 0.7), 1, std::nullopt},
    };
    for (double scale : {1.0, 2.0}) {
        const Image background = noise(int(points.width * scale), int(points.height * scale));
        for (const Fill& fill : fills) {
            const QImage expected = wholeByQt(fill, background, scale);
            for (int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message() << fill.what << ", scale " << scale << ", " << threads << " threads");
                setPaintingThreads(threads);
                const QImage drawn = throughPainter(fill, background, scale, points);
                ASSERT_EQ(drawn.size(), expected.size());
                EXPECT_EQ(differingPixels(drawn, expected), 0);
            }
        }
    }
}

// A clip the painter was given, in order: whole points (so whole pixels) or a path.
struct ClipStep {
    std::optional<Rect> rect;
    Path path;
};

// The pixels a fill gives through the painter under `clips`, over `background`.
QImage clippedThroughPainter(const std::vector<ClipStep>& clips, const Fill& fill, const Image& background, double scale,
                             const Size& points) {
    BitmapContext c(background.pixelWidth(), background.pixelHeight(), scale);
    Painter& p = c.painter();
    p.drawImage(background, Rect({0, 0}, points));
    for (const ClipStep& clip : clips) {
        if (clip.rect) p.clip(*clip.rect);
        else p.clip(clip.path);
    }
    p.setAlpha(fill.alpha);
    p.setBlendMode(fill.blend);
    if (fill.stroke > 0) {
        StrokeStyle style;
        style.width = fill.stroke;
        p.stroke(fill.path, fill.color, style);
    } else {
        p.fill(fill.path, fill.color, fill.rule);
    }
    return qImageOf(c.takeImage()).copy();
}

// The pixels Qt gives setting the same clips on one painter and filling the whole path at once.
QImage clippedWholeByQt(const std::vector<ClipStep>& clips, const Fill& fill, const Image& background, double scale) {
    QImage image = qImageOf(background).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter q(&image);
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setOpacity(fill.alpha);
    const QTransform base(scale, 0, 0, -scale, 0, image.height());
    for (const ClipStep& clip : clips) {
        if (clip.rect) {
            const Rect& r = *clip.rect;
            q.resetTransform();
            q.setClipRect(QRect(int(r.minX() * scale), int(image.height() - r.maxY() * scale), int(r.width() * scale),
                                int(r.height() * scale)),
                          Qt::IntersectClip);
        } else {
            q.setTransform(base);
            q.setClipPath(toQPainterPath(clip.path), Qt::IntersectClip);
        }
    }
    q.setTransform(base);
    q.setCompositionMode(qtMode(fill.blend));
    if (fill.stroke > 0) {
        QPen pen(toQColor(fill.color), fill.stroke);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        q.setBrush(Qt::NoBrush);
        q.setPen(pen);
        q.drawPath(toQPainterPath(fill.path));
    } else {
        q.fillPath(toQPainterPath(fill.path, fill.rule), toQColor(fill.color));
    }
    q.end();
    return image;
}

// One case of clips set on the painter before a fill.
struct ClipCase {
    const char* what;
    std::vector<ClipStep> clips;
};

// Each fill under each case of clips, at scale 1 and 2, on one thread and on four, has the
// pixels Qt gives filling it whole on one painter with the same clips.
void expectEachFillAsQtClipsAndFillsIt(const Size& points, const std::vector<ClipCase>& clipCases,
                                       const std::vector<Fill>& fills) {
    for (double scale : {1.0, 2.0}) {
        const Image background = noise(int(points.width * scale), int(points.height * scale));
        for (const auto& clipCase : clipCases)
            for (const Fill& fill : fills) {
                const QImage expected = clippedWholeByQt(clipCase.clips, fill, background, scale);
                for (int threads : {1, 4}) {
                    SCOPED_TRACE(testing::Message() << fill.what << " under " << clipCase.what << ", scale " << scale
                                                    << ", " << threads << " threads");
                    setPaintingThreads(threads);
                    const QImage drawn = clippedThroughPainter(clipCase.clips, fill, background, scale, points);
                    ASSERT_EQ(drawn.size(), expected.size());
                    EXPECT_EQ(differingPixels(drawn, expected), 0);
                }
            }
    }
}

TEST_F(PathFillTest, FillsUnderAPathClipHaveThePixelsOfOneClippedFillByQt) {
    const Size points{640, 540};
    const Path rounded = Path::roundedRect({30.4, 20.6, 560.2, 480.3}, 26, CornerStyle::continuous);
    const Path lozenge = Path::roundedRect({100.25, 60.5, 300.5, 200.25}, 100.1);
    const std::vector<ClipCase> clipCases{
        {"a rounded clip", {{std::nullopt, rounded}}},
        {"whole points, then a rounded clip", {{Rect(40, 50, 500, 400), {}}, {std::nullopt, rounded}}},
        {"a rounded clip, then whole points", {{std::nullopt, rounded}, {Rect(40, 50, 500, 400), {}}}},
        {"two rounded clips", {{std::nullopt, rounded}, {std::nullopt, lozenge}}},
    };
    const std::vector<Fill> fills{
        {"a screen-sized rectangle at fractional points", Path::rect({2.3, 1.7, 630.6, 530.5}), Color::sRGB(0, 0, 0, 0.4), 1, std::nullopt},
        {"a panel's rectangle at fractional points", Path::rect({120.5, 90.25, 378, 245.5}), Color::sRGB(1, 1, 1, 0.3), 1, std::nullopt},
        {"a tile's shape", Path::roundedRect({200.3, 150.6, 74, 74}, 16, CornerStyle::continuous),
         Color::sRGB(0.2, 0.5, 0.9, 0.8), 0.7, std::nullopt},
        {"a large rounded glass tint", Path::roundedRect({10.3, 7.6, 600.4, 510.7}, 24, CornerStyle::continuous),
         Color::sRGB(1, 1, 1, 0.22), 1, std::nullopt},
        {"an ellipse", Path::ellipse({50.5, 40.25, 500.3, 450.6}), Color::sRGB(0.6, 0.1, 0.3, 0.9), 1, std::nullopt},
    };
    expectEachFillAsQtClipsAndFillsIt(points, clipCases, fills);
}

// A block's flight fills a panel's tint and a dimmer with the panel as a hole in it. Edges at
// fractions of a pixel, on whole pixels and a hair either side of them show a run's pixels
// reaching one column too far or a column left out; a hole, each fill rule and a reversed hole
// show the inside counted wrongly; each case unclipped, clipped to whole points and to a
// rounded path.
TEST_F(PathFillTest, PanelTintsAndDimmersWithHolesHaveThePixelsOfOneFillByQt) {
    const Size points{700, 460};
    const Rect panel{150.3, 60.6, 420.2, 330.7};
    // The same outline run the other way round: its winding counts against the canvas's.
    const auto reversed = [](const Path& path, const Rect& r) {
        return path.transformed(AffineTransform{-1, 0, 0, 1, r.minX() + r.maxX(), 0});
    };
    const auto withHole = [&](const Rect& outer, const Path& hole) {
        Path path = Path::rect(outer);
        path.addPath(hole);
        return path;
    };
    const Path hole = Path::roundedRect(panel, 30, CornerStyle::continuous);
    const Rect nearWhole{100.002, 40.998, 480.996, 350.004};
    const Rect halves{80.5, 30.5, 500.5, 380.5};
    const std::vector<Fill> fills{
        {"a translucent panel tint", Path::roundedRect(panel, 30, CornerStyle::continuous), Color::white(1, 0.22), 1,
         std::nullopt},
        {"an opaque tint, faded", Path::roundedRect({33.7, 21.1, 611.45, 402.35}, 18), Color::sRGB(0.9, 0.3, 0.1, 1), 0.55,
         std::nullopt},
        {"edges a hair off whole points", Path::roundedRect(nearWhole, 12, CornerStyle::continuous),
         Color::sRGB(0.2, 0.4, 0.9, 0.7), 1, std::nullopt},
        {"edges on half points", Path::roundedRect(halves, 24), Color::sRGB(0.1, 0.8, 0.4, 0.5), 0.8, std::nullopt},
        {"a dimmer's hole, even-odd", withHole(Rect({0, 0}, points), hole), Color::black(), 0.35, std::nullopt,
         FillRule::evenOdd},
        {"a dimmer's hole run the other way, winding", withHole(Rect({0, 0}, points), reversed(hole, panel)), Color::black(),
         0.35, std::nullopt, FillRule::winding},
        {"a dimmer at fractional points with its hole, even-odd, opaque", withHole({3.3, 2.7, 690.4, 450.2}, hole),
         Color::sRGB(0, 0, 0, 1), 1, std::nullopt, FillRule::evenOdd},
        {"a hole run the same way, winding: no hole", withHole(Rect({0, 0}, points), hole), Color::sRGB(0.3, 0, 0.3, 0.6), 1,
         std::nullopt, FillRule::winding},
        {"a rectangle at fractional points, copied", Path::rect({40.4, 30.3, 600.6, 380.2}), Color::sRGB(0.5, 0.5, 0.1, 0.4),
         0.7, std::nullopt, FillRule::winding, BlendMode::copy},
    };
    const std::vector<ClipCase> clipCases{
        {"no clip", {}},
        {"whole points", {{Rect(20, 10, 640, 400), {}}}},
        {"a rounded clip", {{std::nullopt, Path::roundedRect({12.6, 9.4, 660.3, 430.1}, 40, CornerStyle::continuous)}}},
    };
    expectEachFillAsQtClipsAndFillsIt(points, clipCases, fills);
}

// A border as tall as a growing panel is stroked in runs of rows as fills are: each one has the
// pixels Qt gives stroking it whole, hairlines included (widths of a device pixel or less are
// drawn whole), mitred corners and the clips a panel's border is drawn under.
TEST_F(PathFillTest, OutlinesHaveThePixelsOfOneStrokeByQt) {
    const Size points{640, 540};
    Path wedge;
    wedge.moveTo({40.3, 30.7});
    wedge.lineTo({600.2, 60.1});
    wedge.lineTo({90.6, 510.4});
    wedge.closeSubpath();
    const std::vector<Fill> outlines{
        {.what = "a panel's border, a point wide", .path = Path::roundedRect({30.3, 20.6, 560.2, 480.3}, 26, CornerStyle::continuous),
         .color = Color::white(1, 0.3), .stroke = 1},
        {.what = "a hairline at whole points", .path = Path::roundedRect({50, 40, 500, 450}, 30), .color = Color::white(1, 0.5),
         .stroke = 0.5},
        {.what = "a wide border at fractional points, faded", .path = Path::roundedRect({20.7, 10.2, 590.5, 500.1}, 60.5),
         .color = Color::sRGB(0.1, 0.3, 0.8, 0.8), .alpha = 0.6, .stroke = 7.25},
        {.what = "mitred corners of slanted sides", .path = wedge, .color = Color::sRGB(0.9, 0.2, 0.1, 1), .stroke = 4},
        {.what = "an ellipse", .path = Path::ellipse({60.5, 40.25, 480.3, 450.6}), .color = Color::sRGB(0, 0.6, 0.2, 0.7),
         .stroke = 1.5},
    };
    const std::vector<ClipCase> clipCases{
        {"no clip", {}},
        {"whole points", {{Rect(35, 45, 520, 400), {}}}},
        {"a rounded clip", {{std::nullopt, Path::roundedRect({25.6, 15.4, 580.3, 490.1}, 40, CornerStyle::continuous)}}},
    };
    expectEachFillAsQtClipsAndFillsIt(points, clipCases, outlines);
}

TEST_F(PathFillTest, GradientsHaveThePixelsOfOneGradientFillByQt) {
    const Size points{640, 540};
    Gradient gradient;
    gradient.stops = {{0, Color::sRGB(0, 0, 0, 0.6)}, {0.4, Color::sRGB(0.2, 0.3, 0.9, 0.2)}, {1, Color::white(1, 0.5)}};
    const Point start{100.5, 20.25}, end{160.3, 510.7};
    const std::vector<ClipCase> clipCases{
        {"no clip", {}},
        {"a rounded clip", {{std::nullopt, Path::roundedRect({25.6, 15.4, 580.3, 490.1}, 40, CornerStyle::continuous)}}},
    };
    for (double scale : {1.0, 2.0}) {
        const Image background = noise(int(points.width * scale), int(points.height * scale));
        for (const auto& clipCase : clipCases) {
            QImage expected = qImageOf(background).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            {
                QPainter q(&expected);
                q.setRenderHint(QPainter::Antialiasing, true);
                q.setTransform(QTransform(scale, 0, 0, -scale, 0, expected.height()));
                for (const ClipStep& clip : clipCase.clips) q.setClipPath(toQPainterPath(clip.path), Qt::IntersectClip);
                QLinearGradient g(start.x, start.y, end.x, end.y);
                for (const GradientStop& stop : gradient.stops) g.setColorAt(stop.location, toQColor(stop.color));
                q.fillRect(q.hasClipping() ? q.clipBoundingRect() : QRectF(0, 0, points.width, points.height), QBrush(g));
            }
            for (int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message() << clipCase.what << ", scale " << scale << ", " << threads << " threads");
                setPaintingThreads(threads);
                BitmapContext c(background.pixelWidth(), background.pixelHeight(), scale);
                Painter& p = c.painter();
                p.drawImage(background, Rect({0, 0}, points));
                for (const ClipStep& clip : clipCase.clips) p.clip(clip.path);
                p.drawLinearGradient(gradient, start, end);
                EXPECT_EQ(differingPixels(qImageOf(c.takeImage()), expected), 0);
            }
        }
    }
}

// A gradient over a rectangle alone (a caption's soft reveal edge, a fractional frame moving
// every frame) is the gradient under a clip to that rectangle, without the cost of a path clip:
// the same pixels within it, and on the pixels its edges cross, part of the gradient over what
// lies beneath (where the clip took such a pixel whole or left it).
TEST_F(PathFillTest, AGradientOverARectangleIsTheGradientClippedToIt) {
    const Size points{300, 200};
    Gradient gradient;
    gradient.stops = {{0, Color::white()}, {1, Color::clear()}};
    struct Case {
        const char* what;
        Rect area;
        AffineTransform transform;
    };
    const Case cases[] = {
        {"whole points", {40, 30, 120, 100}, {}},
        {"fractional edges", {40.3, 30.6, 14.45, 28.2}, {}},
        {"narrower than a pixel", {80.6, 10.1, 0.3, 60}, {}},
        {"turned", {40.3, 30.6, 90.45, 48.2}, AffineTransform::rotation(0.3)},
    };
    for (double scale : {1.0, 2.0})
        for (int threads : {1, 4})
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << ", scale " << scale << ", " << threads << " threads");
                setPaintingThreads(threads);
                const Image background = noise(int(points.width * scale), int(points.height * scale));
                const QImage beneath = qImageOf(background).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const Point start{c.area.minX(), c.area.midY()}, end{c.area.maxX(), c.area.midY()};
                // The gradient under a clip to `clip`, or over `c.area` alone.
                const auto draw = [&](std::optional<Rect> clip) {
                    BitmapContext context(background.pixelWidth(), background.pixelHeight(), scale);
                    Painter& p = context.painter();
                    p.drawImage(background, Rect({0, 0}, points));
                    p.concatenate(c.transform);
                    if (clip) {
                        p.clip(Path::rect(*clip));
                        p.drawLinearGradient(gradient, start, end);
                    } else {
                        p.drawLinearGradient(gradient, start, end, c.area);
                    }
                    return qImageOf(context.takeImage()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                };
                const double pixel = 1 / scale;
                const QImage over = draw(std::nullopt), clipped = draw(c.area),
                             whole = draw(c.area.insetBy(-2 * pixel, -2 * pixel));
                int outside = 0, beyondWhole = 0, shown = 0;
                for (int y = 0; y < over.height(); ++y)
                    for (int x = 0; x < over.width(); ++x) {
                        const QRgb o = over.pixel(x, y), k = clipped.pixel(x, y), b = beneath.pixel(x, y),
                                   w = whole.pixel(x, y);
                        shown += o != b;
                        const bool edge = k != w && k == b;  // a pixel the clip left out but the area may touch
                        for (int shift : {0, 8, 16}) {
                            const int ov = int((o >> shift) & 0xff), kv = int((k >> shift) & 0xff),
                                      bv = int((b >> shift) & 0xff), wv = int((w >> shift) & 0xff);
                            if (k == w && std::abs(ov - kv) > 1) ++outside;
                            if (k != w && !edge && std::abs(ov - kv) > 1 && (ov < std::min(bv, wv) - 1 || ov > std::max(bv, wv) + 1))
                                ++beyondWhole;
                            if (edge && (ov < std::min(bv, wv) - 1 || ov > std::max(bv, wv) + 1)) ++beyondWhole;
                        }
                    }
                EXPECT_EQ(outside, 0) << "within the rectangle and away from it, the clipped gradient's pixels";
                EXPECT_EQ(beyondWhole, 0) << "on its edges, between what lies beneath and the gradient";
                EXPECT_GT(shown, 0) << "the gradient shows";
            }
}

TEST_F(PathFillTest, AFillAsLargeAsAScreenIsSharedOutAmongThreads) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one hardware thread";
    setPaintingThreads(defaultPaintingThreads());
    BitmapContext c(1512, 982, 1);
    const unsigned long long before = sharedDraws();
    c.painter().fill(Path::roundedRect({20.5, 20.5, 1400, 900}, 30, CornerStyle::continuous), Color::white(1, 0.3));
    EXPECT_GT(sharedDraws(), before);
}

}  // namespace
