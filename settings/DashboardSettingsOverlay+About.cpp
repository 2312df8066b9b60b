// The About tab: the icon, name and version, the update check and the links this build has.
#include "panel/DashboardWelcomeHeader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Separator.h"
#include "settings/DashboardPrivacyPolicy.h"
#include "settings/DashboardSettingsOverlay.h"
#include "shell/DashboardBuildValues.h"
#include "shell/DashboardUpdateConfiguration.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "platform/foundation/Languages.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

namespace {

// A plain link: an optional symbol and the text in the secondary colour.
std::shared_ptr<ui::Button> makeLink(const std::string& title, std::optional<std::string> symbol, std::function<void()> action) {
    // The visible content is this stack, set as the button's label view below. Without a symbol it
    // holds the text alone, so no gap is left where an image would be.
    auto label = StackView::create(StackView::Orientation::horizontal, 6, StackView::Alignment::center);
    if (symbol) {
        auto image = DashboardSymbol::create(*symbol, DashboardDesignSystem::Icon::Role::systemButton);
        image->setForeground(Palette::secondaryText());
        label->addArrangedSubview(image);
    }
    label->addArrangedSubview(makeKitLabel(title, Typography::buttonTitle(), Palette::secondaryText()));
    // The action is moved into the handler, so the button owns it for as long as it lives. It has
    // to carry its own copies of whatever it needs, since the caller's locals are gone by the time
    // of a click.
    auto button = ui::Button::create(title, [action = std::move(action)](ui::Control&) { action(); });
    button->setStyle(DashboardPlainButtonStyle::shared());
    button->setLabelView(label);
    return button;
}

}  // namespace

// Builds the column from top to bottom and records in `about_` the controls that are needed later.
// Link handlers hold the overlay weakly, so a button inside the overlay's own view tree does not
// keep the overlay alive.
std::shared_ptr<ui::View> DashboardSettingsOverlay::makeAboutTab() {
    std::weak_ptr<DashboardSettingsOverlay> weak = sharedAs<DashboardSettingsOverlay>();
    // Cleared before anything is built, so after a rebuild the members for controls this build
    // leaves out are null instead of pointing at views of an earlier tab.
    about_ = {};
    auto column = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::center);
    column->addSpacer(24);

    auto header = StackView::create(StackView::Orientation::vertical, 14, StackView::Alignment::center);
    auto icon = ui::ImageView::create(DashboardWelcomeHeader::applicationIcon());
    // Scaling in both directions lets the icon fill the fixed 108 by 108 frame below whatever size
    // the image has, with its proportions kept.
    icon->setImageScaling(ui::ImageView::Scaling::proportionallyUpOrDown);
    auto& shadow = *icon->layer();
    shadow.setShadowColor(graphics::Color::black());
    shadow.setShadowOpacity(0.12);
    shadow.setShadowRadius(12);
    shadow.setShadowOffset({0, -6});
    header->addArrangedSubview(icon, StackItem::fixed(108, 108));
    header->addArrangedSubview(makeKitLabel(L10n::tr("Vintrel"),
                                            graphics::Font::system(28, graphics::FontWeight::semibold(), graphics::FontDesign::rounded),
                                            Palette::primaryText()));
    about_.version = makeKitLabel(versionDescription(environment_.info), Typography::sectionSmallText(), Palette::secondaryText());
    auto capsule = DashboardFilledStack::create(StackView::Orientation::horizontal, {Palette::section(), 13, std::nullopt}, 0,
                                                StackView::Alignment::center, {6, 12, 6, 12});
    capsule->addArrangedSubview(about_.version);
    header->addArrangedSubview(capsule);
    column->addArrangedSubview(header);
    column->addSpacer(28);

    // Without an update configuration no button is made and `about_.checkForUpdates` stays null,
    // so its users have to test it.
    if (DashboardUpdateConfiguration::isConfigured(environment_.info)) {
        // The handler captures nothing and only posts a notification; the check itself is left to
        // whoever observes that name, and the overlay gets no result here.
        about_.checkForUpdates = makeDashboardSystemActionButton(L10n::tr("Check for Updates"), false, ui::ButtonRole::none, [] {
            foundation::NotificationCenter::defaultCenter().post(DashboardUpdateConfiguration::dashboardCheckForUpdates);
        });
        about_.checkForUpdates->setAccessibilityIdentifier("dashboard-check-for-updates");
        // The 24 points of padding belong to this wrapper, not to the column, whose own spacing is
        // 0. When the button is left out, its gap goes with it.
        auto padded = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::center, {0, 0, 24, 0});
        padded->addArrangedSubview(about_.checkForUpdates);
        column->addArrangedSubview(padded);
    }

    // Each link only with its value; the divider only above a link.
    const auto feedback = DashboardBuildValues::feedbackAddress(environment_.info);
    // Worked out once, from the language preference and the system's preferred languages at this
    // moment. The link keeps that address until the tab is made again.
    const auto privacy = DashboardPrivacyPolicy::url(DashboardBuildValues::websiteURL(environment_.info),
                                                     DashboardLocalization::shared().preference(),
                                                     foundation::Languages::preferredLanguages());
    if (feedback || privacy) {
        auto divider = ui::Separator::create();
        about_.divider = divider;
        auto padded = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::center, {0, 0, 20, 0});
        padded->addArrangedSubview(divider, StackItem::fixed(240, 1));
        column->addArrangedSubview(padded);
        auto links = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::center);
        if (feedback) {
            // The address serves as the visible text and, after `mailto:`, as the target. It is
            // captured by value because `feedback` is a local that ends with this function.
            about_.feedback = makeLink(*feedback, "envelope", [weak, address = *feedback] {
                if (auto self = weak.lock()) self->openLink("mailto:" + address);
            });
            about_.feedback->setAccessibilityIdentifier("dashboard-feedback-email");
            links->addArrangedSubview(about_.feedback);
        }
        if (privacy) {
            about_.privacy = makeLink(L10n::tr("Privacy policy"), std::nullopt, [weak, url = *privacy] {
                // If the overlay is already gone the lock fails and the click does nothing.
                if (auto self = weak.lock()) self->openLink(url);
            });
            about_.privacy->setAccessibilityIdentifier("dashboard-privacy-policy");
            links->addArrangedSubview(about_.privacy);
        }
        column->addArrangedSubview(links);
    }
    column->addSpacer(28);
    return column;
}

}  // namespace vintrel
