#include "platform/layers/FrameTicker.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Layer.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/TransactionTracking.h"

namespace vintrel::layers {

namespace {

std::vector<std::weak_ptr<Layer>>& animatingLayers() {
    static std::vector<std::weak_ptr<Layer>> layers;
    return layers;
}

}  // namespace

namespace detail {

void registerAnimatingLayer(const std::shared_ptr<Layer>& layer) {
    auto& layers = animatingLayers();
    bool known = std::any_of(layers.begin(), layers.end(), [&](const auto& weak) { return weak.lock() == layer; });
    if (!known) layers.push_back(layer);
    FrameTicker::shared().wake(false);
}

void processAnimations(double time) {
    auto layers = std::move(animatingLayers());
    animatingLayers().clear();
    std::vector<Layer::AnimationEvent> events;
    std::vector<std::weak_ptr<Layer>> stillRunning;
    for (auto& weak : layers) {
        auto layer = weak.lock();
        if (layer && layer->processAnimations(time, events)) stillRunning.push_back(weak);
    }
    // Layers that got animations meanwhile were registered again; keep both lists.
    auto& registry = animatingLayers();
    for (auto& weak : stillRunning) {
        auto layer = weak.lock();
        bool known = std::any_of(registry.begin(), registry.end(), [&](const auto& w) { return w.lock() == layer; });
        if (!known) registry.push_back(weak);
    }
    // Delegates hear about it only once the bookkeeping is consistent, since they may add or
    // remove animations themselves.
    for (auto& event : events) {
        if (event.didStart) event.delegate->animationDidStart(*event.animation);
        else event.delegate->animationDidStop(*event.animation, event.finished);
    }
}

bool hasRunningAnimations() {
    auto& layers = animatingLayers();
    return std::any_of(layers.begin(), layers.end(), [](const auto& weak) { return !weak.expired(); });
}

void requestFrame() { FrameTicker::shared().wake(true); }

}  // namespace detail

FrameTicker& FrameTicker::shared() {
    static FrameTicker ticker;
    return ticker;
}

void FrameTicker::setRefreshRate(double framesPerSecond) {
    if (std::isfinite(framesPerSecond) && framesPerSecond > 0) refreshRate_ = framesPerSecond;
}

FrameTicker::Token FrameTicker::addFrameObserver(Callback callback) {
    Token token = nextToken_++;
    entries_.push_back({token, std::move(callback), false, Stage::drawing});
    return token;
}

FrameTicker::Token FrameTicker::requestFrames(Callback callback, RequestOptions options) {
    Token token = nextToken_++;
    entries_.push_back({token, std::move(callback), true, options.afterDrawing ? Stage::afterDrawing : Stage::moving});
    schedule();
    return token;
}

void FrameTicker::remove(Token token) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.token == token; });
}

bool FrameTicker::isRunning() const {
    return framePending_ || detail::hasRunningAnimations() ||
           std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.keepsRunning; });
}

bool FrameTicker::isAtRest() const { return !framePending_ && !detail::hasRunningAnimations(); }

void FrameTicker::wake(bool oneFrame) {
    if (oneFrame) framePending_ = true;
    schedule();
}

void FrameTicker::schedule() {
    const double now = foundation::Clock::shared()->uptime();
    // A frame is never more than one period away. One due later was posted against another
    // clock (the shared clock was replaced) and would hold every frame back until then.
    if (scheduled_ && scheduledDue_ > now + 1 / refreshRate_ && foundation::MainQueue::cancel(scheduledToken_))
        scheduled_ = false;
    // A frame thrown away with the rest of the queue (tests reset it) will never tick.
    if (scheduled_ && !foundation::MainQueue::isPending(scheduledToken_)) scheduled_ = false;
    if (scheduled_ || !isRunning()) return;
    const double period = 1 / refreshRate_;
    // A frame is due a period after the last one was due. Counted from when the last one ran,
    // every frame would come late by the timer's rounding and the queue's wait, and a motion
    // would run short of the screen's rate. A frame that ran more than half a period late (a
    // long frame, or the first of a motion) starts the beat afresh rather than hurrying the
    // next ones to catch up; nor is a beat from another clock kept.
    double beat = now + period;
    if (lastBeat_ && *lastBeat_ <= now && now - *lastBeat_ <= period / 2) beat = *lastBeat_ + period;
    // The first frame of a motion, asked for with nothing drawn for a period or more, runs once
    // the current event is handled: the screen has refreshed since the last frame, and waiting a
    // period put that much between a click or a key and the first thing it changed.
    else if (!lastFrameEnded_ || *lastFrameEnded_ > now || now - *lastFrameEnded_ >= period) beat = now;
    scheduled_ = true;
    scheduledDue_ = beat;
    scheduledToken_ = foundation::MainQueue::postAfter(beat - now, [] { FrameTicker::shared().tick(); });
}

void FrameTicker::tick() {
    scheduled_ = false;
    lastBeat_ = scheduledDue_;
    step();
    lastFrameEnded_ = foundation::Clock::shared()->uptime();
    schedule();
}

void FrameTicker::step() {
    double time = currentMediaTime();
    framePending_ = false;
    std::vector<Token> tokens[3];
    const auto call = [&](Stage stage) {
        for (Token token : tokens[static_cast<int>(stage)]) {
            auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
            if (found == entries_.end()) continue;
            Callback callback = found->callback;
            callback(time);
        }
    };
    {
        ++frameDepth_;
        struct Ended {
            int& depth;
            ~Ended() { --depth; }
        } ended{frameDepth_};
        detail::processAnimations(time);
        // Callbacks may add or remove entries; call those present when the frame began.
        for (const auto& entry : entries_) tokens[static_cast<int>(entry.stage)].push_back(entry.token);
        call(Stage::moving);
        call(Stage::drawing);
    }
    if (frameDepth_ == 0 && frameEnd_) frameEnd_();
    call(Stage::afterDrawing);
}

}  // namespace vintrel::layers
