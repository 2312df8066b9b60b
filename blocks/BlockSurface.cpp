/*
 * Draws the background of a block while it expands, as five stacked views: window shadow, live
 * blur, frosted picture, glass and tint. BlockSurface holds one configuration; create() and
 * setConfiguration() store it and run apply(), which passes progress, corner radius and backdrop
 * on to the parts, and layout() gives each part the full bounds. The live blur and the tint reach
 * full strength in the first quarter of the expansion, while the shadow and the frosted picture
 * follow its whole length. The glass also takes part in a handoff shared with a compact glass, and
 * restores it if still active when it leaves its window or is destroyed.
 */
#include "blocks/BlockSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

using graphics::Color;
using graphics::Rect;
using graphics::Size;

namespace {

// NaN and both infinities give 0; std::clamp alone would let NaN through to the opacities.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0; }

// The frosted desktop picture as large as the canvas, shifted so that the surface shows its
// own part of it, darkened, clipped to the surface's rounded shape.
class FrostedBackdropView : public ui::View {
public:
    static std::shared_ptr<FrostedBackdropView> create() { return make<FrostedBackdropView>(Rect{}); }
    bool isFlipped() const override { return true; }
    void setBackdrop(std::optional<BlockSurfaceBackdrop> backdrop, double cornerRadius) {
        // apply() calls this for each new configuration, so equal values return early and do not
        // cause a redraw.
        if (backdrop == backdrop_ && cornerRadius == cornerRadius_) return;
        backdrop_ = std::move(backdrop);
        cornerRadius_ = cornerRadius;
        setNeedsDisplay();
    }
    // Returning no view lets clicks pass to whatever else is under the pointer.
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void draw(graphics::Painter& painter, const Rect&) override {
        if (!backdrop_ || backdrop_->image.isNull()) return;
        const Rect b = bounds();
        painter.save();
        painter.clip(graphics::Path::roundedRect(b, cornerRadius_, graphics::CornerStyle::continuous));
        // The canvas in this view's own coordinates: with the frame at (100, 50) it starts at
        // (-100, -50), so the view's corner shows canvas point (100, 50).
        const Rect canvas{-backdrop_->frame.minX(), -backdrop_->frame.minY(), backdrop_->canvasSize.width,
                          backdrop_->canvasSize.height};
        painter.fill(canvas, Color::black());
        // Scaled to fill the canvas, centred.
        const Size image = backdrop_->image.size();
        if (image.width > 0 && image.height > 0) {
            // The larger ratio fills both directions and the excess is cropped. A 1000 × 500 image
            // on an 800 × 800 canvas has ratios 0.8 and 1.6; at 1.6 it is drawn 1600 × 800, with
            // 400 cut off on each side.
            const double scale = std::max(canvas.size.width / image.width, canvas.size.height / image.height);
            const Size drawn{image.width * scale, image.height * scale};
            painter.drawImage(backdrop_->image, {canvas.midX() - drawn.width / 2, canvas.midY() - drawn.height / 2,
                                                 drawn.width, drawn.height});
        }
        painter.fill(b, Color::black(0.41));
        painter.restore();
    }

protected:
    explicit FrostedBackdropView(const Rect& frame) : View(frame) {}
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }

private:
    std::optional<BlockSurfaceBackdrop> backdrop_;
    double cornerRadius_ = 0;
};

// The tint over the live blur: a rounded fill that takes no clicks. The layer fills its own
// rounded bounds as it is composited, at whatever scale the surface stands: a picture of the
// fill, the panel's size at scale 2, was kept beside the enlarged copy each scaled frame drew.
class TintView : public ui::View {
public:
    static std::shared_ptr<TintView> create() {
        auto tint = make<TintView>(Rect{});
        tint->layer()->setCornerCurve(graphics::CornerStyle::continuous);
        return tint;
    }
    void setTint(Color color, double cornerRadius) {
        layers::ScopedTransaction transaction(true);
        layer()->setBackgroundColor(color);
        layer()->setCornerRadius(std::max(cornerRadius, 0.0));
    }
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }

