#pragma once
#include <string>
#include <vector>

#include "platform/foundation/Languages.h"
#include "platform/foundation/UserDefaults.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::test_support {

// Texts in English from in-memory defaults for as long as it lives, whatever the machine's
// settings; tests switch the language through DashboardLocalization::shared().
class InterfaceLanguage {
public:
    InterfaceLanguage() {
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        foundation::Languages::setPreferredLanguagesOverride(std::vector<std::string>{"en-US"});
        DashboardLocalization::shared().setPreference("en");
    }
    ~InterfaceLanguage() {
        DashboardLocalization::shared().setPreference("en");
        foundation::UserDefaults::setStandard(nullptr);
        foundation::Languages::setPreferredLanguagesOverride(std::nullopt);
    }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

}  // namespace vintrel::test_support
