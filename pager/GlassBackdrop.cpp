// Moving glass would blur what lies beneath it again on every frame of a page turn. While
// only the launcher's backdrop lies beneath the pager and nothing there changes, the block
// glass shows that backdrop blurred once instead, held still on screen while the glass slides
// over it. Anything that could make the picture wrong (a change or animation beneath, a
// transform above the pages, edit mode, a drag) puts the live blur back.
#include "pager/GlassBackdrop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pager/PlacementMotion.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/View.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr const char* kSampledBackdropName = "glassSampledBackdrop";
constexpr const char* kSampledBackdropTurnKey = "pageTransition";

// A layer's anchor point in its own bounds space.
Point anchorInBounds(const layers::Layer& layer) {
    const Rect& b = layer.bounds();
    const Point& a = layer.anchorPoint();
    return {b.minX() + a.x * b.width(), b.minY() + a.y * b.height()};
}

// From `layer`'s bounds space to the space its root is placed in, where the picture is drawn:
// through every layer's place in its superlayer and every sublayer transform on the way (the
// window's content scaled to the screen), without the layers' own transforms: the strip's
// translation is undone apart, and signature() allows no other.
graphics::AffineTransform untransformedToRootSpace(const std::shared_ptr<layers::Layer>& layer) {
    using graphics::AffineTransform;
    AffineTransform result;
    for (auto l = layer; l; l = l->superlayer()) {
        const Point anchor = anchorInBounds(*l);
        result = result.concatenating(AffineTransform::translation(l->position().x - anchor.x, l->position().y - anchor.y));
        const auto up = l->superlayer();
        if (!up || up->sublayerTransform().isIdentity()) continue;
        const Point upAnchor = anchorInBounds(*up);
        result = result.concatenating(AffineTransform::translation(-upAnchor.x, -upAnchor.y)
                                          .concatenating(up->sublayerTransform().affine())
                                          .concatenating(AffineTransform::translation(upAnchor.x, upAnchor.y)));
    }
    return result;
}

std::shared_ptr<layers::Layer> rootOf(const std::shared_ptr<layers::Layer>& layer) {
    auto root = layer;
    while (auto up = root->superlayer()) root = up;
    return root;
}

bool isIdentity(const graphics::Transform3D& t) { return t == graphics::Transform3D::identity(); }

// Whether anything in the subtree animates now.
bool animates(const layers::Layer& layer, double now) {
    if (layer.hasUnfinishedAnimations(now)) return true;
    for (const auto& sub : layer.sublayers())
        if (animates(*sub, now)) return true;
    return false;
}

// The picture a clear glass shows in place of its live blur, when it has one.
std::shared_ptr<layers::Layer> sampledBackdrop(const layers::Layer& glass) {
    for (const auto& sub : glass.sublayers())
        if (sub->name() == kSampledBackdropName) return sub;
    return nullptr;
}

// The sublayers of `parent` painted before `child`: lower z, or equal z and earlier.
std::vector<std::shared_ptr<layers::Layer>> beneath(const layers::Layer& parent, const layers::Layer* child) {
    std::vector<std::shared_ptr<layers::Layer>> result;
    const auto& subs = parent.sublayers();
    const auto self = std::find_if(subs.begin(), subs.end(), [&](const auto& l) { return l.get() == child; });
    if (self == subs.end()) return result;
    const double z = (*self)->zPosition();
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        if (it == self) continue;
        const double other = (*it)->zPosition();
        if (other < z || (other == z && it < self)) result.push_back(*it);
    }
    return result;
}

}  // namespace

GlassBackdrop::~GlassBackdrop() {
    if (observer_) layers::FrameTicker::shared().remove(observer_);
}