protected:
    explicit TintView(const Rect& frame) : View(frame) {}
    friend class ui::View;
};

}  // namespace

// ---- Glass

std::shared_ptr<BlockGlassSurfaceView> BlockGlassSurfaceView::create() {
    auto glass = make<BlockGlassSurfaceView>(Rect{});
    glass->setStyle(Style::clear);
    glass->layer()->setName("dashboardBlockSurface");
    return glass;
}

BlockGlassSurfaceView::~BlockGlassSurfaceView() {
    // Covers a glass destroyed while its handoff is still active, the same way as leaving the
    // window does.
    if (handoff_ && handoff_->isActive()) handoff_->restore();
}

void BlockGlassSurfaceView::setBlurProgress(double progress) {
    blurProgress_ = progress;
    // Runs on each apply(), so a glass given its handoff before it had a window catches up at the
    // next pass.
    updateHandoff();
}

void BlockGlassSurfaceView::setHandoff(std::shared_ptr<BlockSurfaceHandoff> handoff) {
    handoff_ = std::move(handoff);
    updateHandoff();
}

void BlockGlassSurfaceView::viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) {
    if (!window && handoff_ && handoff_->isActive()) handoff_->restore();
}

// Claims the handoff's moving role when possible, then decides whether this glass shows. The role
// is taken only when this view and the compact glass are in the same window. Otherwise the glass
// is opaque, except that one with a handoff but no window starts from alpha 0.
void BlockGlassSurfaceView::updateHandoff() {
    layers::ScopedTransaction transaction(true);
    const auto ownWindow = window();
    const auto compact = handoff_ ? handoff_->compactGlass() : nullptr;
    if (handoff_ && ownWindow && compact && compact->window() == ownWindow) {
        // Ownership is applied only when the moving glass changes, not on each progress step.
        if (handoff_->movingGlass().get() != this) {
            handoff_->setMovingGlass(sharedAs<ui::GlassEffectView>());
            handoff_->applyOwnership();
        }
    } else {
        const double alpha = !handoff_ || ownWindow ? 1 : 0;
        if (alpha != alphaValue()) setAlphaValue(alpha);
    }
    // With the handoff at rest the glass is unhidden whatever the progress, and its alpha is left
    // as set above or by the handoff.
    if (handoff_ && !handoff_->isMoving()) {
        if (isHidden()) setHidden(false);
        return;
    }
    // The glass goes away at progress 0.25, just when liveBlurAlpha() reaches 1 and the blur
    // covers for it. At 0.24 the product is 0.96 and the glass still shows.
    const bool hidden = blurProgress_ * 4 >= 1;
    if (hidden != isHidden()) setHidden(hidden);
    const double alpha = hidden ? 0 : 1;
    if (alpha != alphaValue()) setAlphaValue(alpha);
}

// ---- Window shadow

std::shared_ptr<BlockWindowShadowView> BlockWindowShadowView::create() { return make<BlockWindowShadowView>(Rect{}); }

void BlockWindowShadowView::viewDidCreate() {
    // A separate layer casts the shadow, so it can be scaled without transforming the view's own
    // layer.
    shadow_ = layers::Layer::create();
    shadow_->setShadowColor(Color::black());
    shadow_->setShadowOpacity(0.8);
    shadow_->setShadowRadius(160);
    shadow_->setShadowOffset({0, -4});
    layer()->addSublayer(shadow_);
}

double BlockWindowShadowView::ringRadius(Size reference, double radius) {
    // Kept to half the shorter side: for 400 × 200 a radius of 150 becomes 100, and a negative one
    // becomes 0.
    return std::min(std::min(reference.width, reference.height) * 0.5, std::max(radius, 0.0));
}

