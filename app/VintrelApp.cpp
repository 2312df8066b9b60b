/*
 * Joins the tray item to the start-up delegate and keeps its texts in the user's language. The
 * constructor builds the menu once and then observes the language preference; each change runs the
 * same rebuild, and the destructor ends the observation.
 */
#include "app/VintrelApp.h"

#include <string_view>

#include "platform/foundation/Data.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusItem.h"
#include "ui-kit/PlatformTexts.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::string_view embeddedMenuBarIcon();

graphics::Image VintrelApp::menuBarIcon() {
    const std::string_view bytes = embeddedMenuBarIcon();
    return graphics::decodeImage(foundation::Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

VintrelApp::VintrelApp(AppDelegate::Services services, std::shared_ptr<ui::StatusItem> statusItem)
    : delegate_(AppDelegate::create(std::move(services))), statusItem_(std::move(statusItem)) {
    // The platform's own dialogs (file panels) take their texts from our tables.
    PlatformTexts::install();
    // Set once here, whereas a change of language renews only the tray item's title and menu.
    ui::Application::shared().setName(L10n::tr("Vintrel"));
    rebuildMenu();
    // The callback holds a bare `this`, so the token is kept for the destructor to remove;
    // otherwise a later change of language would call into a destroyed object.
    languageObserver_ = DashboardLocalization::shared().observePreference([this](const std::string&) { rebuildMenu(); });
}

VintrelApp::~VintrelApp() {
    if (languageObserver_) DashboardLocalization::shared().removePreferenceObserver(*languageObserver_);
}

void VintrelApp::rebuildMenu() {
    // The program may run without a tray item; the delegate is still made and usable.
    if (!statusItem_) return;
    statusItem_->setTitle(L10n::tr("Vintrel"));
    statusItem_->setMenu(delegate_->makeMenu());
}

}  // namespace vintrel