std::optional<std::uint64_t> GlassBackdrop::signature() const {
    // Unusable while the pages are edited or dragged over: tiles may pass under the glass.
    if (host().tilesMayPassUnderGlass()) return std::nullopt;
    const double now = layers::currentMediaTime();
    std::uint64_t signature = 1469598103934665603ULL;
    auto mixIn = [&](std::uint64_t v) { signature = (signature ^ v) * 1099511628211ULL; };
    const auto pager = host().pagerLayer();
    const layers::Layer* child = pager.get();
    // Between the pages and the pager, and above the pager, nothing may move or scale them.
    for (auto l = host().glassPages().layer(); l && l.get() != pager.get(); l = l->superlayer())
        if (l != host().strip().layer() && !isIdentity(l->transform())) return std::nullopt;
    for (auto parent = pager->superlayer(); parent; child = parent.get(), parent = parent->superlayer()) {
        if (!isIdentity(child->transform()) || child->hasUnfinishedAnimations(now)) return std::nullopt;
        mixIn(parent->changeCount());
        for (const auto& under : beneath(*parent, child)) {
            if (animates(*under, now)) return std::nullopt;
            mixIn(under->subtreeChangeCount());
            mixIn(reinterpret_cast<std::uintptr_t>(under.get()));
        }
        if (!parent->superlayer() && (parent->hasUnfinishedAnimations(now) || !isIdentity(parent->transform())))
            return std::nullopt;
    }
    mixIn(static_cast<std::uint64_t>(std::llround(host().displayScale() * 1000)));
    return signature;
}

void GlassBackdrop::render() {
    const auto pager = host().pagerLayer();
    const auto root = rootOf(pager);
    const Rect frame = root->frame();
    const double scale = host().displayScale();
    const int w = static_cast<int>(std::ceil(frame.width() * scale));
    const int h = static_cast<int>(std::ceil(frame.height() * scale));
    picture_ = {};
    if (root == pager || w <= 0 || h <= 0 || static_cast<double>(w) * h > 64e6) return;
    // A blur this wide keeps no fine detail: what lies beneath is drawn and blurred at one
    // pixel per point and widened once to the screen's density.
    const int lw = static_cast<int>(std::ceil(frame.width())), lh = static_cast<int>(std::ceil(frame.height()));
    graphics::BitmapContext bitmap(lw, lh, 1);
    // What lies beneath the pager, and only that: an overlay over the pages (the settings, an
    // opened block) is no part of what its glass shows, and would outstay it here.
    bitmap.painter().translate(-frame.minX(), -frame.minY());
    layers::Compositor::renderTreeBeneath(*root, *pager, bitmap.painter());
    // The glass's radius is in the pages' points, which the window may show scaled.
    const graphics::AffineTransform pages = untransformedToRootSpace(host().strip().layer());
    const double sigma = ui::GlassEffectView::blurRadius(ui::GlassEffectView::Style::clear) *
                         std::sqrt(std::abs(pages.a * pages.d - pages.b * pages.c));
    graphics::BitmapContext washed(w, h, scale);
    washed.painter().drawImage(graphics::gaussianBlur(bitmap.makeImage(), sigma), Rect(0, 0, frame.width(), frame.height()));
    // The clear glass's own wash, drawn over the picture once.
    washed.painter().fill(Rect(0, 0, frame.width(), frame.height()), graphics::Color::white(1, 0.08));
    picture_ = washed.makeImage();
}

void GlassBackdrop::refresh() {
    foundation::MainQueue::cancel(stillToken_);  // this refresh is the one it waited for
    stillToken_ = 0;
    const auto current = signature();
    if (!current) {
        useLiveBlur();
        return;
    }
    if (current != signature_ || picture_.isNull()) {
        render();
        signature_ = current;
    }
    if (picture_.isNull()) {
        useLiveBlur();
        return;
    }
    layers::ScopedTransaction transaction(true);
    for (const auto& blockView : host().glassPages().subviews()) {
        auto glass = glassOf(blockView);
        if (!glass || glass->style() != ui::GlassEffectView::Style::clear) continue;
        auto& l = *glass->layer();
        std::shared_ptr<layers::Layer> sampled = sampledBackdrop(l);
        if (!sampled) {
            sampled = layers::Layer::create();
            sampled->setName(kSampledBackdropName);
            sampled->setContentsGravity(layers::ContentsGravity::resize);
            l.insertSublayer(sampled, 0);
        }
        sampled->setContents(picture_);
        sampled->setContentsScale(host().displayScale());
        l.setBackdropBlur(std::nullopt);
        l.setBackgroundColor(graphics::Color::clear());
    }
    position();
}

