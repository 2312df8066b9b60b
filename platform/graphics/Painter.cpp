#include "platform/graphics/Painter.h"

#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/graphics/BandsPrivate.h"
#include "platform/graphics/GaussianBlurPrivate.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/ImageScalingPrivate.h"
#include "platform/graphics/PainterPrivate.h"
#include "platform/graphics/PathPrivate.h"
#include "platform/graphics/PixelMemoryPrivate.h"
#include "platform/graphics/QtConversionsPrivate.h"

namespace vintrel::graphics {

namespace {
QPainter::CompositionMode compositionMode(BlendMode mode) {
    switch (mode) {
    case BlendMode::normal: return QPainter::CompositionMode_SourceOver;
    case BlendMode::copy: return QPainter::CompositionMode_Source;
    case BlendMode::plusLighter: return QPainter::CompositionMode_Plus;
    case BlendMode::destinationIn: return QPainter::CompositionMode_DestinationIn;
    }
    return QPainter::CompositionMode_SourceOver;
}

QTransform toQTransform(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

bool finiteTransform(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// The image's alpha filled with `tint`.
QImage tinted(const QImage& source, const Color& tint) {
    const QImage native = source.convertToFormat(nativeImageFormat);
    if (native.isNull()) return native;
    QImage result(native.size(), nativeImageFormat);
    if (result.isNull()) return result;
    tintAlpha(native, result, tint);
    return result;
}

// A value that lies on a whole number, within what accumulated transform arithmetic leaves.
std::optional<int> wholeNumber(double v) {
    const double n = std::round(v);
    if (!std::isfinite(v) || std::abs(v - n) > 1e-6 || std::abs(n) > 1e8) return std::nullopt;
    return int(n);
}

// The pixels that `rect` covers exactly under `t`, when `t` neither rotates nor shears and
// every edge lands on a pixel boundary; such a rect is filled, clipped or blitted without
// antialiasing or resampling, which gives the same pixels along Qt's direct paths.
std::optional<QRect> wholePixelRect(const QTransform& t, const QRectF& rect) {
    if (t.type() > QTransform::TxScale) return std::nullopt;
    const QRectF d = t.mapRect(rect);
    const auto left = wholeNumber(d.left()), top = wholeNumber(d.top());
    const auto right = wholeNumber(d.right()), bottom = wholeNumber(d.bottom());
    if (!left || !top || !right || !bottom) return std::nullopt;
    return QRect(QPoint(*left, *top), QPoint(*right - 1, *bottom - 1));
}

// Qt's raster engine hands any blend of more than 96 spans to its GUI thread pool, one task
// per 64 spans, and waits for the last; an antialiased edge makes up to three spans a row. On
// a busy machine the wake-ups and that wait cost more than the pixels (a page-turn frame
// spent most of its time there), so a tall draw is made in bands of 20 rows, each of which
// stays on this thread. Each pixel is computed exactly as before: a band only limits where
// the same draw lands. Only image and gradient draws are banded: Qt scan-converts a path again
// for every band, which made the large rounded fills and shadow shapes of a cold frame cost many
// times over (those go in runs of rows instead, below).
constexpr int bandRows = 20;
constexpr int bendingBandRows = 8;
// A banded draw of at least this many pixels into an image is shared out, band by band, to the
// kept band workers (see BandsPrivate.h), each drawing through a painter of its own over the
// same pixels: every band is computed as it is on this thread, so the pixels are the same.
constexpr std::size_t parallelPixels = std::size_t(1) << 18;

// What another painter over the same pixels (some rows of them, or all) sets to clip as a
// painter does: its whole-pixel rectangles as one; or, where a path clips, every clip it was
// given, the earliest first, set again in that order so that their coverages combine as they
// did.
struct RowClip {
    std::optional<QRect> rect;
    std::vector<const Painter::Impl::ClipStep*> steps;
};

// `t` moved up by `rows` device rows.
QTransform shiftedUp(const QTransform& t, int rows) {
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() - rows);
}

// Sets `clip` on `painter`, which paints the target's rows from `top` on.
void setRowClip(QPainter& painter, const RowClip& clip, int top) {
    if (clip.steps.empty() && clip.rect) painter.setClipRect(clip.rect->translated(0, -top));
    for (const auto* step : clip.steps) {
        if (step->rect) {
            painter.resetTransform();
            painter.setClipRect(step->rect->translated(0, -top), Qt::IntersectClip);
        } else {
            painter.setTransform(shiftedUp(step->transform, top));
            painter.setClipPath(step->path, Qt::IntersectClip);
        }
    }
}

// The clip the painter sets on its target's own QPainter, as steps another painter can set
// again; nothing when the caller's QPainter clips too, in a way not known here.
std::optional<RowClip> ownRowClip(const Painter::Impl& impl) {
    if (!impl.state.clippedToPath) return RowClip{impl.state.deviceClip, {}};
    if (impl.groups.empty() && impl.foreignClip) return std::nullopt;
    RowClip clip;
    for (const auto* step = impl.state.clips.get(); step; step = step->earlier.get()) clip.steps.push_back(step);
    std::reverse(clip.steps.begin(), clip.steps.end());
    return clip;
}

// Whether `p` clips as `clip` says: a clip this painter did not set (the caller's own
// QPainter's) cannot be set again on another painter.
bool clipsAs(const QPainter& p, const RowClip& clip) {
    return clip.steps.empty() ? p.hasClipping() == clip.rect.has_value() : p.hasClipping();
}

// What a painter drawing on another thread takes of the painter it draws as, read on that
// painter's own thread.
struct PainterLook {
    explicit PainterLook(const QPainter& p)
        : hints(p.renderHints()), opacity(p.opacity()), mode(p.compositionMode()), transform(p.transform()) {}
    QPainter::RenderHints hints;
    double opacity;
    QPainter::CompositionMode mode;
    QTransform transform;
};

// The same path in shared data of its own, detached by setting a point to where it is: Qt's
// path keeps what it makes for the engine in its shared data, made on first use and not
// guarded, so each thread draws through a copy of its own.
QPainterPath ownCopy(const QPainterPath& path) {
    QPainterPath own = path;
    if (own.elementCount() > 0) {
        const QPainterPath::Element first = path.elementAt(0);
        own.setElementPositionAt(0, first.x, first.y);
    }
    return own;
}

// `clip` for each of `bands` threads, its paths each band's own (see ownCopy): made on the
// drawing thread, for the bands to set on painters they make.
class BandClips {
public:
    BandClips(const RowClip& clip, int bands) : steps_(std::size_t(std::max(bands, 1))), clips_(steps_.size(), clip) {
        if (bands <= 1) return;
        for (std::size_t band = 0; band < steps_.size(); ++band) {
            for (const auto* step : clip.steps) {
                steps_[band].push_back(*step);
                if (!step->rect) steps_[band].back().path = ownCopy(step->path);
            }
            for (std::size_t i = 0; i < steps_[band].size(); ++i) clips_[band].steps[i] = &steps_[band][i];
        }
    }
    const RowClip& operator[](int band) const { return clips_[std::size_t(band)]; }

private:
    std::vector<std::vector<Painter::Impl::ClipStep>> steps_;
    std::vector<RowClip> clips_;
};

// A painter drawing, on another thread, into the very pixels of `image` as `like` does: its
// transform, its clip `clip`, its opacity, blend and hints. Draws set their own pen and brush.
struct BandPainter {
    BandPainter(QImage& image, const PainterLook& like, const RowClip& clip)
        : view(const_cast<uchar*>(image.constBits()), image.width(), image.height(), image.bytesPerLine(),
               image.format()) {
        painter.begin(&view);
        painter.setRenderHints(like.hints);
        painter.setOpacity(like.opacity);
        painter.setCompositionMode(like.mode);
        setRowClip(painter, clip, 0);
        painter.setTransform(like.transform);
    }
    QImage view;  // the same bytes, not a copy
    QPainter painter;
};

// Rows of a path fill that a curve or a slanted line crosses: there an antialiased edge makes
// a span for nearly every pixel it crosses, where an upright edge makes one a row. In device
// rows, each range [first, last]; and how many upright edges the path has.
struct EdgeRows {
    std::vector<std::pair<double, double>> busy;
    int uprightEdges = 0;
};
EdgeRows edgeRows(const QPainterPath& path, const QTransform& t) {
    EdgeRows found;
    auto& rows = found.busy;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF point = t.map(QPointF(e.x, e.y));
        if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
            const QPointF c2 = t.map(QPointF(path.elementAt(i + 1).x, path.elementAt(i + 1).y));
            const QPointF end = t.map(QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y));
            const auto [low, high] = std::minmax({last.y(), point.y(), c2.y(), end.y()});
            rows.emplace_back(low, high);
            last = end;
            i += 2;
            continue;
        }
        if (e.type == QPainterPath::LineToElement && point.y() != last.y()) {
            if (point.x() != last.x()) rows.emplace_back(std::min(last.y(), point.y()), std::max(last.y(), point.y()));
            else ++found.uprightEdges;
        }
        last = point;
    }
    return found;
}

