#pragma once
// Backend side of Painter: for platform/**/*.cpp only (it brings in Qt). The windowing layer
// uses makePainter() to draw into a window's backing store.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Painter.h"

namespace vintrel::graphics {

// Draws through `target`, which must stay active for the painter's lifetime. `devicePixels`
// is the target's size in pixels and `scale` its pixels per point; a flipped painter puts its
// origin at the top-left.
std::unique_ptr<Painter> makePainter(QPainter& target, QSize devicePixels, double scale, bool flipped);

struct Painter::Impl {
    // One clip set on the current QPainter, in the order set, the latest first: what a painter
    // over some rows of the same pixels sets again to clip as this one does.
    struct ClipStep {
        std::shared_ptr<const ClipStep> earlier;
        std::optional<QRect> rect;  // in pixels; else `path` under `transform`
        QPainterPath path;
        QTransform transform;
    };
    struct State {
        QTransform user;  // user space → base space (points, bottom-up)
        double alpha = 1;
        BlendMode blendMode = BlendMode::normal;
        InterpolationQuality interpolation = InterpolationQuality::high;
        std::optional<Shadow> shadow;
        bool clippedToPath = false;  // a clip other than whole-pixel rectangles is in force
        // The whole-pixel rectangles clipped to so far, as one, in the current QPainter's pixels;
        // none while nothing clips.
        std::optional<QRect> deviceClip;
        // Every clip set since the current QPainter began, while none came from elsewhere.
        std::shared_ptr<const ClipStep> clips;
    };
    struct Group {
        std::unique_ptr<QImage> image;  // stays put while its painter is active
        std::unique_ptr<QPainter> painter;
        QPoint origin;  // where the image's top-left pixel lies on the target, in device pixels
        State outerState;
        std::size_t savesAtBegin = 0;
    };

    Impl(QPainter& target, QSize devicePixels, double scale, bool flipped);

    QPainter& current() { return groups.empty() ? *target : *groups.back().painter; }
    // User space → pixels of the current QPainter (the target's, or the innermost group's).
    QTransform deviceTransform() const {
        if (groups.empty()) return state.user * base;
        const QPoint o = groups.back().origin;
        return state.user * base * QTransform::fromTranslate(-o.x(), -o.y());
    }
    // The current QPainter's pixels, in its own coordinates.
    QRect currentPixels() const {
        return groups.empty() ? QRect(QPoint(0, 0), devicePixels) : groups.back().image->rect();
    }
    bool hasVisibleShadow() const { return state.shadow && state.shadow->color.alpha > 0; }
    // Makes the current QPainter reflect the graphics state.
    void applyState();
    // Runs `draw` (with the device transform already set) under the current shadow, if any.
    // `userBounds`, when known, limits the offscreen work.
    // Whether a draw is split into row bands (see drawInBands in Painter.cpp).
    enum class Banding { none, rows };
    void paint(std::optional<QRectF> userBounds, const std::function<void(QPainter&)>& draw,
               Banding banding = Banding::none);

    // Adds a clip just set on the current QPainter to the state's clips.
    void recordClip(std::optional<QRect> rect, const QPainterPath& path = {}) {
        state.clips = std::make_shared<const ClipStep>(ClipStep{state.clips, rect, path, current().transform()});
    }

    QPainter* target;
    // The target came with a clip of its own, which no other painter can be given.
    bool foreignClip = false;
    QSize devicePixels;
    double scale;
    QTransform base;  // base space → device pixels
    State state;
    std::vector<State> saved;
    std::vector<Group> groups;
};

// Transform that draws an upright, unflipped item (text) with its origin at `userPoint`:
// local units are user units, local y runs down the screen.
QTransform uprightTransform(const QTransform& device, QPointF userPoint);
// Transform under which a QImage drawn into `userRect` comes out upright.
QTransform uprightImageTransform(const QTransform& device, const QRectF& userRect);

}  // namespace vintrel::graphics