// A rebuild may be one frame of the launcher opening or closing, when everything beneath
// the pager changes on every frame: drawing all of it again and blurring it there would make
// that frame many times late, for a picture the next frame throws away. After a rebuild a
// stale picture gives way to the live blur, and is made again once things have stayed still
// for a moment (or at once when pages start to turn).
void GlassBackdrop::refreshOnceStill() {
    constexpr double stillSeconds = 0.25;
    const auto current = signature();
    if (current && current == signature_ && !picture_.isNull()) {
        refresh();  // the picture holds: the rebuilt glass shows it
        return;
    }
    foundation::MainQueue::cancel(stillToken_);
    stillToken_ = 0;
    useLiveBlur();
    if (!current) return;
    std::weak_ptr<GlassBackdrop> weak = weak_from_this();
    stillToken_ = foundation::MainQueue::postAfter(stillSeconds, [weak] {
        auto backdrop = weak.lock();
        if (!backdrop) return;
        backdrop->stillToken_ = 0;
        if (backdrop->host().isOnScreen()) backdrop->refresh();
    });
}

void GlassBackdrop::useLiveBlur() {
    signature_.reset();
    layers::ScopedTransaction transaction(true);
    for (const auto& blockView : host().glassPages().subviews()) {
        auto glass = glassOf(blockView);
        if (!glass) continue;
        if (const auto sampled = sampledBackdrop(*glass->layer())) {
            sampled->removeFromSuperlayer();
            glass->setStyle(glass->style());  // the glass draws its blur and wash again
        }
    }
}

void GlassBackdrop::position() {
    if (!signature_) return;
    const auto root = rootOf(host().pagerLayer());
    const Rect rootFrame = root->frame();
    // The pages' translation is undone, so the picture stays still on screen.
    const double pagesTranslation = host().strip().layer()->transform().m41;
    layers::ScopedTransaction transaction(true);
    for (const auto& blockView : host().glassPages().subviews()) {
        auto glass = glassOf(blockView);
        if (!glass) continue;
        const auto sampled = sampledBackdrop(*glass->layer());
        if (!sampled) continue;
        if (glass->layer()->backdropBlur()) {
            // The glass was styled again: it blurs live, and the picture goes.
            sampled->removeFromSuperlayer();
            glass->setStyle(glass->style());
            continue;
        }
        const graphics::AffineTransform toRootSpace = untransformedToRootSpace(glass->layer());
        if (!toRootSpace.isInvertible()) continue;
        sampled->removeAnimation(kSampledBackdropTurnKey);
        sampled->setTransform(graphics::Transform3D::identity());
        sampled->setFrame(toRootSpace.inverted().apply(rootFrame));
        sampled->setTransform(graphics::Transform3D::translation(-pagesTranslation, 0));
    }
}

void GlassBackdrop::mirrorPageTurn(const layers::BasicAnimation& turn) {
    if (!signature_) return;
    auto mirror = std::static_pointer_cast<layers::BasicAnimation>(turn.copy());
    mirror->setDelegate(nullptr);
    auto negate = [](const std::optional<layers::AnimationValue>& v) -> std::optional<layers::AnimationValue> {
        if (!v) return std::nullopt;
        if (const double* x = v->get<double>()) return layers::AnimationValue(-*x);
        return v;
    };
    mirror->setFromValue(negate(turn.fromValue()));
    mirror->setToValue(negate(turn.toValue()));
    for (const auto& blockView : host().glassPages().subviews())
        if (auto glass = glassOf(blockView))
            if (const auto sampled = sampledBackdrop(*glass->layer())) {
                sampled->setTransform(graphics::Transform3D::translation(-host().strip().layer()->transform().m41, 0));
                sampled->addAnimation(mirror, kSampledBackdropTurnKey);
            }
}

void GlassBackdrop::watch() {
    if (observer_) return;
    std::weak_ptr<GlassBackdrop> weak = weak_from_this();
    observer_ = layers::FrameTicker::shared().addFrameObserver([weak](double) {
        auto backdrop = weak.lock();
        if (!backdrop || !backdrop->signature_) return;
        // Something beneath changed or moves: the live blur shows it.
        if (backdrop->signature() != backdrop->signature_) backdrop->useLiveBlur();
    });
}

}  // namespace vintrel