// `owner`: the painter drawing through `p`, whose clip other painters may set again to share
// the draw out; null when the draw must stay on this thread.
void drawInBands(QPainter& p, std::optional<QRectF> userBounds, const std::function<void(QPainter&)>& draw,
                 const Painter::Impl* owner) {
    const QTransform t = p.transform();
    QRectF reach = userBounds ? t.mapRect(*userBounds) : QRectF(p.viewport());
    if (p.hasClipping()) reach &= t.mapRect(p.clipBoundingRect());
    const QRect area = reach.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.height() <= bandRows || area.width() <= 0) {
        draw(p);
        return;
    }
    // Where a path clip's edge bends (a panel's rounded corners), each row of it makes a span
    // for nearly every pixel it crosses, and 20 such rows were enough for Qt to hand the draw to
    // its pool: there the bands are as short as a fill's runs there.
    std::vector<std::pair<double, double>> bends;
    if (owner && owner->state.clippedToPath)
        for (const auto* step = owner->state.clips.get(); step; step = step->earlier.get())
            if (!step->rect) {
                const auto busy = edgeRows(step->path, step->transform).busy;
                bends.insert(bends.end(), busy.begin(), busy.end());
            }
    std::vector<std::pair<int, int>> bandsOfRows;  // top row, rows
    for (int top = area.top(); top <= area.bottom();) {
        int rows = std::min(bandRows, area.bottom() + 1 - top);
        for (const auto& [low, high] : bends) {
            const int first = int(std::floor(low)), last = int(std::ceil(high));
            if (last < top || first >= top + rows) continue;
            rows = first > top ? std::min(rows, first - top) : std::min(rows, bendingBandRows);
        }
        bandsOfRows.emplace_back(top, rows);
        top += rows;
    }
    const int pieces = int(bandsOfRows.size());
    const auto drawPiece = [&](QPainter& q, int piece) {
        const auto [top, rows] = bandsOfRows[std::size_t(piece)];
        q.save();
        q.resetTransform();
        q.setClipRect(QRect(area.left(), top, area.width(), rows), Qt::IntersectClip);
        q.setTransform(t);
        draw(q);
        q.restore();
    };
    QPaintDevice* device = p.device();
    int bands = owner && device && device->devType() == QInternal::Image
                    ? std::min(detail::bandsFor(std::size_t(area.width()) * std::size_t(area.height()), parallelPixels),
                               paintingThreads())
                    : 1;
    // Asked only of a draw large enough to share: most draws are small.
    std::optional<RowClip> clip;
    if (bands > 1) clip = ownRowClip(*owner);
    if (!clip || !clipsAs(p, *clip)) bands = 1;
    if (bands <= 1) {
        for (int piece = 0; piece < pieces; ++piece) drawPiece(p, piece);
        return;
    }
    // Each helper's painter is made on the helper's own thread, the first time it comes to the
    // draw: setting a path clip scan-converts it over the whole target, and made here for every
    // helper of every draw under the panel's rounded corners, that took a sixth of a flight's
    // frame on this thread.
    auto& image = *static_cast<QImage*>(device);
    const PainterLook look(p);
    const BandClips clips(*clip, bands);
    std::vector<std::unique_ptr<BandPainter>> helpers(std::size_t(bands - 1));
    detail::runInBands(
        pieces, bands,
        [&](int band, int from, int to) {
            QPainter* q = &p;
            if (band > 0) {
                auto& helper = helpers[std::size_t(band - 1)];
                if (!helper) helper = std::make_unique<BandPainter>(image, look, clips[band]);
                q = &helper->painter;
            }
            for (int piece = from; piece < to; ++piece) drawPiece(*q, piece);
        },
        1);
}

