#pragma once
// The scale the benchmarks draw at: VINTREL_BENCH_SCALE (1 or 2) from the environment, 2 when
// unset so that figures stay comparable with earlier runs. The first call sets QT_SCALE_FACTOR
// to match, before Qt reads it once for the whole process: every benchmark program calls
// benchScale() before it makes its application or first window.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace vintrel::bench {

// `fallback` is the scale when VINTREL_BENCH_SCALE is unset or not one of 1 and 2.
inline double benchScale(double fallback = 2) {
    static const double scale = [fallback] {
        const char* text = std::getenv("VINTREL_BENCH_SCALE");
        const double asked = text ? std::strtod(text, nullptr) : 0;
        const double chosen = asked == 1 || asked == 2 ? asked : fallback;
        char factor[16];
        std::snprintf(factor, sizeof factor, "%g", chosen);
        ::setenv("QT_SCALE_FACTOR", factor, 1);
        return chosen;
    }();
    return scale;
}

}  // namespace vintrel::bench
