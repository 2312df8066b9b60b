#pragma once
// What the compositor did in the timed parts of a benchmark: counted from each resume() to the
// pause() after it, reported per frame under the names the benchmarks print.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/layers/Compositor.h"

namespace vintrel::bench {

class CompositorSpend {
public:
    CompositorSpend() { resume(); }
    void resume() { start_ = layers::Compositor::counters(); }
    void pause() {
        const auto now = layers::Compositor::counters();
        spent_.backdropBlurs += now.backdropBlurs - start_.backdropBlurs;
        spent_.backdropCuts += now.backdropCuts - start_.backdropCuts;
        spent_.beneathPictures += now.beneathPictures - start_.beneathPictures;
        spent_.groupImages += now.groupImages - start_.groupImages;
        spent_.rasterizations += now.rasterizations - start_.rasterizations;
        spent_.resamplings += now.resamplings - start_.resamplings;
        start_ = now;
    }
    // "blurs", "cuts" (of those blurs, what lay beneath cut from a kept picture), "beneathPictures"
    // (kept pictures of what lies beneath a glass, made), "groupImages", "rasterizations" or
    // "resamplings", each divided by `frames`.
    void report(benchmark::State& state, double frames, std::initializer_list<std::string_view> names) const {
        frames = std::max(frames, 1.0);
        for (const auto name : names) state.counters[std::string(name)] = double(spent(name)) / frames;
    }

private:
    std::uint64_t spent(std::string_view name) const {
        if (name == "blurs") return spent_.backdropBlurs;
        if (name == "cuts") return spent_.backdropCuts;
        if (name == "beneathPictures") return spent_.beneathPictures;
        if (name == "groupImages") return spent_.groupImages;
        if (name == "rasterizations") return spent_.rasterizations;
        return spent_.resamplings;
    }

    layers::Compositor::Counters start_, spent_;
};

}  // namespace vintrel::bench
