#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "pager/PlacementMotion.h"
#include "platform/graphics/Geometry.h"
#include "platform/layers/FrameTicker.h"

namespace vintrel::ui {
class View;
}

namespace vintrel {

// One running motion of a view (a block's container or glass) toward a frame.
struct GlassPlacementMotion {
    std::shared_ptr<ui::View> view;
    graphics::Rect startFrame;  // superview coordinates
    graphics::Rect targetFrame;
    double startTime = 0;  // media time
    double duration = 0;
    std::optional<double> startCornerRadius, targetCornerRadius;
    std::optional<double> startAlpha, targetAlpha;
    bool reversesTiming = false;
    // Keeps the glass's first content layer still in the host while the glass moves.
    bool keepsContentFixedInHost = false;
    GlassPlacementTiming timing = GlassPlacementTiming::standard;
    std::function<void()> completion;  // run once when the motion ends
};

// Owns the glass motions of the pages (each block glass gliding to a frame), where the drag layout
// last sent each glass, and the frames that step them. It asks the pager only through Host.
class GlassMotions : public std::enable_shared_from_this<GlassMotions> {
public:
    // What the glass motions may ask of the pager that drives them.
    class Host {
    public:
        virtual ~Host() = default;
        // Held through a frame, whose completions may let the pager go.
        virtual std::shared_ptr<const void> sharedPager() const = 0;
        // A view took a step of its glide: what is drawn beside it (a resized block's chrome)
        // follows.
        virtual void viewDidGlide(ui::View& view) = 0;
        // Other motions that step on the same frames (a resize's icons, a held item kept under
        // the pointer while the pages turn): whether any runs, a step taken with the glass's in
        // one transaction, and a step once the glass's have all been taken.
        virtual bool hasOtherMotions() const = 0;
        virtual void stepWithGlass(double now) = 0;
        virtual void stepAfterGlass() = 0;
        // Glass moved in a step: what it shows of the backdrop is placed again.
        virtual void glassDidStep() = 0;
    };

    static std::shared_ptr<GlassMotions> create(std::unique_ptr<Host> host) {
        return std::make_shared<GlassMotions>(std::move(host));
    }
    explicit GlassMotions(std::unique_ptr<Host> host) : host_(std::move(host)) {}
    ~GlassMotions();

    // Records a motion from the view's present frame (radius and alpha too when a target is
    // given), replacing the view's running one, whose completion then never runs. Nothing
    // moves before the next frame.
    void animate(const std::shared_ptr<ui::View>& view, const graphics::Rect& target, GlassMotionOptions options);
    // A 0.28 s standard motion to `target`.
    void move(const std::shared_ptr<ui::View>& view, const graphics::Rect& target);
    // Stores a complete motion under its view and starts the frames.
    void record(GlassPlacementMotion motion);
    // One step of every motion, at the media time `now`.
    void advance(double now);
    const std::unordered_map<const ui::View*, GlassPlacementMotion>& motions() const { return motions_; }
    // The view's motion stops where it is; its completion never runs. The frames stop when
    // nothing is left to step.
    void stop(const ui::View* view);
    // Every motion stops where it is, their completions never run, but the motion of `kept`
    // (when given) goes on; the frames stop when nothing is left to step. True when `kept`
    // had one.
    bool stopAllBut(const ui::View* kept);
    // Every motion ends where it was going, its completion run, and the frames stop.
    void finishAll();

    // ---- The frames that step the motions and the others
    void requestFrames();
    void stopFramesIfIdle();
    bool hasFrames() const { return frames_ != 0; }

    // ---- Where the drag layout last sent each glass view
    const std::unordered_map<const ui::View*, graphics::Rect>& targets() const { return targets_; }
    std::optional<graphics::Rect> target(const ui::View& view) const;
    void setTarget(const ui::View& view, const graphics::Rect& frame) { targets_.insert_or_assign(&view, frame); }
    void forgetTargets() { targets_.clear(); }

private:
    Host& host() const { return *host_; }
    void step();

    std::unique_ptr<Host> host_;
    std::unordered_map<const ui::View*, GlassPlacementMotion> motions_;
    std::unordered_map<const ui::View*, graphics::Rect> targets_;
    layers::FrameTicker::Token frames_ = 0;
};

}  // namespace vintrel
