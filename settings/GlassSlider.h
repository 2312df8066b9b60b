#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Binding.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackView.h"
#include "settings/SettingsSlider.h"

namespace vintrel {

struct GlassSliderOptions {
    std::string title;  // already localised; shown as passed
    ui::Binding<double> value;  // a fraction
    SettingsSliderRange range;
};

// A one-line slider for fractions shown in per cent (the glass's cloudiness and darkness, the
// block window's blur and darkness): the title in a column of its own, the slider moving by
// hundredths from the lower bound, the per-cent text at the trailing end. Writes every change
// of the snapped value to the binding while the knob moves and follows changes made by anyone
// else without writing; keeps no value of its own. A caller that stores another scale binds a
// projection (cloudiness is stored doubled and shown halved):
//
//     GlassSlider::create({.title = cloudinessTitle,  // localised
//                          .value = copy.glassCloudiness.projected<double>(
//                              [](const double& stored) { return stored * 0.5; },
//                              [](double& stored, const double& shown) { stored = shown * 2; }),
//                          .range = {0, 1}});
class GlassSlider : public ui::StackView {
public:
    using Options = GlassSliderOptions;
    static std::shared_ptr<GlassSlider> create(Options options);

    // "17%" for 0.17: the fraction × 100 rounded halves away from zero, with no blank.
    static std::string percentText(double value);

    const std::shared_ptr<ui::Slider>& slider() const { return slider_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ui::Label>& percentLabel() const { return percent_; }

protected:
    explicit GlassSlider(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    void showBoundValue();
    std::optional<Options> options_;
    ui::BindingObservation observation_;
    std::shared_ptr<ui::Label> title_, percent_;
    std::shared_ptr<ui::Slider> slider_;
};

}  // namespace vintrel
