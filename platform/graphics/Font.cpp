#include "platform/graphics/Font.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/FontPrivate.h"

namespace vintrel::graphics {

namespace {
// The design's −1…1 weights and the CSS-style weights the font files are tagged with.
constexpr std::array<std::pair<double, double>, 9> weightAnchors{{
    {-0.8, 100}, {-0.6, 200}, {-0.4, 300}, {0.0, 400}, {0.23, 500}, {0.3, 600}, {0.4, 700}, {0.56, 800}, {0.62, 900},
}};

int qtWeight(double value) {
    if (!std::isfinite(value)) return 400;
    if (value <= weightAnchors.front().first) return int(weightAnchors.front().second);
    for (std::size_t i = 1; i < weightAnchors.size(); ++i) {
        const auto [v0, w0] = weightAnchors[i - 1];
        const auto [v1, w1] = weightAnchors[i];
        if (value <= v1) return int(std::lround(w0 + (value - v0) / (v1 - v0) * (w1 - w0)));
    }
    return int(weightAnchors.back().second);
}

bool onMainThread() { return gettid() == getpid(); }
}  // namespace

bool ensureGuiApplication() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (QCoreApplication::instance() != nullptr) return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (!onMainThread()) {
        foundation::log("graphics: text used off the main thread before the application exists");
        return false;
    }
    // Headless tools and tests have no display; the offscreen platform still has fonts.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The application object must outlive every font use, so it is never destroyed.
    static int argc = 1;
    static char name[] = "vintrel";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return true;
}

const QPaintDevice& pointsDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = int(std::lround(72 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFont toQFont(const Font& font) {
    QFont q;
    if (font.design == FontDesign::monospaced)
        q.setFamilies({"DejaVu Sans Mono", "Noto Color Emoji"});
    else
        // No rounded face is installed; the rounded design falls back to the standard one.
        q.setFamilies({"Inter", "DejaVu Sans", "Noto Color Emoji"});
    const double size = std::isfinite(font.pointSize) ? std::clamp(font.pointSize, 0.01, 4096.0) : 13.0;
    q.setPointSizeF(size);
    q.setWeight(QFont::Weight(qtWeight(font.weight.value)));
    // Unhinted outlines keep widths independent of the pixel scale.
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(true);
    return QFont(q, &pointsDevice());
}

FontMetrics Font::metrics() const {
    if (!ensureGuiApplication()) return {};
    const QFontMetricsF m(toQFont(*this), &pointsDevice());
    return {m.ascent(), -m.descent(), m.leading(), m.capHeight(), m.xHeight()};
}

}  // namespace vintrel::graphics
