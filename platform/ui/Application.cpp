#include "platform/ui/Application.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>
#include <QStyleHints>
#include <QTimer>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/ApplicationPrivate.h"
#include "platform/ui/ProgramWindowSystem.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

namespace {

// The platform chooseProgramWindowSystem() settled on; empty until it is called.
std::string& programPlatform() {
    static std::string platform;
    return platform;
}

bool xDisplayAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace

namespace detail {

QGuiApplication* ensureQtApplication() {
    // Our windows' accessible objects, whoever made the Qt application (text measuring may).
    static const bool factoryInstalled = (installAccessibilityFactory(), true);
    (void)factoryInstalled;
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return existing;
    // Lives as long as the process: fonts, windows and timers all hang off it. A chosen
    // platform goes to Qt as an argument, which outranks QT_QPA_PLATFORM and the session type,
    // so the environment the programs we launch inherit stays the user's.
    static char name[] = "vintrel";
    static char platformOption[] = "-platform";
    static std::string platform = programPlatform();
    static char* argv[] = {name, nullptr, nullptr, nullptr};
    static int argc = 1;
    if (!platform.empty()) {
        argv[1] = platformOption;
        argv[2] = platform.data();
        argc = 3;
    } else if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
               std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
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
        // Through a queued call rather than from the timeout itself: Qt does not fire a timer
        // again while its own timeout is being handled, which a task's loop would wait on.
        QObject::connect(&timer_, &QTimer::timeout, [this] { wake(); });
        foundation::MainQueue::setWakeUpHook([this] { wake(); });
        wake();
    }

    void wake() {
        if (pending_.exchange(true)) return;
        QMetaObject::invokeMethod(&timer_, [this] { pump(); }, Qt::QueuedConnection);
    }

    void pump() {
        pending_ = false;
        // A task may run an event loop of its own (the system's drag does, until the drop):
        // the timer is set before the turn too, so that work falling due meanwhile runs from
        // that loop instead of waiting for the task to return.
        armForNextDue();
        foundation::MainQueue::runTurn();
        armForNextDue();
    }

    void armForNextDue() {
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
    // The pictures a frame draws into come from memory of their own (see
    // graphics/PixelMemory.h); the images Qt makes itself (reductions, copies) are the heap's.
    // By default each large one is mapped from the system and unmapped when dropped, so every
    // frame would fault megabytes in afresh, which cost more than drawing into them. Kept in
    // the process, the next frame's images reuse that memory; releaseUnusedMemory() gives it
    // back when nothing is shown.
    constexpr int largestMapped = 32 << 20;  // the highest threshold the allocator accepts
    mallopt(M_MMAP_THRESHOLD, largestMapped);
    mallopt(M_TRIM_THRESHOLD, 16 * largestMapped);
    detail::ensureQtApplication();
    xwindow::keepTimeWithServer();
    foundation::MainQueue::markMainThread();
    static MainQueuePump* pump = new MainQueuePump();
    (void)pump;
}

bool chooseProgramWindowSystem() {
    const char* offscreen = std::getenv("VINTREL_TEST_OFFSCREEN");
    if (offscreen != nullptr && std::string_view(offscreen) == "1") {
        programPlatform() = "offscreen";
        return true;
    }
    if (!xDisplayAnswers()) return false;
    programPlatform() = "xcb";
    return true;
}

int Application::run() { return QCoreApplication::exec(); }

void Application::setName(const std::string& name) {
    // Qt's accessibility bridge tells the desktop the application name; the display name is
    // what windows show.
    QCoreApplication::setApplicationName(QString::fromStdString(name));
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(name));
}

void Application::releaseUnusedMemory() {
    ++unusedMemoryReleases_;
    graphics::releaseUnusedPixelMemory();
    malloc_trim(0);
}

void Application::terminate(int exitCode) { QCoreApplication::exit(exitCode); }

namespace {

int terminationPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe, read on the main thread.
void noteTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void Application::terminateOnSignals() {
    if (terminationPipe[0] >= 0) return;
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        foundation::log("Could not watch for termination signals: " + std::string(std::strerror(errno)));
        return;
    }
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [this] {
        char buffer[16];
        while (::read(terminationPipe[0], buffer, sizeof buffer) > 0) {
        }
        terminate(0);
    });
    struct sigaction action {};
    action.sa_handler = noteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void Application::processEvents(double maximumSeconds) {
    if (maximumSeconds > 0 && std::isfinite(maximumSeconds))
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::min(maximumSeconds, 60.0) * 1000));
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    foundation::MainQueue::drain();
}

bool Application::catchUpWithWindowSystem() {
    // A server that does not answer within this is stuck; the caller reads the state it has.
    const bool caughtUp = xwindow::catchUp(10);
    foundation::MainQueue::drain();
    // A frame drawn meanwhile (its tick came while the marker was awaited, or the drained work
    // drew it) went to the server after the marker: without this round trip, a client told that
    // the screen shows the state could look before the server has put that frame there.
    xwindow::roundTrip();
    return caughtUp;
}

void Application::catchUpWithWindowSystem(std::function<void(bool caughtUp)> then) {
    if (!xwindow::SystemDragLoop::isRunning()) {
        then(catchUpWithWindowSystem());
        return;
    }
    xwindow::catchUpLater(10, std::move(then));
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

int Application::wheelScrollLines() const {
    const int lines = wheelScrollLinesOverride_ ? *wheelScrollLinesOverride_ : QGuiApplication::styleHints()->wheelScrollLines();
    return std::max(lines, 1);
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