// Draws `source` stretched over `rect` under the painter's transform, upright. When that
// puts each image pixel on exactly one device pixel it is a plain blit: Qt's direct path,
// which filtering would otherwise refuse, and the very same pixels.
void drawUpright(QPainter& p, const QRectF& rect, const QImage& source, const Image* image) {
    const QTransform t = uprightImageTransform(p.transform(), rect);
    if (t.m11() > 0 && t.m22() > 0) {
        const auto pixels = wholePixelRect(t, rect);
        if (pixels && pixels->size() == source.size()) {
            p.resetTransform();
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // Over an opaque image nothing beneath shows, so blending it is copying it: told
            // so, Qt copies whole rows instead of blending every pixel.
            if (image && p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() >= 1 &&
                image->isOpaque())
                p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(pixels->topLeft(), source);
            return;
        }
    }
    p.setTransform(t);
    p.drawImage(rect, source);
}
}  // namespace

std::unique_ptr<Painter> makePainter(QPainter& target, QSize devicePixels, double scale, bool flipped) {
    return std::make_unique<Painter>(std::make_unique<Painter::Impl>(target, devicePixels, scale, flipped));
}

QTransform uprightTransform(const QTransform& device, QPointF userPoint) {
    const QPointF origin = device.map(userPoint);
    const double sx = std::hypot(device.m11(), device.m12());
    const double sy = std::hypot(device.m21(), device.m22());
    return QTransform(sx, 0, 0, sy, origin.x(), origin.y());
}

QTransform uprightImageTransform(const QTransform& device, const QRectF& r) {
    // Qt draws an image's top row at the rect's smaller y; when user y runs up the screen
    // that is the bottom, so mirror the rect onto itself first.
    if (device.determinant() >= 0) return device;
    return QTransform(1, 0, 0, -1, 0, r.top() + r.bottom()) * device;
}

Painter::Impl::Impl(QPainter& t, QSize pixels, double s, bool flipped)
    : target(&t), foreignClip(t.hasClipping()), devicePixels(pixels), scale(std::isfinite(s) && s > 0 ? s : 1) {
    // Base space is bottom-up points; device pixels are top-down.
    const double heightPoints = pixels.height() / scale;
    base = QTransform(scale, 0, 0, -scale, 0, pixels.height());
    if (flipped) state.user = QTransform(1, 0, 0, -1, 0, heightPoints);
}

void Painter::Impl::applyState() {
    QPainter& p = current();
    p.setOpacity(state.alpha);
    p.setCompositionMode(compositionMode(state.blendMode));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, state.interpolation != InterpolationQuality::none);
    p.setTransform(deviceTransform());
}

