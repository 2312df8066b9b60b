#pragma once
#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace vintrel::graphics {

enum class BlendMode {
    normal,         // source over
    copy,           // source replaces destination, inside the clip
    plusLighter,    // source + destination, clamped
    destinationIn,  // keeps destination where the source is opaque
};

enum class InterpolationQuality { none, low, medium, high };

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    double width = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dashes;  // lengths in user space, on/off alternating; empty = solid
    double dashPhase = 0;
    // Round caps and joins, as drawn glyphs and icons are stroked.
    static StrokeStyle rounded(double width) {
        StrokeStyle style;
        style.width = width;
        style.cap = LineCap::round;
        style.join = LineJoin::round;
        return style;
    }
    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

// A drop shadow for what is drawn next. `offset` is in points of the context and is not
// affected by the current transform; positive height moves the shadow up on the image in
// both bottom-up and flipped contexts. `blur` is the blur radius in points (a Gaussian of
// sigma blur ÷ 2).
struct Shadow {
    Color color = Color::black(1.0 / 3);
    Size offset;
    double blur = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct GradientStop {
    double location = 0;  // 0…1 along the axis
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct Gradient {
    std::vector<GradientStop> stops;
    static Gradient between(Color start, Color end) { return {{{0, start}, {1, end}}}; }
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

// Draws into a bitmap or a window in user space. A painter starts in points with the origin
// at the lower-left (bottom-up) or, for a flipped target, at the upper-left. Its graphics
// state — transform, clip, alpha, blend mode, interpolation, shadow — is saved and restored
// as a stack; `restore()` without a matching `save()` does nothing.
// Images and text are always drawn upright, whatever the orientation of user space.
// A painter is made by its target (BitmapContext, a window's backing store) and lives no
// longer than it; it is used from one thread at a time.
class Painter {
public:
    struct Impl;
    explicit Painter(std::unique_ptr<Impl> impl);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void save();
    void restore();

    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concatenate(const AffineTransform& transform);
    // User space → the target's base space (points, bottom-up).
    AffineTransform transform() const;
    // Pixels per point of the target.
    double pixelScale() const;

    void setAlpha(double alpha);  // clamped to 0…1
    double alpha() const;
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    void setInterpolation(InterpolationQuality quality);
    void setShadow(const Shadow& shadow);
    void clearShadow();

    // Narrows the clip; it only grows again on restore().
    void clip(const Path& path, FillRule rule = FillRule::winding);
    void clip(const Rect& rect);

    void fill(const Path& path, const Color& color, FillRule rule = FillRule::winding);
    void fill(const Rect& rect, const Color& color);
    void stroke(const Path& path, const Color& color, const StrokeStyle& style = {});
    // Fills the whole clip with the gradient running from `start` to `end`; the end colours
    // continue beyond both ends.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end);
    // The same gradient over `area` alone, its edges covering pixels in part where they fall
    // within them, as a clip to that rectangle would leave it without the clip's cost.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end, const Rect& area);
    // Stretches the whole image into `rect`.
    void drawImage(const Image& image, const Rect& rect);
    // Draws what drawImage(image.resized(w, h), rect) draws, (w, h) being the device pixels
    // `rect` covers, without making the enlarged copy: only the pixels the clip lets through
    // are computed, straight into the target. At full alpha it gives the very same pixels;
    // at part alpha it may round a unit apart. Only for an image enlarged onto whole pixels,
    // upright, smoothly, with the normal blend, no shadow and no clip but rectangles;
    // otherwise returns false and draws nothing.
    bool drawEnlargedInPlace(const Image& image, const Rect& rect);
    // The image used as a mask: its alpha, filled with `tint`.
    void drawTemplateImage(const Image& image, const Rect& rect, const Color& tint);

    // Everything drawn until the matching end is composited as one group, with the alpha,
    // blend mode and shadow in force at the begin. Unmatched ends do nothing.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vintrel::graphics
