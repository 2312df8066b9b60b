/*
 * Lists the attached screens and converts between global bottom-up points and the window system's
 * top-down ones. An installed provider answers in place of Qt, and the main screen and the
 * conversions both go through that same list. Its front entry counts as the primary screen and
 * gives the flips their pivot height, so a provider has to put the primary first.
 */
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

namespace vintrel::ui {

namespace {

// Built on first use, so a provider can be installed whatever the order of static initialisation.
Screen::Provider& screenProvider() {
    static Screen::Provider p;
    return p;
}

// The primary screen's height in points: the pivot between the two vertical directions.
double primaryHeight() {
    const auto list = Screen::screens();
    return list.empty() ? 0 : list.front().frame.size.height;
}

// Its own inverse, which is why both conversions use it. With a pivot of 1080, a rect at y 100 and
// 200 high goes to 1080 - 100 - 200 = 780, and 780 goes back to 100.
graphics::Rect flipped(const graphics::Rect& r, double pivot) {
    const auto s = r.standardized();
    return {s.origin.x, pivot - s.origin.y - s.size.height, s.size.width, s.size.height};
}

std::vector<Screen> windowSystemScreens() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return {};
    std::vector<Screen> result;
    QList<QScreen*> qscreens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        qscreens.removeAll(primary);
        qscreens.prepend(primary);
    }
    if (qscreens.isEmpty()) return {};
    // Read from Qt directly: primaryHeight() asks screens(), which would come back here without
    // end.
    const double pivot = qscreens.front()->geometry().height();
    std::uint32_t number = 1;
    for (QScreen* qs : qscreens) {
        const QRect g = qs->geometry();
        const QRect a = qs->availableGeometry();
        Screen s;
        s.name = qs->name().toStdString();
        s.number = number++;
        s.frame = flipped({double(g.x()), double(g.y()), double(g.width()), double(g.height())}, pivot);
        s.visibleFrame = flipped({double(a.x()), double(a.y()), double(a.width()), double(a.height())}, pivot);
        s.backingScaleFactor = qs->devicePixelRatio();
        const double rate = qs->refreshRate();
        s.maximumFramesPerSecond = rate > 0 ? rate : 60;
        result.push_back(s);
    }
    return result;
}

}  // namespace

std::vector<Screen> Screen::screens() {
    if (screenProvider()) return screenProvider()();
    return windowSystemScreens();
}

std::optional<Screen> Screen::main() {
    const auto list = screens();
    if (list.empty()) return std::nullopt;
    if (auto key = WindowRegistry::shared().keyWindow()) {
        // The centre decides for a window that spans two screens; a centre on no screen falls
        // through to the primary one.
        const graphics::Point center = key->frame().center();
        for (const auto& s : list)
            if (s.frame.contains(center)) return s;
    }
    return list.front();
}

void Screen::setProvider(Provider p) { screenProvider() = std::move(p); }

graphics::Rect Screen::toTopDown(const graphics::Rect& rect) { return flipped(rect, primaryHeight()); }
graphics::Rect Screen::fromTopDown(const graphics::Rect& rect) { return flipped(rect, primaryHeight()); }
graphics::Point Screen::toTopDown(graphics::Point p) { return {p.x, primaryHeight() - p.y}; }
graphics::Point Screen::fromTopDown(graphics::Point p) { return {p.x, primaryHeight() - p.y}; }

}  // namespace vintrel::ui
