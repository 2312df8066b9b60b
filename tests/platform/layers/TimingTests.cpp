#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/layers/SpringCurve.h"
#include "platform/layers/TimingFunction.h"

namespace vintrel::layers {
namespace {

// An independent reading of a Bézier timing curve: sample the parametric curve densely and
// interpolate y at the x asked for.
double bruteForce(const TimingFunction& f, double x) {
    auto coord = [](double t, double p1, double p2) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    constexpr int steps = 200000;
    double previousX = 0, previousY = 0;
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        double cx = coord(t, f.x1(), f.x2()), cy = coord(t, f.y1(), f.y2());
        if (cx >= x) {
            double span = cx - previousX;
            return span > 0 ? previousY + (cy - previousY) * (x - previousX) / span : cy;
        }
        previousX = cx, previousY = cy;
    }
    return 1;
}

TEST(TimingFunction, MatchesTheCurveAtKnownAndSampledPoints) {
    struct Case {
        const char* name;
        TimingFunction function;
    };
    const Case cases[] = {
        {"linear", TimingFunction::linear()},
        {"easeIn", TimingFunction::easeIn()},
        {"easeOut", TimingFunction::easeOut()},
        {"easeInEaseOut", TimingFunction::easeInEaseOut()},
        {"standard", TimingFunction::standard()},
        {"reveal", TimingFunction(0.18, 0.8, 0.2, 1.0)},
        {"settle", TimingFunction(0.22, 0.72, 0.18, 1.0)},
        {"overshoot", TimingFunction(0.3, 1.6, 0.5, 1.0)},
    };
    for (const auto& c : cases) {
        for (double x : {0.0, 0.01, 0.1, 0.25, 0.35, 0.5, 0.75, 0.9, 0.99, 1.0})
            EXPECT_NEAR(c.function.valueAt(x), bruteForce(c.function, x), 2e-4) << c.name << " at " << x;
    }
    // Well-known values of the named curves.
    EXPECT_NEAR(TimingFunction::easeIn().valueAt(0.5), 0.3154, 1e-3);
    EXPECT_NEAR(TimingFunction::easeOut().valueAt(0.5), 0.6846, 1e-3);
    EXPECT_NEAR(TimingFunction::easeInEaseOut().valueAt(0.5), 0.5, 1e-6);
    EXPECT_NEAR(TimingFunction::standard().valueAt(0.5), 0.8024, 1e-3);
}

TEST(TimingFunction, KeepsToTheUnitIntervalOnBadInput) {
    TimingFunction f = TimingFunction::easeIn();
    EXPECT_EQ(f.valueAt(-1), 0);
    EXPECT_EQ(f.valueAt(2), 1);
    EXPECT_EQ(f.valueAt(std::numeric_limits<double>::quiet_NaN()), 0);
    // Control points outside the unit square in x would fold the curve back; x is clamped so
    // the curve stays a function of time.
    TimingFunction folded(-2, 0, 3, 1);
    EXPECT_EQ(folded.x1(), 0);
    EXPECT_EQ(folded.x2(), 1);
    double previous = 0;
    for (int i = 0; i <= 100; ++i) {
        double v = folded.valueAt(i / 100.0);
        EXPECT_GE(v, previous - 1e-9);
        previous = v;
    }
    EXPECT_EQ(TimingFunction(std::numeric_limits<double>::infinity(), 0, 1, 1), TimingFunction::linear());
}

// A reference solution by numerical integration, independent of the closed forms.
double integratedSettling(const SpringCurve& s) {
    double x = 0, v = s.initialVelocity, lastOutside = 0;
    constexpr double dt = 1e-5;
    for (double t = 0; t < 4; t += dt) {
        auto accel = [&](double px, double pv) { return (-s.stiffness * (px - 1) - s.damping * pv) / s.mass; };
        // Runge-Kutta 4
        double k1x = v, k1v = accel(x, v);
        double k2x = v + dt / 2 * k1v, k2v = accel(x + dt / 2 * k1x, v + dt / 2 * k1v);
        double k3x = v + dt / 2 * k2v, k3v = accel(x + dt / 2 * k2x, v + dt / 2 * k2v);
        double k4x = v + dt * k3v, k4v = accel(x + dt * k3x, v + dt * k3v);
        x += dt / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += dt / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
        if (std::fabs(x - 1) > SpringCurve::settlingTolerance) lastOutside = t + dt;
    }
    return lastOutside;
}

TEST(SpringCurve, SettlesWhereAnIntegratedSpringComesToRest) {
    const SpringCurve cases[] = {
        {1, 380, 36, 0},                          // placement motion: slightly under-damped
        {1, 100, 10, 0},                          // the default spring: bouncy
        SpringCurve::perceptual(0.25, 0),         // page turn: critically damped
        {1, 400, 60, 0},                          // over-damped
        {1, 380, 36, 6},                          // thrown towards the target
        {1, 380, 36, -2},                         // thrown away from it first
    };
    for (const auto& spring : cases) {
        EXPECT_NEAR(spring.settlingDuration(), integratedSettling(spring), 0.003)
            << spring.stiffness << " " << spring.damping << " " << spring.initialVelocity;
        // And the closed form follows the same motion.
        double t = 0.05;
        EXPECT_NEAR(spring.valueAt(0), 0, 1e-12);
        EXPECT_NEAR((spring.valueAt(1e-6) - spring.valueAt(0)) / 1e-6, spring.initialVelocity, 1e-2);
        EXPECT_GT(spring.valueAt(t), -10);
    }
    // A critically damped page turn: (1 + ωt)e^(−ωt) falls below a thousandth at ωt ≈ 9.233.
    EXPECT_NEAR(SpringCurve::perceptual(0.25, 0).settlingDuration(), 9.2334 / (8 * std::numbers::pi), 0.002);
}

TEST(SpringCurve, PerceptualFormMapsDurationAndBounce) {
    struct Case {
        double duration, bounce, stiffness, damping;
    };
    const double w = 2 * std::numbers::pi / 0.5;
    const Case cases[] = {
        {0.5, 0, w * w, 2 * w},               // critical
        {0.5, 0.3, w * w, 2 * 0.7 * w},       // springier: damping ratio 1 − bounce
        {0.5, -0.5, w * w, 2 * 2 * w},        // flatter: damping ratio 1 / (1 + bounce)
    };
    for (const auto& c : cases) {
        SpringCurve s = SpringCurve::perceptual(c.duration, c.bounce);
        EXPECT_DOUBLE_EQ(s.mass, 1);
        EXPECT_NEAR(s.stiffness, c.stiffness, 1e-9);
        EXPECT_NEAR(s.damping, c.damping, 1e-9);
    }
    // Bounce overshoots; no bounce never does.
    SpringCurve bouncy = SpringCurve::perceptual(0.5, 0.5), flat = SpringCurve::perceptual(0.5, 0);
    double maxBouncy = 0, maxFlat = 0;
    for (int i = 0; i < 1000; ++i) {
        maxBouncy = std::max(maxBouncy, bouncy.valueAt(i / 1000.0));
        maxFlat = std::max(maxFlat, flat.valueAt(i / 1000.0));
    }
    EXPECT_GT(maxBouncy, 1.1);
    EXPECT_LE(maxFlat, 1.0 + 1e-9);
}

TEST(SpringCurve, UnusableParametersGiveAFiniteMotion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SpringCurve cases[] = {
        {0, 100, 10, 0}, {1, 0, 10, 0}, {1, 100, -5, 0}, {nan, nan, nan, nan}, {1, 100, 0, 0},
    };
    for (const auto& s : cases) {
        double settling = s.settlingDuration();
        EXPECT_TRUE(std::isfinite(settling));
        EXPECT_GT(settling, 0);
        EXPECT_LE(settling, SpringCurve::maximumSettlingDuration);
        EXPECT_TRUE(std::isfinite(s.valueAt(0.3)));
    }
    SpringCurve s = SpringCurve::perceptual(nan, 5);
    EXPECT_TRUE(std::isfinite(s.stiffness) && std::isfinite(s.damping));
}

}  // namespace
}  // namespace vintrel::layers