void Painter::Impl::paint(std::optional<QRectF> userBounds, const std::function<void(QPainter&)>& draw,
                          Banding banding) {
    applyState();
    QPainter& p = current();
    // Draw routines may set their own transform or clip; neither may leak into the state.
    auto drawDirectly = [&] {
        p.save();
        if (banding == Banding::rows)
            drawInBands(p, userBounds, draw, this);
        else
            draw(p);
        p.restore();
    };
    if (!hasVisibleShadow()) {
        drawDirectly();
        return;
    }
    const Shadow& shadow = *state.shadow;
    const double sigma = std::max(0.0, shadow.blur) / 2 * scale;
    const double pad = std::ceil(3 * sigma) + 2;
    // Shadow offsets live in base space: not transformed, positive height is up the image.
    const QPointF offset(shadow.offset.width * scale, -shadow.offset.height * scale);
    const QRectF device(currentPixels());
    const QRectF shape = (userBounds ? deviceTransform().mapRect(*userBounds) : device).adjusted(-pad, -pad, pad, pad);
    const double reachX = std::abs(offset.x()) + pad, reachY = std::abs(offset.y()) + pad;
    const QRect region = shape.united(shape.translated(offset))
                             .intersected(device.adjusted(-reachX, -reachY, reachX, reachY))
                             .toAlignedRect();
    if (region.isEmpty() || !std::isfinite(offset.x()) || !std::isfinite(offset.y())) {
        drawDirectly();
        return;
    }

    QImage shapeImage(region.size(), nativeImageFormat);
    if (shapeImage.isNull()) { drawDirectly(); return; }
    shapeImage.fill(Qt::transparent);
    {
        QPainter sp(&shapeImage);
        sp.setRenderHints(p.renderHints());
        sp.setTransform(deviceTransform() * QTransform::fromTranslate(-region.x(), -region.y()));
        draw(sp);
    }
    QImage shadowImage = shapeImage.copy();
    detail::blurInPlace(shadowImage.bits(), shadowImage.width(), shadowImage.height(),
                        std::size_t(shadowImage.bytesPerLine()), sigma, detail::BlurEdges::transparent,
                        QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    QImage combined(region.size(), nativeImageFormat);
    combined.fill(Qt::transparent);
    {
        QPainter cp(&combined);
        tintAlpha(shadowImage, shadowImage, shadow.color);
        cp.drawImage(offset, shadowImage);
        cp.drawImage(0, 0, shapeImage);
    }
    p.save();
    p.resetTransform();
    p.drawImage(region.topLeft(), combined);
    p.restore();
}

Painter::Painter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Painter::~Painter() {
    while (!impl_->groups.empty()) endTransparencyLayer();
}

void Painter::save() {
    impl_->saved.push_back(impl_->state);
    impl_->current().save();
}

void Painter::restore() {
    const std::size_t floor = impl_->groups.empty() ? 0 : impl_->groups.back().savesAtBegin;
    if (impl_->saved.size() <= floor) return;
    impl_->state = impl_->saved.back();
    impl_->saved.pop_back();
    impl_->current().restore();
}

void Painter::translate(double dx, double dy) { concatenate(AffineTransform::translation(dx, dy)); }
void Painter::scale(double sx, double sy) { concatenate(AffineTransform::scale(sx, sy)); }
void Painter::rotate(double radians) { concatenate(AffineTransform::rotation(radians)); }

void Painter::concatenate(const AffineTransform& t) {
    if (!finiteTransform(t)) return;
    impl_->state.user = toQTransform(t) * impl_->state.user;
}

AffineTransform Painter::transform() const {
    const QTransform& u = impl_->state.user;
    return {u.m11(), u.m12(), u.m21(), u.m22(), u.dx(), u.dy()};
}

double Painter::pixelScale() const { return impl_->scale; }

void Painter::setAlpha(double alpha) { impl_->state.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0; }
double Painter::alpha() const { return impl_->state.alpha; }
void Painter::setBlendMode(BlendMode mode) { impl_->state.blendMode = mode; }
BlendMode Painter::blendMode() const { return impl_->state.blendMode; }
void Painter::setInterpolation(InterpolationQuality quality) { impl_->state.interpolation = quality; }
void Painter::setShadow(const Shadow& shadow) { impl_->state.shadow = shadow; }
void Painter::clearShadow() { impl_->state.shadow.reset(); }

void Painter::clip(const Path& path, FillRule rule) {
    impl_->state.clippedToPath = true;
    impl_->applyState();
    const QPainterPath shape = toQPainterPath(path, rule);
    impl_->current().setClipPath(shape, Qt::IntersectClip);
    impl_->recordClip(std::nullopt, shape);
}

void Painter::clip(const Rect& rect) {
    auto& clipped = impl_->state.deviceClip;
    if (rect.isNull()) {
        // Clipping to nothing leaves nothing drawable until restore.
        impl_->applyState();
        impl_->current().setClipRect(QRectF(), Qt::IntersectClip);
        clipped = QRect();
        impl_->recordClip(QRect());
        return;
    }
    impl_->applyState();
    QPainter& p = impl_->current();
    if (const auto pixels = wholePixelRect(p.transform(), toQRectF(rect))) {
        // Qt keeps a rectangle clip as a rectangle, which keeps its direct paths open;
        // a path clip sends every later draw through per-span clipping.
        p.resetTransform();
        p.setClipRect(*pixels, Qt::IntersectClip);
        impl_->recordClip(*pixels);
        p.setTransform(impl_->deviceTransform());
        clipped = clipped ? (*clipped & *pixels) : *pixels;
        return;
    }
    clip(Path::rect(rect));
}

namespace {

// The rectangle a path outlines when it is one upright rectangle and nothing more (a rounded
// rectangle of radius 0 is one).
std::optional<Rect> uprightRectangle(const Path& path) {
    std::vector<Point> corners;
    const auto& elements = path.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        switch (e.type) {
        case Path::ElementType::moveTo:
            if (i != 0) return std::nullopt;
            corners.push_back(e.point);
            break;
        case Path::ElementType::lineTo:
            if (corners.empty() || !(corners.back() == e.point)) corners.push_back(e.point);
            break;
        case Path::ElementType::curveTo: return std::nullopt;
        case Path::ElementType::closeSubpath:
            if (i + 1 != elements.size()) return std::nullopt;
            break;
        }
    }
    if (corners.size() == 5 && corners.front() == corners.back()) corners.pop_back();
    if (corners.size() != 4) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % 4];
        if (a.x != b.x && a.y != b.y) return std::nullopt;  // a slanted side
    }
    const auto [left, right] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    const auto [bottom, top] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    for (const Point& c : corners)
        if ((c.x != left && c.x != right) || (c.y != bottom && c.y != top)) return std::nullopt;
    if (!(right > left) || !(top > bottom)) return std::nullopt;
    return Rect(left, bottom, right - left, top - bottom);
}

