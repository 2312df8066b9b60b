#include "platform/layers/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace vintrel::layers {

TimingFunction::TimingFunction(double x1, double y1, double x2, double y2) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    x1_ = std::clamp(x1, 0.0, 1.0);
    y1_ = y1;
    x2_ = std::clamp(x2, 0.0, 1.0);
    y2_ = y2;
}

TimingFunction TimingFunction::named(Name name) {
    switch (name) {
    case Name::linear: return TimingFunction(0, 0, 1, 1);
    case Name::easeIn: return TimingFunction(0.42, 0, 1, 1);
    case Name::easeOut: return TimingFunction(0, 0, 0.58, 1);
    case Name::easeInEaseOut: return TimingFunction(0.42, 0, 0.58, 1);
    case Name::standard: return TimingFunction(0.25, 0.1, 0.25, 1);
    }
    return TimingFunction();
}

// Bernstein form of one coordinate with end points 0 and 1: 3(1-t)²t·p1 + 3(1-t)t²·p2 + t³.
static double bezier(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double TimingFunction::sampleX(double t) const { return bezier(t, x1_, x2_); }
double TimingFunction::sampleY(double t) const { return bezier(t, y1_, y2_); }

double TimingFunction::sampleDerivativeX(double t) const {
    double u = 1 - t;
    return 3 * u * u * x1_ + 6 * u * t * (x2_ - x1_) + 3 * t * t * (1 - x2_);
}

// Finds the curve parameter whose x is the given time progress. Newton's method converges in
// a few steps on ordinary curves; bisection takes over where the slope is too flat for it.
double TimingFunction::solveParameter(double x) const {
    constexpr double epsilon = 1e-7;
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double error = sampleX(t) - x;
        if (std::fabs(error) < epsilon) return t;
        double slope = sampleDerivativeX(t);
        if (std::fabs(slope) < 1e-6) break;
        t -= error / slope;
        if (t < 0 || t > 1) break;
    }
    double low = 0, high = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        double value = sampleX(t);
        if (std::fabs(value - x) < epsilon) break;
        if (value < x) low = t; else high = t;
        t = (low + high) / 2;
    }
    return t;
}

double TimingFunction::valueAt(double progress) const {
    if (!(progress > 0)) return 0;  // also NaN
    if (progress >= 1) return 1;
    if (x1_ == y1_ && x2_ == y2_) return progress;  // a straight line
    return sampleY(solveParameter(progress));
}

}  // namespace vintrel::layers
