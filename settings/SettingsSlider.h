#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Binding.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackView.h"

namespace vintrel {

// The closed extent of a settings slider, both ends included.
struct SettingsSliderRange {
    double lower = 0;
    double upper = 1;
    friend bool operator==(const SettingsSliderRange&, const SettingsSliderRange&) = default;
};

// What follows the number: `shown` beside the title, `spoken` in the accessibility value.
struct SettingsSliderUnit {
    std::string shown;
    std::string spoken;
    // "pt" and "points" in the language chosen now.
    static SettingsSliderUnit points();
    // "%" (never translated) and "percent" in the language chosen now.
    static SettingsSliderUnit percent();
};

struct SettingsSliderOptions {
    std::string title;  // already localised; shown as passed
    ui::Binding<double> value;
    SettingsSliderRange range;
    SettingsSliderUnit unit;
};

// `value` rounded to a whole number, halves away from zero (12.5 → 13, −12.5 → −13). A value
// that is not a number counts as 0 and one beyond the 64-bit range stops at its end, so no
// stored value can make the text undefined.
std::int64_t settingsRoundedValue(double value);

// A labelled slider for whole-number settings in points or per cent: the title with the
// rounded value and its unit on the first line, the slider under it moving by whole steps
// from the lower bound. Every change of the snapped value while the knob moves is written to
// the binding at once (no callback at the start or end of a drag); a change that anyone else
// makes to the bound value moves the knob and the text without writing anything back. Keeps no
// value of its own.
//
//     SettingsSlider::create({.title = searchFontTitle,  // localised
//                             .value = copy.searchFontSize,
//                             .range = {7, 32},
//                             .unit = SettingsSliderUnit::points()});
class SettingsSlider : public ui::StackView {
public:
    using Options = SettingsSliderOptions;
    static std::shared_ptr<SettingsSlider> create(Options options);

    const SettingsSliderRange& range() const { return options_->range; }
    // Moves the knob into the new range and writes nothing, whatever the knob's value becomes:
    // a bound that follows other settings (the toolbar height's lowest value follows the font
    // and icon sizes) must never make a write of its own.
    void setRange(SettingsSliderRange range);

    // "12 pt" for 12.49 and "13 pt" for 12.5 with the unit "pt": the rounded value, a blank,
    // the unit.
    static std::string valueText(double value, std::string_view unit);

    const std::shared_ptr<ui::Slider>& slider() const { return slider_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ui::Label>& valueLabel() const { return valueLabel_; }

protected:
    explicit SettingsSlider(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    void showBoundValue();
    std::optional<Options> options_;
    ui::BindingObservation observation_;
    std::shared_ptr<ui::Label> title_, valueLabel_;
    std::shared_ptr<ui::Slider> slider_;
};

}  // namespace vintrel
