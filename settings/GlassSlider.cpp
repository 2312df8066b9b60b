/*
 * Lays out a title, a slider and a per-cent text in one row and keeps them in step with a binding.
 * A knob move and an outside change both end in showBoundValue, which reads the binding back, so
 * the row shows what the binding holds rather than what the knob sent.
 */
#include "settings/GlassSlider.h"

#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardKitSupport.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;

// Does not clamp: 0.174 gives "17%" and 1.2 gives "120%".
std::string GlassSlider::percentText(double value) { return std::to_string(settingsRoundedValue(value * 100)) + "%"; }

std::shared_ptr<GlassSlider> GlassSlider::create(Options options) {
    auto view = make<GlassSlider>(graphics::Rect{});
    view->setOrientationForSubclass(Orientation::horizontal);
    view->setSpacing(10);
    view->setAlignment(Alignment::center);
    view->options_ = std::move(options);
    // Refers to the stored options, because the parameter has been moved from.
    const Options& o = *view->options_;

    view->title_ = makeKitLabel(o.title, Typography::sectionText(), Palette::primaryText());
    view->addArrangedSubview(view->title_, StackItem{165, std::nullopt});

    view->slider_ = ui::Slider::create(o.value.get(), o.range.lower, o.range.upper);
    view->slider_->setStep(0.01);
    view->slider_->setAccessibilityLabel(o.title);
    // The view owns both the slider and the observation, so a strong capture in their callbacks
    // would keep it alive for good.
    std::weak_ptr<GlassSlider> weak = view;
    view->slider_->setAction([weak](ui::Control& control) {
        auto self = weak.lock();
        if (!self) return;
        // The write comes first because showBoundValue reads the binding.
        self->options_->value.set(static_cast<ui::Slider&>(control).doubleValue());
        // As in SettingsSlider: the slider's own accessibility value is bare digits.
        self->showBoundValue();
    });
    view->addArrangedSubview(view->slider_, StackItem::fillWidth());

    view->percent_ = makeKitLabel({}, Typography::sectionSmallText().withMonospacedDigits(), Palette::secondaryText());
    view->percent_->setAlignment(graphics::TextAlignment::right);
    view->addArrangedSubview(view->percent_, StackItem{38, std::nullopt});

    view->observation_ = o.value.observe([weak] {
        if (auto self = weak.lock()) self->showBoundValue();
    });
    view->showBoundValue();
    return view;
}

void GlassSlider::showBoundValue() {
    const double value = options_->value.get();
    slider_->setDoubleValue(value);
    const std::string text = percentText(value);
    percent_->setStringValue(text);
    slider_->setAccessibilityValue(text);
}

}  // namespace vintrel
