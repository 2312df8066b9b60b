#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vintrel::layers {

// The beat of the screen: runs frames at the refresh rate while any animation runs, while a
// client asks for frames, and once after any layer changes. Each frame first brings the
// animations up to date (starts, ends, removals and their delegates), then calls the
// callbacks with the frame's media time: the requests, which move things, then the observers,
// which draw them (the windows), then the requests that wait for the drawing. So every window
// draws one state of a frame: drawn before a motion's step, a window showed that step a frame
// after another window drawn later, and what they hand over between them showed missing or
// twice. Frames are posted to the main queue, so a test steps them by advancing its manual
// clock and draining the queue, or calls `step()`.
class FrameTicker {
public:
    using Token = std::uint64_t;  // 0 is never a valid token
    using Callback = std::function<void(double mediaTime)>;

    static FrameTicker& shared();

    double refreshRate() const { return refreshRate_; }
    // Frames per second of the screen; values that are not positive and finite are ignored.
    void setRefreshRate(double framesPerSecond);

    // Told of every frame while the ticker runs for whatever reason (the compositor's hook).
    Token addFrameObserver(Callback callback);
    struct RequestOptions {
        // Called once the frame's observers (the windows) have drawn and their frames are on
        // screen, not before.
        bool afterDrawing = false;
    };
    // Called every frame, and keeps the ticker running, until removed.
    Token requestFrames(Callback callback) { return requestFrames(std::move(callback), RequestOptions()); }
    Token requestFrames(Callback callback, RequestOptions options);
    // Removes an observer or a request; unknown tokens are ignored.
    void remove(Token token);

    bool isRunning() const;
    // No animation runs and nothing has changed since the last frame began: the next frame
    // would draw what the last one did. Clients asking for frames may keep the ticker running.
    bool isAtRest() const;
    // Runs one frame now.
    void step();
    // Within a frame's moving and drawing callbacks. What the frame's windows paint goes on
    // screen together once they have all painted, through the hook set here (the windows'
    // own), called then.
    bool isInFrame() const { return frameDepth_ > 0; }
    void setFrameEnd(std::function<void()> end) { frameEnd_ = std::move(end); }

    // Private to platform/layers: something wants painting or animating.
    void wake(bool oneFrame);

private:
    FrameTicker() = default;
    // The order of a frame's callbacks.
    enum class Stage { moving, drawing, afterDrawing };
    struct Entry {
        Token token;
        Callback callback;
        bool keepsRunning;
        Stage stage;
    };
    void schedule();
    void tick();

    double refreshRate_ = 60;
    std::vector<Entry> entries_;
    Token nextToken_ = 1;
    bool framePending_ = false;
    int frameDepth_ = 0;
    std::function<void()> frameEnd_;
    bool scheduled_ = false;
    std::uint64_t scheduledToken_ = 0;  // the posted frame, while scheduled_
    double scheduledDue_ = 0;           // its due time on the clock it was posted with
    // When the last frame run was due: the next keeps to that beat, not to when it ran.
    std::optional<double> lastBeat_;
    // When the last frame run ended: a frame asked for a period or more after it starts a motion.
    std::optional<double> lastFrameEnded_;
};

}  // namespace vintrel::layers