// Fills `rect` when it covers whole device pixels: no edge to antialias, so the very pixels a
// path fill gives, along Qt's direct path (in bands shared out when it is large). False, having
// drawn nothing, otherwise.
bool fillWholePixels(Painter::Impl& impl, const Rect& rect, const QColor& color) {
    if (rect.isNull() || rect.isEmpty() || impl.hasVisibleShadow()) return false;
    impl.applyState();
    QPainter& p = impl.current();
    const auto pixels = wholePixelRect(p.transform(), toQRectF(rect));
    if (!pixels) return false;
    if (std::size_t(pixels->width()) * std::size_t(pixels->height()) >= parallelPixels) {
        impl.paint(toQRectF(rect), [&](QPainter& q) {
            q.resetTransform();
            q.fillRect(*pixels, color);
        }, Painter::Impl::Banding::rows);
        return true;
    }
    p.resetTransform();
    p.fillRect(*pixels, color);
    p.setTransform(impl.deviceTransform());
    return true;
}

// Qt's raster engine blends the spans of a path fill in batches of up to 256 and hands a batch
// of more than 96 to its thread pool (see drawInBands). A rounded fill taller than a few dozen
// rows (a growing glass's tint, a shadow's shape, a tile's) makes such a batch, and under a
// rounded clip each row makes more spans still, so each fill waited on that pool. Here the fill
// is made in runs of rows, each through a painter of its own over just those rows of the same
// pixels, shifted up by whole rows and clipped as the filling painter is: the rasteriser keeps
// to the rows of its device, so a run costs its own rows only, and each pixel gets the coverage
// and the blend the whole fill gives it. Runs through straight upright edges are up to 30 rows
// (a rounded rectangle makes three spans a row; a shape with a hole, or several, or a clip's
// edges, more, and its runs are shorter), runs where a curve bends 8; a large fill's runs are
// shared out to the band workers.
constexpr int straightRunRows = 30;
constexpr int spansPerRun = 90;
constexpr int bendingRunRows = 8;

struct RowRun {
    RowRun(QImage& image, int top, int rows, const PainterLook& like, const RowClip& clip)
        : view(const_cast<uchar*>(image.constBits()) + std::size_t(top) * std::size_t(image.bytesPerLine()),
               image.width(), rows, image.bytesPerLine(), image.format()) {
        painter.begin(&view);
        painter.setRenderHints(like.hints);
        painter.setOpacity(like.opacity);
        painter.setCompositionMode(like.mode);
        setRowClip(painter, clip, top);
        painter.setTransform(shiftedUp(like.transform, top));
    }
    QImage view;  // the rows' own bytes, not a copy
    QPainter painter;
};

// What a path drawn in runs of rows reaches beyond its outline, in user units (a stroke: half
// its width, a mitred corner further), and how many edges each of its edges makes in a row (a
// stroke: one on each side).
struct RunReach {
    double beyond = 0;
    int edgesPerEdge = 1;
};