Size BlockWindowShadowView::referenceSize() const {
    if (referenceSize_ && referenceSize_->width > 0 && referenceSize_->height > 0) return *referenceSize_;
    return bounds().size;
}

void BlockWindowShadowView::configure(double cornerRadius, double progress, std::optional<Size> referenceSize,
                                      std::optional<double> referenceCornerRadius) {
    cornerRadius_ = cornerRadius;
    referenceSize_ = referenceSize;
    referenceCornerRadius_ = referenceCornerRadius;
    const double opacity = clamp01(progress);
    if (opacity != alphaValue()) setAlphaValue(opacity);
    updateShadowGeometry();
}

void BlockWindowShadowView::updateShadowGeometry() {
    const Size bounds = this->bounds().size;
    // Written as a negated test so that NaN is refused too. Past this point the reference size is
    // also positive, since it falls back to these bounds, so the scale below never divides by
    // zero.
    if (!(bounds.width > 0) || !(bounds.height > 0)) return;
    layers::ScopedTransaction transaction;
    // Without this the layer could animate its changes by itself and trail behind the view's size.
    layers::Transaction::setDisableActions(true);
    const Size reference = referenceSize();
    const double radius = ringRadius(reference, referenceCornerRadius_.value_or(cornerRadius_));
    // The ring is rebuilt only for a new reference size or radius. With a fixed reference,
    // resizing changes just the position and transform; without one, the reference is the bounds
    // and the scale stays 1.
    if (reference != lastPathSize_ || radius != lastPathCornerRadius_) {
        const Rect outer{0, 0, reference.width, reference.height};
        graphics::Path ring = graphics::Path::roundedRect(outer, radius, graphics::CornerStyle::continuous);
        // The inner edge runs the other way (mirrored), so the ring alone casts the shadow.
        const graphics::Path inner = graphics::Path::roundedRect(outer.insetBy(ringWidth, ringWidth),
                                                                 std::max(radius - ringWidth, 0.0), graphics::CornerStyle::continuous);
        // Maps x to width − x. In a ring 300 wide with an inset of 20, the inner edge spans 20 to
        // 280 and lands on itself, changing only its direction.
        ring.addPath(inner.transformed(graphics::AffineTransform{-1, 0, 0, 1, reference.width, 0}));
        shadow_->setShadowPath(ring);
        shadow_->setBounds({0, 0, reference.width, reference.height});
        lastPathSize_ = reference;
        lastPathCornerRadius_ = radius;
    }
    shadow_->setPosition({bounds.width / 2, bounds.height / 2});
    // Stretches the reference ring to the current bounds: a reference 300 wide in bounds 600 wide
    // is scaled by 2.
    shadow_->setTransform(graphics::Transform3D::scale(bounds.width / reference.width, bounds.height / reference.height, 1));
}

// ---- Surface

Color BlockSurface::materialTint(const std::optional<BlockLiveBackdropConfiguration>& live, double progress) {
    if (!live) return Color::clear();
    const double d = live->darkness, p = clamp01(progress * 4);
    const double w = (1 - d) * 0.4 * p, k = d * p;
    // Merges a white veil of alpha w and a black veil of alpha k above it into one colour. With
    // darkness 0.5 and progress from 0.25 on, w is 0.2 and k is 0.5, so the alpha is 0.6 and the
    // grey 0.1 / 0.6, about 0.17.
    const double a = w + k - w * k;
    // At progress 0 both veils are empty, and the test avoids 0 / 0.
    const double g = a > 0 ? w * (1 - k) / a : 0;
    return Color::white(g, a);
}

// Rises evenly and stops at 0.98, so progress 0.5 gives 0.49.
double BlockSurface::frostedOpacity(double progress) { return progress <= 0 ? 0 : std::min(progress, 1.0) * 0.98; }

