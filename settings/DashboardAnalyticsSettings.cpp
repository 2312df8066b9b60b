/*
 * Builds a one-row settings stack whose switch mirrors a stored consent answer through an
 * observable. The answer is read once, at creation; after that a flip of the switch writes the
 * consent first and then the observable, whose observers are told of the change.
 */
#include "settings/DashboardAnalyticsSettings.h"

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::shared_ptr<DashboardAnalyticsSettings> DashboardAnalyticsSettings::create(
    AnalyticsConsentAccess consent, DashboardBuildValues::AnalyticsRecipient recipient) {
    auto view = make<DashboardAnalyticsSettings>(graphics::Rect{});
    view->setOrientationForSubclass(Orientation::vertical);
    view->setAlignment(Alignment::fill);
    view->consent_ = std::move(consent);
    // Anything but granted shows as off, and showing it stores nothing, as only the binding's
    // setter calls setConsent.
    view->enabled_->set(view->consent_.consent() == AnalyticsConsentAccess::Consent::granted);
    // The view owns the row and the row is given this binding, so a strong capture could keep the
    // view alive through its own row.
    std::weak_ptr<DashboardAnalyticsSettings> weak = view;
    auto binding = ui::Binding<bool>(
        [weak] { auto self = weak.lock(); return self && self->enabled_->value(); },
        [weak](const bool& on) {
            auto self = weak.lock();
            if (!self) return;
            self->consent_.setConsent(on ? AnalyticsConsentAccess::Consent::granted : AnalyticsConsentAccess::Consent::denied);
            self->enabled_->set(on);
        },
        [source = view->enabled_](std::function<void()> changed) {
            auto token = source->observe([changed = std::move(changed)](const bool&) { changed(); });
            std::weak_ptr<foundation::Observable<bool>> weakSource = source;
            return ui::BindingObservation([weakSource, token] {
                if (auto s = weakSource.lock()) s->removeObserver(token);
            });
        });
    DashboardSystemToggleRow::Options options;
    options.detail = L10n::tr("Send usage events to %@ (%@).", {recipient.serviceName, recipient.vendorName});
    options.toggleAccessibilityIdentifier = "dashboard-analytics-setting";
    view->row_ = DashboardSystemToggleRow::create(L10n::tr("Usage analytics"), binding, options);
    view->addArrangedSubview(view->row_, ui::StackItem::fillWidth());
    return view;
}

}  // namespace vintrel