// Draws `path` in runs of rows as `draw(painter, path)` draws it whole (see straightRunRows):
// each run through a painter of its own over just its rows, with the band's own copy of the
// path. `clip`: how the painter clips when that is known (see RowClip); null when it is not, and
// the path is drawn whole.
template <class Draw>
void drawInRowRuns(QPainter& p, const QPainterPath& path, const RunReach& reach, const RowClip* clip, Draw&& draw) {
    QPaintDevice* device = p.device();
    const QTransform t = p.transform();
    const bool clipKnown = clip && clipsAs(p, *clip);
    bool upright = t.type() <= QTransform::TxScale;
    if (clipKnown)
        for (const auto* step : clip->steps) upright = upright && step->transform.type() <= QTransform::TxShear;
    if (!clipKnown || !device || device->devType() != QInternal::Image || !upright) {
        draw(p, path);
        return;
    }
    auto& image = *static_cast<QImage*>(device);
    const double beyond = reach.beyond;
    QRect area = t.mapRect(path.controlPointRect().adjusted(-beyond, -beyond, beyond, beyond))
                     .toAlignedRect()
                     .adjusted(-1, -1, 1, 1) &
                 image.rect();
    if (clip->steps.empty() && clip->rect) area &= *clip->rect;
    if (!clip->steps.empty()) area &= t.mapRect(p.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    EdgeRows edges = edgeRows(path, t);
    if (beyond > 0) {
        // Where a curve bends, so does what is drawn along it, that far on either side.
        const double rows = beyond * std::max(std::abs(t.m11()), std::abs(t.m22()));
        for (auto& [low, high] : edges.busy) {
            low -= rows;
            high += rows;
        }
    }
    // Each upright edge makes an antialiased span a row and starts or ends a full one; a clip's
    // edge cuts a span in two.
    int spansPerRow = 2 * edges.uprightEdges * std::max(reach.edgesPerEdge, 1) - 1;
    for (const auto* step : clip->steps) {
        if (step->rect) continue;
        const EdgeRows clipEdges = edgeRows(step->path, step->transform);
        spansPerRow += 2 * clipEdges.uprightEdges;
        edges.busy.insert(edges.busy.end(), clipEdges.busy.begin(), clipEdges.busy.end());
    }
    // Where a curve bends an outline, both of its sides make a span for nearly every pixel.
    const int bendRows = std::max(1, bendingRunRows / std::max(reach.edgesPerEdge, 1));
    const int straightRows = std::clamp(spansPerRun / std::max(1, spansPerRow), bendRows, straightRunRows);
    // As short as one run: drawn whole, which makes no batch worth a thread.
    if (area.height() <= straightRows || area.width() <= 0) {
        draw(p, path);
        return;
    }
    std::vector<std::pair<int, int>> runs;  // top row, rows
    for (int top = area.top(); top <= area.bottom();) {
        int rows = std::min(straightRows, area.bottom() + 1 - top);
        for (const auto& [low, high] : edges.busy) {
            const int first = int(std::floor(low)), last = int(std::ceil(high));
            if (last < top || first >= top + rows) continue;
            rows = first > top ? std::min(rows, first - top) : std::min(rows, bendRows);
        }
        runs.emplace_back(top, rows);
        top += rows;
    }
    const int bands = std::min(detail::bandsFor(std::size_t(area.width()) * std::size_t(area.height()), parallelPixels),
                               paintingThreads());
    // Every band draws and clips through paths of its own (see ownCopy), made here.
    std::vector<QPainterPath> paths(std::size_t(std::max(bands, 1)), path);
    if (bands > 1)
        for (auto& own : paths) own = ownCopy(path);
    const BandClips clips(*clip, bands);
    // Each run's painter is made, used and dropped on the thread that draws through it: made
    // on this thread for every run (a painter, its engine, the clip scan-converted again for its
    // rows), they took a fifth of a flight's frame here before any band began. Qt's drawing
    // allocates on those threads as it is.
    const PainterLook look(p);
    detail::runInBands(
        int(runs.size()), bands,
        [&](int band, int from, int to) {
            for (int run = from; run < to; ++run) {
                const auto [top, rows] = runs[std::size_t(run)];
                RowRun row(image, top, rows, look, clips[band]);
                draw(row.painter, paths[std::size_t(band)]);
                row.painter.end();
            }
        },
        1);
}

// Any outline, through Qt's path fill: where neither whole-pixel rectangle path applies.
void fillOutline(Painter::Impl& impl, const Path& path, FillRule rule, const QColor& color) {
    const QPainterPath q = toQPainterPath(path, rule);
    const std::optional<RowClip> ownClip = ownRowClip(impl);
    static const RowClip unclipped;
    impl.paint(q.boundingRect(), [&](QPainter& p) {
        // The target's own painter clips as the state says; a shadow's shape is drawn unclipped.
        const RowClip* clip = &p == &impl.current() ? (ownClip ? &*ownClip : nullptr) : p.hasClipping() ? nullptr : &unclipped;
        drawInRowRuns(p, q, RunReach{}, clip, [&](QPainter& painter, const QPainterPath& own) { painter.fillPath(own, color); });
    });
}

}  // namespace

void Painter::fill(const Path& path, const Color& color, FillRule rule) {
    if (path.isEmpty()) return;
    const QColor c = toQColor(color);
    if (const auto rect = uprightRectangle(path); rect && fillWholePixels(*impl_, *rect, c)) return;
    fillOutline(*impl_, path, rule, c);
}

void Painter::fill(const Rect& rect, const Color& color) {
    const QColor c = toQColor(color);
    if (fillWholePixels(*impl_, rect, c)) return;
    fillOutline(*impl_, Path::rect(rect), FillRule::winding, c);
}

