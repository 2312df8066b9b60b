#include "settings/SettingsSlider.h"

#include <cmath>
#include <limits>

#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

SettingsSliderUnit SettingsSliderUnit::points() { return {L10n::tr("pt"), L10n::tr("points")}; }

SettingsSliderUnit SettingsSliderUnit::percent() { return {"%", L10n::tr("percent")}; }

std::int64_t settingsRoundedValue(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double beyond the range; everything below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    const double rounded = std::round(value);  // halves away from zero
    if (rounded >= limit) return std::numeric_limits<std::int64_t>::max();
    if (rounded < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::string SettingsSlider::valueText(double value, std::string_view unit) {
    std::string text = std::to_string(settingsRoundedValue(value));
    text += ' ';
    text += unit;
    return text;
}

std::shared_ptr<SettingsSlider> SettingsSlider::create(Options options) {
    auto view = make<SettingsSlider>(graphics::Rect{});
    view->setOrientationForSubclass(Orientation::vertical);
    view->setSpacing(7);
    view->setAlignment(Alignment::leading);
    view->options_ = std::move(options);
    const Options& o = *view->options_;

    auto heading = StackView::create(Orientation::horizontal, 12, Alignment::center);
    view->title_ = makeKitLabel(o.title, Typography::sectionText(), Palette::primaryText());
    view->valueLabel_ = makeKitLabel({}, Typography::sectionSmallText().withMonospacedDigits(), Palette::secondaryText());
    heading->addArrangedSubview(view->title_);
    heading->addSpacer();
    heading->addArrangedSubview(view->valueLabel_);
    view->addArrangedSubview(heading, StackItem::fillWidth());

    view->slider_ = ui::Slider::create(o.value.get(), o.range.lower, o.range.upper);
    view->slider_->setStep(1);
    view->slider_->setAccessibilityLabel(o.title);
    std::weak_ptr<SettingsSlider> weak = view;
    view->slider_->setAction([weak](ui::Control& control) {
        auto self = weak.lock();
        if (!self) return;
        self->options_->value.set(static_cast<ui::Slider&>(control).doubleValue());
        // The binding tells its observers only of real changes; the slider has just said its
        // accessibility value in bare digits, which must become the text again either way.
        self->showBoundValue();
    });
    view->addArrangedSubview(view->slider_, StackItem::fillWidth());

    view->observation_ = o.value.observe([weak] {
        if (auto self = weak.lock()) self->showBoundValue();
    });
    view->showBoundValue();
    return view;
}

void SettingsSlider::setRange(SettingsSliderRange range) {
    options_->range = range;
    slider_->setRange(range.lower, range.upper);
    // The slider kept its clamped knob; put it back where the bound value lies in the new range,
    // so that a bound that rises and falls again leaves the knob at the value, not at the bound.
    showBoundValue();
}

void SettingsSlider::showBoundValue() {
    const double value = options_->value.get();
    slider_->setDoubleValue(value);
    valueLabel_->setStringValue(valueText(value, options_->unit.shown));
    slider_->setAccessibilityValue(valueText(value, options_->unit.spoken));
}

}  // namespace vintrel
