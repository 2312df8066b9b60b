// The block glass gliding to its frames, stepped by the screen's frames.
#include "pager/GlassMotions.h"

#include <limits>
#include <utility>
#include <vector>

#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/View.h"

namespace vintrel {

using graphics::Rect;

namespace {

double lerp(double from, double to, double t) { return from + t * (to - from); }

Rect lerp(const Rect& from, const Rect& to, double t) {
    return {lerp(from.minX(), to.minX(), t), lerp(from.minY(), to.minY(), t), lerp(from.width(), to.width(), t),
            lerp(from.height(), to.height(), t)};
}

// Holds the first content layer of a moving glass still in the host: the glass slides over it.
void keepContentFixed(ui::View& view) {
    auto* glass = dynamic_cast<ui::GlassEffectView*>(&view);
    if (!glass || !glass->contentView()) return;
    const auto& sublayers = glass->contentView()->layer()->sublayers();
    if (sublayers.empty()) return;
    glass->contentView()->setFrame(glass->bounds());
    const auto& first = sublayers.front();
    // A glass at x 30 puts the layer at x -30 inside it, so the two cancel to 0 in the host
    // wherever the glass goes; the layer keeps its size.
    first->setFrame({-glass->frame().minX(), -glass->frame().minY(), first->frame().width(), first->frame().height()});
}

}  // namespace

GlassMotions::~GlassMotions() {
    if (frames_) layers::FrameTicker::shared().remove(frames_);
}

void GlassMotions::requestFrames() {
    // A set token means the frames already run; asking again would step twice a frame and lose the
    // token that removes the first request.
    if (frames_) return;
    // The frame ticker beats at the screen's rate, so motions step with the compositor.
    std::weak_ptr<GlassMotions> weak = weak_from_this();
    frames_ = layers::FrameTicker::shared().requestFrames([weak](double) {
        if (auto motions = weak.lock()) motions->step();
    });
}

void GlassMotions::step() {
    // Read nowhere, yet it must stay: completions run inside advance(), and stepAfterGlass() still
    // needs the pager after them.
    const auto pager = host().sharedPager();
    advance(layers::currentMediaTime());
    host().stepAfterGlass();
}

void GlassMotions::stopFramesIfIdle() {
    if (!motions_.empty() || host().hasOtherMotions() || !frames_) return;
    layers::FrameTicker::shared().remove(frames_);
    frames_ = 0;
}

void GlassMotions::advance(double now) {
    // Ended motions are erased after the loop, as erasing the current entry would break the
    // iteration. Nor may the host record a motion from inside it: an insertion can rehash the map.
    std::vector<const ui::View*> finished;
    std::vector<std::function<void()>> completions;
    {
        layers::ScopedTransaction transaction(true);
        for (auto& [key, motion] : motions_) {
            ui::View& view = *motion.view;
            // A view taken out of its superview ends its motion where it stands, short of the
            // target, but unlike with stop() its completion still runs.
            if (!view.superview()) {
                finished.push_back(key);
                if (motion.completion) completions.push_back(motion.completion);
                continue;
            }
            double p = (now - motion.startTime) / motion.duration;
            // Phrased to catch NaN too, which a zero duration gives at its starting instant (0 /
            // 0); any later time gives infinity, cut to 1 below.
            if (!(p > 0)) p = 0;
            if (p > 1) p = 1;
            double e = 0;
            // Smooth starts and ends at zero speed: 0.07 s into 0.28 s, p is 0.25 and e about
            // 0.16. It ignores reversesTiming, being its own mirror image. On the other curve a
            // reversed motion retraces the forward one: at p it stands where that one stood at 1 -
            // p.
            if (motion.timing == GlassPlacementTiming::smooth) e = p * p * (3 - 2 * p);
            else e = motion.reversesTiming ? 1 - glassTimingProgress(1 - p) : glassTimingProgress(p);

            const auto glass = glassOf(motion.view);
            view.setFrame(lerp(motion.startFrame, motion.targetFrame, e));
            if (motion.keepsContentFixedInHost) keepContentFixed(view);
            if (motion.startAlpha && motion.targetAlpha) view.setAlphaValue(lerp(*motion.startAlpha, *motion.targetAlpha, e));
            host().viewDidGlide(view);
            if (motion.startCornerRadius && motion.targetCornerRadius && glass)
                glass->setCornerRadius(lerp(*motion.startCornerRadius, *motion.targetCornerRadius, e));
            if (p >= 1) {
                // The curve never quite reaches 1: the last step lands exactly.
                view.setFrame(motion.targetFrame);
                if (motion.keepsContentFixedInHost) keepContentFixed(view);
                // Only the target is needed here, so a motion recorded without a starting alpha or
                // radius jumps to it on this step.
                if (motion.targetAlpha) view.setAlphaValue(*motion.targetAlpha);
                host().viewDidGlide(view);
                if (motion.targetCornerRadius && glass) glass->setCornerRadius(*motion.targetCornerRadius);
                finished.push_back(key);
                if (motion.completion) completions.push_back(motion.completion);
            }
        }
        host().stepWithGlass(now);
        // Motions that ended on this step are still in the map, so their last step is reported
        // too.
        if (!motions_.empty()) host().glassDidStep();
    }
    for (const ui::View* key : finished) motions_.erase(key);
    stopFramesIfIdle();
    // Completions run last, so one may record a new motion for its own view.
    for (const auto& completion : completions) completion();
}

void GlassMotions::record(GlassPlacementMotion motion) {
    if (!motion.view) return;
    // Taken before the move empties motion.view. The stored motion shares ownership of the view,
    // so its address cannot be reused while the entry lasts.
    const ui::View* key = motion.view.get();
    motions_.insert_or_assign(key, std::move(motion));
    requestFrames();
}

void GlassMotions::animate(const std::shared_ptr<ui::View>& view, const Rect& target, GlassMotionOptions options) {
    if (!view) return;
    const auto glass = glassOf(view);
    GlassPlacementMotion motion;
    motion.view = view;
    motion.startFrame = view->frame();  // where a running motion has put it this very moment
    motion.targetFrame = target;
    motion.startTime = layers::currentMediaTime();
    motion.duration = options.duration;
    if (options.cornerRadius) {
        if (glass) motion.startCornerRadius = glass->cornerRadius();
        motion.targetCornerRadius = options.cornerRadius;
    }
    if (options.alpha) {
        motion.startAlpha = view->alphaValue();
        motion.targetAlpha = options.alpha;
    }
    motion.reversesTiming = options.reversesTiming;
    motion.keepsContentFixedInHost = options.keepsContentFixedInHost;
    motion.timing = options.timing;
    motion.completion = std::move(options.completion);
    record(std::move(motion));
}

void GlassMotions::move(const std::shared_ptr<ui::View>& view, const Rect& target) {
    animate(view, target, GlassMotionOptions{});
}

void GlassMotions::stop(const ui::View* view) {
    motions_.erase(view);
    stopFramesIfIdle();
}

bool GlassMotions::stopAllBut(const ui::View* kept) {
    // The copy keeps its start time and frame, so the kept motion goes on mid-curve instead of
    // starting over.
    std::optional<GlassPlacementMotion> keptMotion;
    if (kept)
        if (const auto found = motions_.find(kept); found != motions_.end()) keptMotion = found->second;
    motions_.clear();
    if (keptMotion) motions_.emplace(kept, std::move(*keptMotion));
    stopFramesIfIdle();
    return keptMotion.has_value();
}

void GlassMotions::finishAll() {
    // Infinity puts p at 1, so each view still in a superview lands on its target; stepWithGlass()
    // gets infinity too. Motions recorded by the completions are dropped by the clear below.
    advance(std::numeric_limits<double>::infinity());
    motions_.clear();
    if (frames_) {
        layers::FrameTicker::shared().remove(frames_);
        frames_ = 0;
    }
}

// Stopping or finishing motions leaves these entries alone; they hold until forgetTargets() or a
// new setTarget() for the view.
std::optional<Rect> GlassMotions::target(const ui::View& view) const {
    const auto found = targets_.find(&view);
    if (found == targets_.end()) return std::nullopt;
    return found->second;
}

}  // namespace vintrel