void Painter::stroke(const Path& path, const Color& color, const StrokeStyle& style) {
    if (path.isEmpty() || !(style.width > 0) || !std::isfinite(style.width)) return;
    QPen pen(toQColor(color), style.width);
    pen.setCapStyle(style.cap == LineCap::round ? Qt::RoundCap : style.cap == LineCap::square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(style.join == LineJoin::round ? Qt::RoundJoin : style.join == LineJoin::bevel ? Qt::BevelJoin : Qt::MiterJoin);
    pen.setMiterLimit(style.miterLimit);
    bool dashed = false;
    QList<qreal> pattern;
    for (double d : style.dashes) {
        if (!(d >= 0) || !std::isfinite(d)) { pattern.clear(); break; }
        pattern.append(d / style.width);  // Qt measures dashes in pen widths
        dashed = dashed || d > 0;
    }
    if (dashed && pattern.size() % 2 == 1) pattern.append(pattern);  // an odd list repeats
    if (dashed) {
        pen.setDashPattern(pattern);
        pen.setDashOffset(std::isfinite(style.dashPhase) ? style.dashPhase / style.width : 0);
    }
    const QPainterPath q = toQPainterPath(path);
    const double grow = style.width * std::max(1.0, style.miterLimit);
    // A solid outline wider than a device pixel is Qt's fill of the outline it strokes around
    // the path, and a tall one (a growing glass's border, every frame of its flight) waited on
    // Qt's thread pool as a fill did: it is drawn in runs of rows as a fill is, each run stroking
    // the same path through the same pen. A thinner one Qt draws as lines along the device's
    // edges, which a run's edges would cut differently.
    const QTransform device = impl_->deviceTransform();
    const double deviceWidth =
        style.width * std::max(std::hypot(device.m11(), device.m12()), std::hypot(device.m21(), device.m22()));
    const bool inRuns = !dashed && deviceWidth > 1;
    const std::optional<RowClip> ownClip = inRuns ? ownRowClip(*impl_) : std::nullopt;
    const auto strokeWith = [&pen](QPainter& painter, const QPainterPath& outline) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(outline);
    };
    impl_->paint(q.boundingRect().adjusted(-grow, -grow, grow, grow), [&](QPainter& p) {
        if (!inRuns) {
            strokeWith(p, q);
            return;
        }
        // As for a fill (see fillOutline): a shadow's shape is stroked unclipped.
        static const RowClip unclippedOutline;
        const RowClip* clip = &p == &impl_->current() ? (ownClip ? &*ownClip : nullptr)
                              : p.hasClipping()      ? nullptr
                                                     : &unclippedOutline;
        drawInRowRuns(p, q, RunReach{grow / 2, 2}, clip, strokeWith);
    });
}

namespace {
QLinearGradient linearGradient(const Gradient& gradient, Point start, Point end) {
    QLinearGradient g(start.x, start.y, end.x, end.y);
    g.setSpread(QGradient::PadSpread);
    for (const GradientStop& s : gradient.stops)
        if (std::isfinite(s.location)) g.setColorAt(std::clamp(s.location, 0.0, 1.0), toQColor(s.color));
    if (start == end) {
        // No axis: the last colour fills, as past the end of any gradient.
        g = QLinearGradient(start.x, start.y, start.x + 1, start.y);
        g.setColorAt(0, toQColor(gradient.stops.back().color));
    }
    return g;
}
}  // namespace

void Painter::drawLinearGradient(const Gradient& gradient, Point start, Point end) {
    if (gradient.stops.empty()) return;
    const QLinearGradient g = linearGradient(gradient, start, end);
    QPainter& p = impl_->current();
    impl_->applyState();
    // The area to cover: the clip, else the whole target, in user space.
    QRectF area = p.hasClipping() ? p.clipBoundingRect()
                                  : impl_->deviceTransform().inverted().mapRect(QRectF(impl_->currentPixels()));
    // In bands of rows, as an image is drawn: a screen-tall gradient is a span a row, enough for
    // Qt to hand it to its thread pool and wait; each pixel's colour follows from where it lies.
    // Not under a path clip: there a band's rows, clipped again, took some edge pixels' coverage
    // a step differently.
    const auto banding = impl_->state.clippedToPath ? Impl::Banding::none : Impl::Banding::rows;
    impl_->paint(std::nullopt, [&](QPainter& q) { q.fillRect(area, QBrush(g)); }, banding);
}

void Painter::drawLinearGradient(const Gradient& gradient, Point start, Point end, const Rect& area) {
    if (gradient.stops.empty() || area.isEmpty() || !area.isFinite()) return;
    const QLinearGradient g = linearGradient(gradient, start, end);
    const QRectF r = toQRectF(area.standardized());
    const auto banding = impl_->state.clippedToPath ? Impl::Banding::none : Impl::Banding::rows;
    QPainterPath shape;
    shape.addRect(r);
    impl_->paint(r, [&](QPainter& q) { q.fillPath(shape, QBrush(g)); }, banding);
}

void Painter::drawImage(const Image& image, const Rect& rect) {
    if (image.isNull() || rect.isEmpty()) return;
    const QImage source = qImageOf(image);
    const QRectF r = toQRectF(rect);
    impl_->paint(r, [&](QPainter& p) { drawUpright(p, r, source, &image); }, Impl::Banding::rows);
}

