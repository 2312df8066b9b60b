#include "platform/ui/ScreenBeneathPrivate.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Log.h"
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

}  // namespace

std::optional<ScreenCapture> ScreenCapture::current() {
    auto& list = capturing();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->hasCapture()) return (*it)->currentCapture();
    return std::nullopt;
}

std::optional<ScreenCapture> ScreenCapture::capture(const graphics::Rect& frame, double scale) {
    if (!xwindow::available() || frame.isEmpty()) return std::nullopt;
    const graphics::Rect topDown = Screen::toTopDown(frame);
    const graphics::Rect pixels(topDown.minX() * scale, topDown.minY() * scale, topDown.width() * scale,
                                topDown.height() * scale);
    graphics::Image image = xwindow::captureRoot(pixels);
    if (image.isNull()) return std::nullopt;
    return ScreenCapture{image.withScale(scale), frame};
}

bool WindowSystem::hasCompositingManager() { return xwindow::hasCompositingManager(); }

ScreenBeneath::ScreenBeneath(layers::Layer& root)
    : root_(root), picture_(layers::Layer::create()), blur_(layers::Layer::create()) {
    picture_->setName("screenBeneath");
    picture_->setContentsGravity(layers::ContentsGravity::resizeAspectFill);
    picture_->setHidden(true);
    blur_->setName("screenBeneathBlur");
    blur_->setHidden(true);
    root_.insertSublayer(picture_, 0);
    root_.insertSublayer(blur_, 1);
}

ScreenBeneath::~ScreenBeneath() {
    auto& list = capturing();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void ScreenBeneath::capture(const graphics::Rect& frame, double scale) {
    capture_ = ScreenCapture::capture(frame, scale);
    if (capture_ && isAllBlack(capture_->image)) capture_.reset();
    if (!capture_) {
        static bool logged = false;
        if (!logged) foundation::log("No picture of the screen beneath the launcher; the desktop picture stands in");
        logged = true;
    }
    auto& list = capturing();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (capture_) list.push_back(this);
    windowFrame_ = frame;
    show();
}

void ScreenBeneath::drop() {
    capture_.reset();
    auto& list = capturing();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    show();
}

void ScreenBeneath::setFallback(graphics::Image picture, const graphics::Rect& frame) {
    if (picture == fallback_ && frame == fallbackFrame_) return;
    fallback_ = std::move(picture);
    fallbackFrame_ = frame;
    show();
}

void ScreenBeneath::setBlurRadius(int radius) {
    radius_ = std::max(radius, 0);
    layers::ScopedTransaction transaction(true);
    if (radius_ > 0) blur_->setBackdropBlur(layers::BlurFilter{"gaussianBlur", double(radius_)});
    else blur_->setBackdropBlur(std::nullopt);
    blur_->setHidden(radius_ == 0 || picture_->isHidden());
}

void ScreenBeneath::place(const graphics::Rect& windowFrame) {
    if (windowFrame == windowFrame_) return;
    windowFrame_ = windowFrame;
    show();
}

void ScreenBeneath::show() {
    layers::ScopedTransaction transaction(true);
    const graphics::Image& image = capture_ ? capture_->image : fallback_;
    const graphics::Rect& frame = capture_ ? capture_->frame : fallbackFrame_;
    picture_->setContents(image);
    picture_->setContentsScale(image.isNull() ? 1 : image.scale());
    picture_->setFrame(frame.offsetBy(-windowFrame_.minX(), -windowFrame_.minY()));
    picture_->setHidden(image.isNull());
    blur_->setFrame({{0, 0}, windowFrame_.size});
    blur_->setHidden(radius_ == 0 || image.isNull());
}

}  // namespace vintrel::ui
