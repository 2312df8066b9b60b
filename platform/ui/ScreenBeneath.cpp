#include "platform/ui/ScreenBeneathPrivate.h"

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Screen.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

namespace {

// The captures of the windows on screen now, newest last.
std::vector<const ScreenBeneath*>& capturing() {
    static auto* list = new std::vector<const ScreenBeneath*>();
    return *list;
}

std::uint64_t blurredLevels = 0;

// Sampled rather than read whole: a capture is all black only when every sample is.
bool isAllBlack(const graphics::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    for (int y = 0; y < h; y += std::max(1, h / 64))
        for (int x = 0; x < w; x += std::max(1, w / 64)) {
            auto p = image.pixel(x, y);
            if (p.r || p.g || p.b) return false;
        }
    return true;
}

// Whether a capture taken with `kept` as the earlier one found the same pixels over the same
// part of the screen: the capture then holds the kept picture itself (see ScreenCapture). A
// desktop that did not change between two shows gives the same capture, and what was made of
// the last one (its blurs, the pictures of glass over it) still holds.
bool samePixels(const std::optional<ScreenCapture>& taken, const std::optional<ScreenCapture>& kept) {
    if (!taken || !kept) return !taken && !kept;
    return taken->frame == kept->frame && taken->image.isSameImage(kept->image);
}

// `image`, laid over `frame` (filling it), blurred by `radius` points. Safe on workers.
graphics::Image blurredLevel(const graphics::Image& image, const graphics::Rect& frame, double radius) {
    // Pixels per point of the picture as it is laid over its frame.
    const double density = frame.width() > 0 && frame.height() > 0
                               ? std::max(image.pixelWidth() / frame.width(), image.pixelHeight() / frame.height())
                               : image.scale();
    const double sigma = radius * density;
    // Reduced until the blur spans about three pixels: the result looks the same.
    const int reduction = std::max(1, int(sigma / 3));
    const int w = std::max(1, image.pixelWidth() / reduction), h = std::max(1, image.pixelHeight() / reduction);
    graphics::Image small = reduction > 1 ? image.resized(w, h) : image;
    return graphics::gaussianBlur(small, sigma / reduction).withScale(image.scale() / reduction);
}

}  // namespace

// A level being blurred on a worker. Whoever takes it from `queued` makes it: the worker, or
// the painting thread when a frame needs the level before a worker came to it (the pool may
// be busy with scans), so a frame never waits behind unrelated work.
struct ScreenBeneath::PendingLevel {
    enum class State { queued, taken, finished };
    std::mutex mutex;
    std::condition_variable finished;
    State state = State::queued;
    graphics::Image image;

    bool take() {
        const std::lock_guard lock(mutex);
        if (state != State::queued) return false;
        state = State::taken;
        return true;
    }
    void finish(graphics::Image made) {
        {
            const std::lock_guard lock(mutex);
            image = std::move(made);
            state = State::finished;
        }
        finished.notify_all();
    }
    graphics::Image wait() {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return state == State::finished; });
        return image;
    }
};

std::optional<ScreenCapture> ScreenCapture::current() {
    auto& list = capturing();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->hasCapture()) return (*it)->currentCapture();
    return std::nullopt;
}

namespace {
graphics::Rect rootPixels(const graphics::Rect& frame, double scale) {
    const graphics::Rect topDown = Screen::toTopDown(frame);
    return {topDown.minX() * scale, topDown.minY() * scale, topDown.width() * scale, topDown.height() * scale};
}
}  // namespace

std::optional<ScreenCapture> ScreenCapture::capture(const graphics::Rect& frame, double scale,
                                                   const std::optional<ScreenCapture>& previous) {
    if (!xwindow::available() || frame.isEmpty()) return std::nullopt;
    const bool comparable = previous && previous->frame == frame && previous->image.scale() == scale;
    graphics::Image image = xwindow::captureRoot(rootPixels(frame, scale), comparable ? previous->image : graphics::Image());
    if (image.isNull()) return std::nullopt;
    return ScreenCapture{image.withScale(scale), frame};
}

void ScreenCapture::prepare(const graphics::Rect& frame, double scale) {
    if (xwindow::available() && !frame.isEmpty()) xwindow::prepareCapture(rootPixels(frame, scale));
}

std::uint64_t ScreenCapture::sharedMemoryCaptures() { return xwindow::capturesThroughSharedMemory(); }

bool WindowSystem::hasCompositingManager() { return xwindow::hasCompositingManager(); }

ScreenBeneath::ScreenBeneath(layers::Layer& root)
    : root_(root), picture_(layers::Layer::create()), blend_(layers::Layer::create()) {
    picture_->setName("screenBeneath");
    blend_->setName("screenBeneathBlend");
    for (auto& layer : {picture_, blend_}) {
        layer->setContentsGravity(layers::ContentsGravity::resizeAspectFill);
        layer->setHidden(true);
    }
    root_.insertSublayer(picture_, 0);
    root_.insertSublayer(blend_, 1);
}

