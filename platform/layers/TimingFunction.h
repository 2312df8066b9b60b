#pragma once
#include <cstddef>
#include <functional>

namespace vintrel::layers {

// The pace of an animation: a cubic Bézier curve from (0, 0) to (1, 1) through two control
// points, read as "progress of time in, progress of value out".
class TimingFunction {
public:
    enum class Name { linear, easeIn, easeOut, easeInEaseOut, standard };

    // Linear.
    TimingFunction() = default;
    // Control points outside the unit square in x would make the curve fold back on itself;
    // x is clamped to 0…1 and non-finite numbers fall back to the linear curve's points.
    TimingFunction(double x1, double y1, double x2, double y2);

    static TimingFunction named(Name name);
    static TimingFunction linear() { return named(Name::linear); }
    static TimingFunction easeIn() { return named(Name::easeIn); }
    static TimingFunction easeOut() { return named(Name::easeOut); }
    static TimingFunction easeInEaseOut() { return named(Name::easeInEaseOut); }
    // The curve animations use when they name none.
    static TimingFunction standard() { return named(Name::standard); }

    // The curve's value for a time progress; input outside 0…1 is clamped.
    double valueAt(double progress) const;

    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }

    friend bool operator==(const TimingFunction&, const TimingFunction&) = default;

private:
    double sampleX(double t) const;
    double sampleY(double t) const;
    double sampleDerivativeX(double t) const;
    double solveParameter(double x) const;

    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};

}  // namespace vintrel::layers

template <>
struct std::hash<vintrel::layers::TimingFunction> {
    std::size_t operator()(const vintrel::layers::TimingFunction& f) const noexcept {
        std::size_t h = 0;
        for (double v : {f.x1(), f.y1(), f.x2(), f.y2()})
            h = h * 1000003u ^ std::hash<double>()(v);
        return h;
    }
};
