/*
 * Lists the attached screens from an installed provider or else from Qt, whose top-down rectangles
 * it turns into bottom-up ones; the provider is shared between threads and guarded by a mutex.
 */
#include "platform/system/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <mutex>

namespace vintrel::system::Screens {

namespace {
std::mutex providerMutex;
Provider installedProvider;

std::vector<ScreenInfo> windowSystemScreens() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr || QThread::currentThread() != application->thread()) return {};
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return {};
    // Qt counts y downward from the top of the virtual desktop; we count it upward from the
    // bottom of the primary screen.
    const double primaryBottom = primary->geometry().y() + primary->geometry().height();
    std::vector<ScreenInfo> result;
    QList<QScreen*> screens = QGuiApplication::screens();
    screens.removeAll(primary);
    screens.prepend(primary);
    for (QScreen* screen : screens) {
        const QRect g = screen->geometry();
        // With a primary screen 1080 high at y 0, a 720-high screen directly below it (y 1080)
        // gets the bottom edge 1080 - (1080 + 720) = -720.
        result.push_back({screen->devicePixelRatio(),
                          graphics::Rect(g.x(), primaryBottom - (g.y() + g.height()), g.width(), g.height())});
    }
    return result;
}
}  // namespace

std::vector<ScreenInfo> current() {
    Provider provider;
    {
        // The provider is copied here and called after the lock is released, so it may itself call
        // setProvider() without deadlock.
        std::lock_guard lock(providerMutex);
        provider = installedProvider;
    }
    return provider ? provider() : windowSystemScreens();
}

void setProvider(Provider provider) {
    std::lock_guard lock(providerMutex);
    installedProvider = std::move(provider);
}

}  // namespace vintrel::system::Screens