ScreenBeneath::~ScreenBeneath() {
    dropLevels();
    auto& list = capturing();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void ScreenBeneath::capture(const graphics::Rect& frame, double scale) {
    auto taken = ScreenCapture::capture(frame, scale, kept_ ? capture_ : std::nullopt);
    if (taken && isAllBlack(taken->image)) taken.reset();
    const bool same = kept_ && samePixels(taken, capture_);
    kept_ = false;
    if (!same) capture_ = std::move(taken);
    if (!capture_) {
        static bool logged = false;
        if (!logged) foundation::log("No picture of the screen beneath the launcher; the desktop picture stands in");
        logged = true;
    }
    auto& list = capturing();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (capture_) list.push_back(this);
    windowFrame_ = frame;
    if (!same) {
        dropLevels();
        if (preparedRadius_ > 0) startLevels(preparedRadius_);
    }
    show();
}

void ScreenBeneath::leaveScreen() {
    auto& list = capturing();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    kept_ = true;
}

void ScreenBeneath::drop() {
    kept_ = false;
    if (!capture_) return;
    capture_.reset();
    auto& list = capturing();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    dropLevels();
    show();
}

void ScreenBeneath::setFallback(graphics::Image picture, const graphics::Rect& frame) {
    if (picture == fallback_ && frame == fallbackFrame_) return;
    fallback_ = std::move(picture);
    fallbackFrame_ = frame;
    if (!capture_) {
        dropLevels();
        if (preparedRadius_ > 0) startLevels(preparedRadius_);
    }
    show();
}

void ScreenBeneath::setBlurRadius(int radius) {
    radius = std::max(radius, 0);
    if (radius == radius_) return;
    radius_ = radius;
    showRadius();
}

void ScreenBeneath::place(const graphics::Rect& windowFrame) {
    if (windowFrame == windowFrame_) return;
    windowFrame_ = windowFrame;
    show();
}

void ScreenBeneath::prepareLevels(int radius) {
    preparedRadius_ = std::max(radius, 0);
    startLevels(preparedRadius_);
}

void ScreenBeneath::startLevels(int radius) {
    const graphics::Image& image = capture_ ? capture_->image : fallback_;
    const graphics::Rect& frame = capture_ ? capture_->frame : fallbackFrame_;
    if (image.isNull() || radius <= 0) return;
    if (levels_.empty()) levels_.resize(std::size(levelRadii));
    // A radius between two levels shows both; the first level at or past it is the last needed.
    for (std::size_t i = 1; i < std::size(levelRadii); ++i) {
        Level& entry = levels_[i];
        if (entry.image.isNull() && !entry.pending) {
            entry.pending = std::make_shared<PendingLevel>();
            foundation::GlobalQueue::async([pending = entry.pending, image, frame, radius = levelRadii[i]] {
                if (pending->take()) pending->finish(blurredLevel(image, frame, radius));
            });
            ++blurredLevels;
        }
        if (levelRadii[i] >= radius) break;
    }
}

void ScreenBeneath::dropLevels() {
    // Work not yet begun is left undone; work under way finishes into a slot no one reads.
    for (Level& entry : levels_)
        if (entry.pending && entry.pending->take()) entry.pending->finish({});
    levels_.clear();
}

std::uint64_t ScreenBeneath::levelsBlurred() { return blurredLevels; }

const graphics::Image& ScreenBeneath::level(std::size_t index) {
    const graphics::Image& image = capture_ ? capture_->image : fallback_;
    const graphics::Rect& frame = capture_ ? capture_->frame : fallbackFrame_;
    if (levels_.empty()) levels_.resize(std::size(levelRadii));
    if (index == 0 || image.isNull()) return image;
    Level& entry = levels_[index];
    if (entry.image.isNull()) {
        if (!entry.pending) {
            entry.image = blurredLevel(image, frame, levelRadii[index]);
            ++blurredLevels;
        } else if (entry.pending->take()) {
            entry.image = blurredLevel(image, frame, levelRadii[index]);
            entry.pending->finish(entry.image);
        } else {
            entry.image = entry.pending->wait();
        }
        entry.pending.reset();
    }
    return entry.image;
}

void ScreenBeneath::show() {
    layers::ScopedTransaction transaction(true);
    const graphics::Image& image = capture_ ? capture_->image : fallback_;
    const graphics::Rect& frame = capture_ ? capture_->frame : fallbackFrame_;
    const graphics::Rect placed = frame.offsetBy(-windowFrame_.minX(), -windowFrame_.minY());
    for (auto& layer : {picture_, blend_}) {
        layer->setFrame(placed);
        layer->setHidden(image.isNull());
    }
    showRadius();
}

void ScreenBeneath::showRadius() {
    layers::ScopedTransaction transaction(true);
    const graphics::Image& image = capture_ ? capture_->image : fallback_;
    if (image.isNull()) {
        picture_->setContents({});
        blend_->setContents({});
        return;
    }
    const std::size_t last = std::size(levelRadii) - 1;
    const double radius = std::min<double>(radius_, levelRadii[last]);
    std::size_t lower = 0;
    while (lower < last && levelRadii[lower + 1] <= radius) ++lower;
    const graphics::Image& base = level(lower);
    picture_->setContents(base);
    picture_->setContentsScale(base.scale());
    const double t = lower == last ? 0 : (radius - levelRadii[lower]) / (levelRadii[lower + 1] - levelRadii[lower]);
    blend_->setHidden(t <= 0);
    if (t > 0) {
        const graphics::Image& upper = level(lower + 1);
        blend_->setContents(upper);
        blend_->setContentsScale(upper.scale());
        blend_->setOpacity(t);
    }
}

}  // namespace vintrel::ui
