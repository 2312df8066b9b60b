// Large path fills are made in runs of rows (see Painter.cpp); these hold them against one
// fill of the whole path by Qt, pixel for pixel, seams between runs included.
#include <gtest/gtest.h>

#include <QImage>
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
    std::optional<Rect> clip;  // whole points, so whole pixels at either scale
};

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
    void TearDown() override { setPaintingThreads(4); }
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
    p.fill(fill.path, fill.color);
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
    q.fillPath(toQPainterPath(fill.path), toQColor(fill.color));
    q.end();
    return image;
}

TEST_F(PathFillTest, FillsUnderAPathClipHaveThePixelsOfOneClippedFillByQt) {
    const Size points{640, 540};
    const Path rounded = Path::roundedRect({30.4, 20.6, 560.2, 480.3}, 26, CornerStyle::continuous);
    const Path lozenge = Path::roundedRect({100.25, 60.5, 300.5, 200.25}, 100.1);
    const struct {
        const char* what;
        std::vector<ClipStep> clips;
    } clipCases[] = {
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

TEST_F(PathFillTest, AFillAsLargeAsAScreenIsSharedOutAmongThreads) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one hardware thread";
    setPaintingThreads(4);
    BitmapContext c(1512, 982, 1);
    const unsigned long long before = sharedDraws();
    c.painter().fill(Path::roundedRect({20.5, 20.5, 1400, 900}, 30, CornerStyle::continuous), Color::white(1, 0.3));
    EXPECT_GT(sharedDraws(), before);
}

}  // namespace
