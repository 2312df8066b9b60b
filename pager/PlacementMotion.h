#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/layers/Layer.h"

namespace vintrel::ui {
class GlassEffectView;
class View;
}  // namespace vintrel::ui

namespace vintrel {

// The curve and the spring key every glide of the pager and its parts share.
inline constexpr const char* kPlacementMoveKey = "placementMove";

// The standard curve: a cubic timing curve through (0.22, 0.72) and (0.18, 1), solved by ten
// halvings.
double glassTimingProgress(double progress);
// Where the layer shows now, also while its move ("placementMove") is not committed yet.
graphics::Point currentPlacementPosition(const layers::Layer& layer);

// The glass of a view: the view itself, or its first glass subview; null when none.
std::shared_ptr<ui::GlassEffectView> glassOf(const std::shared_ptr<ui::View>& view);

// How a glass moves to its target frame, as the pager's glass motions and the parts that ask
// for them both say it.
enum class GlassPlacementTiming { standard, smooth };
struct GlassMotionOptions {
    double duration = 0.28;
    std::optional<double> cornerRadius;  // of the view's glass at the end
    std::optional<double> alpha;         // of the view at the end
    bool reversesTiming = false;
    // Keeps the glass's first content layer still in the host while the glass moves.
    bool keepsContentFixedInHost = false;
    GlassPlacementTiming timing = GlassPlacementTiming::standard;
    std::function<void()> completion;
};

}  // namespace vintrel
