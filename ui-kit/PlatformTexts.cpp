/*
 * Hands the file panel two callbacks, one translating an English text and one naming the language
 * in force.
 */
#include "ui-kit/PlatformTexts.h"

#include "platform/foundation/Languages.h"
#include "platform/ui/FilePanel.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel::PlatformTexts {

void install() {
    ui::FilePanel::setTextLookup([](std::string_view english) { return L10n::tr(english); },
                                 [] {
                                     // Both inputs are read inside the callback, so each call
                                     // resolves afresh and follows a changed preference.
                                     return DashboardLocalization::resolve(DashboardLocalization::shared().preference(),
                                                                           foundation::Languages::preferredLanguages());
                                 });
}

}  // namespace vintrel::PlatformTexts