bool Painter::drawEnlargedInPlace(const Image& image, const Rect& rect) {
    const Impl::State& state = impl_->state;
    if (image.isNull() || rect.isEmpty() || state.clippedToPath || state.blendMode != BlendMode::normal ||
        state.interpolation == InterpolationQuality::none || impl_->hasVisibleShadow())
        return false;
    QPainter& p = impl_->current();
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* target = static_cast<QImage*>(device);
    if (target->format() != nativeImageFormat) return false;
    const QRectF r = toQRectF(rect);
    const QTransform t = uprightImageTransform(impl_->deviceTransform(), r);
    if (!(t.m11() > 0 && t.m22() > 0)) return false;
    const auto pixels = wholePixelRect(t, r);
    constexpr int largestSide = 16384;  // as for a bitmap: the samples span the whole enlargement
    if (!pixels || pixels->width() < image.pixelWidth() || pixels->height() < image.pixelHeight() ||
        pixels->width() > largestSide || pixels->height() > largestSide)
        return false;
    impl_->applyState();
    QRect area = *pixels & target->rect();
    if (p.hasClipping()) {
        // Only whole-pixel rectangles clip here, so the clip's bounds are the clip.
        const QRectF clip = p.transform().mapRect(p.clipBoundingRect());
        area &= QRect(QPoint(qRound(clip.left()), qRound(clip.top())), QPoint(qRound(clip.right()) - 1, qRound(clip.bottom()) - 1));
    }
    // The alpha the raster engine blends a drawn picture with: the painter's opacity (kept
    // between 0 and 1, none for a NaN) truncated to 256ths, then taken to 255ths. Laid over at
    // that very alpha, an enlargement made here has the bytes of its enlarged copy drawn the
    // usual way, at full alpha or not.
    const double opacity = state.alpha > 0 ? std::min(state.alpha, 1.0) : 0.0;
    const int alpha = (int(opacity * 256) * 255) >> 8;
    if (area.isEmpty() || alpha <= 0) return true;
    // The engine writes into these very bytes as it paints and keeps no copy of its own; the
    // image's pixels are read through, not asked for as writable, so that no detaching can
    // ever move them away from it.
    auto* bits = const_cast<std::uint8_t*>(target->constBits());
    const std::size_t stride = std::size_t(target->bytesPerLine());
    detail::Enlargement into;
    into.size = pixels->size();
    into.area = area.translated(-pixels->topLeft());
    into.pixels = bits + std::size_t(area.top()) * stride + std::size_t(area.left()) * 4;
    into.bytesPerLine = stride;
    // Opaque at full alpha it replaces what lies beneath; else it is laid over it.
    if (alpha < 255 || !image.isOpaque()) into.blendAlpha = alpha;
    bool opaque = false;
    return detail::enlarge(qImageOf(image), into, opaque);
}

void Painter::drawTemplateImage(const Image& image, const Rect& rect, const Color& tint) {
    if (image.isNull() || rect.isEmpty()) return;
    const QImage source = tinted(qImageOf(image), tint);
    const QRectF r = toQRectF(rect);
    impl_->paint(r, [&](QPainter& p) { drawUpright(p, r, source, nullptr); }, Impl::Banding::rows);
}

void Painter::beginTransparencyLayer() {
    // The group needs only what its end can show: the part of the target inside the clip.
    impl_->applyState();
    QPainter& outer = impl_->current();
    QRect area = impl_->currentPixels();
    if (outer.hasClipping()) {
        QRect shown = outer.transform().mapRect(outer.clipBoundingRect()).toAlignedRect();
        if (impl_->hasVisibleShadow()) {
            // The group's shadow, cast at the end, brings in what lies beyond the clip.
            const Shadow& shadow = *impl_->state.shadow;
            const double pad = std::ceil(3 * std::max(0.0, shadow.blur) / 2 * impl_->scale) + 2;
            const double reachX = std::abs(shadow.offset.width * impl_->scale) + pad;
            const double reachY = std::abs(shadow.offset.height * impl_->scale) + pad;
            if (!std::isfinite(reachX) || !std::isfinite(reachY) || reachX > 1e6 || reachY > 1e6) shown = area;
            else shown.adjust(-int(std::ceil(reachX)), -int(std::ceil(reachY)), int(std::ceil(reachX)), int(std::ceil(reachY)));
        }
        area &= shown;
    }
    Impl::Group group;
    const QPoint outerOrigin = impl_->groups.empty() ? QPoint(0, 0) : impl_->groups.back().origin;
    group.origin = outerOrigin + (area.isEmpty() ? QPoint(0, 0) : area.topLeft());
    const QSize groupSize = area.isEmpty() ? QSize(1, 1) : area.size();
    group.image = std::make_unique<QImage>(detail::newImage(groupSize.width(), groupSize.height(), detail::NewPixels::transparent));
    if (group.image->isNull()) {
        group.image = std::make_unique<QImage>(1, 1, nativeImageFormat);
        group.image->fill(Qt::transparent);
    }
    group.painter = std::make_unique<QPainter>(group.image.get());
    group.outerState = impl_->state;
    group.savesAtBegin = impl_->saved.size();
    impl_->groups.push_back(std::move(group));
    // Inside the group, draw plainly; alpha, blend and shadow apply to the whole at the end.
    impl_->state.alpha = 1;
    impl_->state.blendMode = BlendMode::normal;
    impl_->state.shadow.reset();
    // The group's own pixels, unclipped: a clip in force outside applies as the group is laid
    // down, so inside it draws take the paths open to an unclipped painter.
    impl_->state.deviceClip.reset();
    impl_->state.clippedToPath = false;
    impl_->state.clips.reset();
}

void Painter::endTransparencyLayer() {
    if (impl_->groups.empty()) return;
    while (impl_->saved.size() > impl_->groups.back().savesAtBegin) restore();
    Impl::Group group = std::move(impl_->groups.back());
    impl_->groups.pop_back();
    group.painter->end();
    impl_->state = group.outerState;
    const QTransform toDevice = impl_->deviceTransform();
    const QPoint outerOrigin = impl_->groups.empty() ? QPoint(0, 0) : impl_->groups.back().origin;
    const QPointF at(group.origin - outerOrigin);
    std::optional<QRectF> bounds;
    if (toDevice.isInvertible()) bounds = toDevice.inverted().mapRect(QRectF(at, QSizeF(group.image->size())));
    impl_->paint(bounds, [&](QPainter& p) {
        // The group is already in device pixels; keep only the offscreen shift, if any.
        p.setTransform(QTransform::fromTranslate(p.transform().dx() - toDevice.dx(), p.transform().dy() - toDevice.dy()));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(at, *group.image);
    });
}

}  // namespace vintrel::graphics
