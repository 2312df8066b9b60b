/*
 * Answers where dock panels lie, from the test provider if one is set and otherwise from X,
 * turning top-down device pixels into global points.
 */
#include "platform/ui/DockPanels.h"

#include <QGuiApplication>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

namespace {

DockPanelProvider& provider() {
    static DockPanelProvider p;
    return p;
}

}  // namespace

std::optional<std::vector<graphics::Rect>> dockPanelFrames() {
    if (provider()) return provider()();
    if (!xwindow::available()) return std::nullopt;
    // A drag asks on every move, several times over; the panels do not change within a turn.
    static std::optional<std::optional<std::vector<graphics::Rect>>> thisTurn;
    // The outer optional says whether this turn has asked, the inner one is the answer, so a
    // failed query is remembered too.
    if (thisTurn) return *thisTurn;
    std::optional<std::vector<graphics::Rect>> frames = xwindow::dockFrames();
    if (frames) {
        // At a ratio of 2, x 200 and width 100 become 100 and 50.
        const double scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
        for (graphics::Rect& frame : *frames)
            frame = Screen::fromTopDown(
                graphics::Rect{frame.minX() / scale, frame.minY() / scale, frame.width() / scale, frame.height() / scale});
    }
    thisTurn = frames;
    foundation::MainQueue::post([] { thisTurn.reset(); });
    return frames;
}

void setDockPanelProvider(DockPanelProvider p) { provider() = std::move(p); }

}  // namespace vintrel::ui