// Four times as fast as the expansion: progress 0.1 gives 0.4, and 0.25 or more gives 1.
double BlockSurface::liveBlurAlpha(double progress) { return progress <= 0 ? 0 : std::min(std::min(progress, 1.0) * 4, 1.0); }

std::shared_ptr<BlockSurface> BlockSurface::create(BlockSurfaceConfiguration configuration) {
    auto surface = make<BlockSurface>(Rect{});
    surface->shadow_ = BlockWindowShadowView::create();
    surface->liveBlur_ = ui::VisualEffectView::create();
    surface->liveBlur_->setMaterial(ui::VisualEffectView::Material::fullScreenUI);
    surface->liveBlur_->setBlendingMode(ui::VisualEffectView::BlendingMode::withinWindow);
    surface->liveBlur_->setState(ui::VisualEffectView::State::active);
    surface->liveBlur_->setAppearance(ui::Appearance::dark);
    surface->liveBlur_->setAlphaValue(0);
    surface->liveBlur_->layer()->setMasksToBounds(true);
    surface->frosted_ = FrostedBackdropView::create();
    surface->glass_ = BlockGlassSurfaceView::create();
    surface->tint_ = TintView::create();
    // The order of adding is the stacking order, shadow first and tint last. The casts give the
    // list the single element type it needs.
    for (const auto& part : {std::static_pointer_cast<ui::View>(surface->shadow_), std::static_pointer_cast<ui::View>(surface->liveBlur_),
                             surface->frosted_, std::static_pointer_cast<ui::View>(surface->glass_), surface->tint_})
        surface->addSubview(part);
    surface->configuration_ = std::move(configuration);
    // Must come after all the parts exist, since apply() uses each of them.
    surface->apply();
    return surface;
}

void BlockSurface::setConfiguration(BlockSurfaceConfiguration configuration) {
    configuration_ = std::move(configuration);
    apply();
}

void BlockSurface::apply() {
    const auto& c = configuration_;
    const double p = c.expansionProgress;
    // A live backdrop with blur 0 shows no blur view but still gets its tint below.
    const bool liveBlur = c.liveBackdrop && c.liveBackdrop->blur > 0;
    shadow_->setHidden(!c.showsWindowShadow);
    if (c.showsWindowShadow) shadow_->configure(c.cornerRadius, p, c.shadowReferenceSize, c.shadowReferenceCornerRadius);
    liveBlur_->setHidden(!liveBlur);
    if (liveBlur) {
        liveBlur_->setBlurRadius(c.liveBackdrop->blur * 96);
        liveBlur_->setAlphaValue(liveBlurAlpha(p));
        liveBlur_->layer()->setCornerRadius(std::max(c.cornerRadius, 0.0));
        liveBlur_->layer()->setCornerCurve(graphics::CornerStyle::continuous);
    }
    const bool frosted = c.backdrop && !c.backdrop->image.isNull();
    frosted_->setHidden(!frosted);
    // The cast relies on create() having put a FrostedBackdropView here. Passing no backdrop while
    // hidden also drops the picture held by the view.
    static_cast<FrostedBackdropView&>(*frosted_).setBackdrop(frosted ? c.backdrop : std::nullopt, c.cornerRadius);
    frosted_->setAlphaValue(frostedOpacity(p));
    glass_->setCornerRadius(c.cornerRadius);
    // Set before the progress, so that the show or hide decision on the next call already uses the
    // new handoff.
    if (glass_->handoff() != c.handoff) glass_->setHandoff(c.handoff);
    // Without a live blur the glass is given 0, so it is never hidden in favour of a blur that is
    // not there.
    glass_->setBlurProgress(liveBlur ? p : 0);
    tint_->setHidden(!c.liveBackdrop);
    static_cast<TintView&>(*tint_).setTint(materialTint(c.liveBackdrop, p), c.cornerRadius);
}

void BlockSurface::layout() {
    const Rect b = bounds();
    for (const auto& part : subviews()) part->setFrame(b);
}

}  // namespace vintrel
