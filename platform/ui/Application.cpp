#include "platform/ui/Application.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationPrivate.h"

namespace vintrel::ui {

namespace detail {

QGuiApplication* ensureQtApplication() {
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return existing;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives as long as the process: fonts, windows and timers all hang off it.
    static int argc = 1;
    static char name[] = "vintrel";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

}  // namespace detail

namespace {

// Runs the main queue from the Qt event loop. Wake-ups from any thread are folded into one
// queued call; delayed work is covered by a single-shot timer set to the next due task.
class MainQueuePump {
public:
    MainQueuePump() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { pump(); });
        foundation::MainQueue::setWakeUpHook([this] { wake(); });
        wake();
    }

    void wake() {
        if (pending_.exchange(true)) return;
        QMetaObject::invokeMethod(&timer_, [this] { pump(); }, Qt::QueuedConnection);
    }

    void pump() {
        pending_ = false;
        foundation::MainQueue::drain();
        const double next = foundation::MainQueue::secondsUntilNextDue();
        if (next < 0) {
            timer_.stop();
            return;
        }
        // A millisecond timer can fire a hair early; the ceiling keeps it from spinning.
        const double ms = std::ceil(std::min(next, 86400.0) * 1000);
        timer_.start(int(ms));
    }

private:
    QTimer timer_;
    std::atomic<bool> pending_{false};
};

std::optional<graphics::Color> parseHexColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (end != text.c_str() + 7) return std::nullopt;
    return graphics::Color::sRGB(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0,
                                 (value & 0xff) / 255.0);
}

}  // namespace

Application& Application::shared() {
    static Application* application = new Application();
    return *application;
}

Application::Application() {
    detail::ensureQtApplication();
    foundation::MainQueue::markMainThread();
    static MainQueuePump* pump = new MainQueuePump();
    (void)pump;
}

int Application::run() { return QCoreApplication::exec(); }

void Application::terminate(int exitCode) { QCoreApplication::exit(exitCode); }

void Application::processEvents(double maximumSeconds) {
    if (maximumSeconds > 0 && std::isfinite(maximumSeconds))
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::min(maximumSeconds, 60.0) * 1000));
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    foundation::MainQueue::drain();
}

bool Application::isActive() const { return active_; }

void Application::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    (active ? didBecomeActive_ : didResignActive_).notify();
}

double Application::doubleClickInterval() const {
    if (doubleClickOverride_) return *doubleClickOverride_;
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

bool Application::reduceMotion() const {
    if (reduceMotionOverride_) return *reduceMotionOverride_;
    return foundation::UserDefaults::standard()->boolean("ReduceMotion").value_or(false);
}

graphics::Color Application::accentColor() const {
    if (auto text = foundation::UserDefaults::standard()->string("AccentColor"))
        if (auto color = parseHexColor(*text)) return *color;
    return graphics::Color::accent();
}

Appearance Application::appearance() const {
    if (appearanceOverride_) return *appearanceOverride_;
    const auto style = foundation::UserDefaults::standard()->string("InterfaceStyle");
    return style && *style == "Dark" ? Appearance::dark : Appearance::light;
}

}  // namespace vintrel::ui
