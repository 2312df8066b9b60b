#pragma once
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the program tests read off a private X server's screen, and their waits.
namespace vintrel::test_support {

// Deadlines only keep a broken program from hanging the run; every wait is for a condition.
inline bool awaitCondition(const std::function<bool()>& holds, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!holds())
        if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
}

// The same, checked again whenever something changes in `folder` (a file written, moved in or
// made), so that waiting for the program's files costs nothing in between.
inline bool awaitInFolder(const std::string& folder, const std::function<bool()>& holds, int seconds = 60) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool held = holds();
    while (!held && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{watch, POLLIN, 0};
        if (::poll(&fd, 1, 1000) > 0) {
            char events[4096];
            [[maybe_unused]] auto n = ::read(watch, events, sizeof events);
        }
        held = holds();
    }
    ::close(watch);
    return held;
}

using Colour = std::array<int, 3>;

// The screen's pixels, read from the root window (top-down, BGRx) of a 1512 x 982 screen.
class ScreenPixels {
public:
    static constexpr int width = 1512, height = 982;

    explicit ScreenPixels(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~ScreenPixels() { xcb_disconnect(connection_); }
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;

    void capture() {
        pixels_.clear();
        auto* reply = xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, width, height, ~0u), nullptr);
        if (!reply) return;
        if (xcb_get_image_data_length(reply) >= width * height * 4)
            pixels_.assign(xcb_get_image_data(reply), xcb_get_image_data(reply) + width * height * 4);
        std::free(reply);
    }
    // The colour at a pixel; black outside the screen or before a capture.
    Colour colour(int x, int y) const {
        if (pixels_.empty() || x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
        const std::uint8_t* p = &pixels_[std::size_t(y * width + x) * 4];
        return {p[2], p[1], p[0]};
    }
    bool isNear(int x, int y, const Colour& colour, int tolerance = 24) const {
        if (pixels_.empty() || x < 0 || y < 0 || x >= width || y >= height) return false;
        const std::uint8_t* p = &pixels_[std::size_t(y * width + x) * 4];
        return std::abs(p[2] - colour[0]) <= tolerance && std::abs(p[1] - colour[1]) <= tolerance &&
               std::abs(p[0] - colour[2]) <= tolerance;
    }
    // The box of the pixels in an icon's colour (screen pixels, top-down); none when absent.
    struct Box {
        int minX, minY, maxX, maxY;
        int width() const { return maxX - minX + 1; }
        int midX() const { return (minX + maxX) / 2; }
        int midY() const { return (minY + maxY) / 2; }
        friend bool operator==(const Box&, const Box&) = default;
    };
    std::optional<Box> iconBox(const Colour& colour) const {
        std::optional<Box> box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!isNear(x, y, colour)) continue;
                if (!box) box = Box{x, y, x, y};
                box->minX = std::min(box->minX, x), box->maxX = std::max(box->maxX, x);
                box->minY = std::min(box->minY, y), box->maxY = std::max(box->maxY, y);
            }
        return box;
    }
    // The icon's box once it has come to rest at least `minimumWidth` pixels wide: the same in
    // captures over a second, since on a loaded machine two captures can fall between two
    // frames of an animation.
    std::optional<Box> settledIconBox(const Colour& colour, int minimumWidth) {
        std::optional<Box> settled;
        auto since = std::chrono::steady_clock::now();
        awaitCondition([&] {
            capture();
            const auto box = iconBox(colour);
            const auto now = std::chrono::steady_clock::now();
            if (!box || box->width() < minimumWidth || box != lastBox_) since = now;
            else if (now - since >= std::chrono::seconds(1)) settled = box;
            lastBox_ = box;
            return settled.has_value();
        });
        return settled;
    }
    std::string describeLastBox() const {
        if (!lastBox_) return "no icon on the screen";
        return "icon at " + std::to_string(lastBox_->minX) + ", " + std::to_string(lastBox_->minY) + " to " +
               std::to_string(lastBox_->maxX) + ", " + std::to_string(lastBox_->maxY);
    }
    // Waits until the screen has stayed the same in captures over `span` (zero: two captures in a
    // row agree).
    bool awaitStill(std::chrono::milliseconds span = std::chrono::seconds(1)) {
        std::vector<std::uint8_t> previous;
        auto since = std::chrono::steady_clock::now();
        return awaitCondition([&] {
            capture();
            const auto now = std::chrono::steady_clock::now();
            const bool same = !pixels_.empty() && pixels_ == previous;
            if (!same) since = now;
            previous = pixels_;
            return same && now - since >= span;
        });
    }
    // How many pixels of the rows from `top` to `bottom` differ from `before`.
    int changedPixels(const std::vector<std::uint8_t>& before, int top, int bottom) const {
        if (pixels_.size() != before.size()) return 0;
        int changed = 0;
        for (std::size_t i = std::size_t(top) * width * 4; i < std::size_t(bottom) * width * 4; i += 4)
            if (std::abs(pixels_[i] - before[i]) + std::abs(pixels_[i + 1] - before[i + 1]) +
                    std::abs(pixels_[i + 2] - before[i + 2]) >
                30)
                ++changed;
        return changed;
    }
    // How many pixels of the rows from `top` to `bottom` are black (no channel above 2).
    int blackPixels(int top, int bottom) const {
        if (pixels_.empty()) return 0;
        int black = 0;
        for (std::size_t i = std::size_t(top) * width * 4; i < std::size_t(bottom) * width * 4; i += 4)
            black += pixels_[i] <= 2 && pixels_[i + 1] <= 2 && pixels_[i + 2] <= 2;
        return black;
    }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::vector<std::uint8_t> pixels_;
    std::optional<Box> lastBox_;
};

}  // namespace vintrel::test_support
