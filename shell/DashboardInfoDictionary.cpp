/*
 * Parses the property list compiled into the program on first use and answers version queries from
 * that one copy.
 */
#include "shell/DashboardInfoDictionary.h"

#include <string_view>

namespace vintrel {

std::string_view embeddedInfoDictionary();

namespace DashboardInfoDictionary {

const foundation::PropertyList& main() {
    // A function-local static, so the returned reference stays valid until static destruction at
    // exit.
    static const foundation::PropertyList info =
        foundation::PropertyList::parse(embeddedInfoDictionary())
            .value_or(foundation::PropertyList::dictionary({}));
    return info;
}

std::optional<std::string> version() { return main().stringForKey("CFBundleShortVersionString"); }

std::optional<std::string> buildNumber() { return main().stringForKey("CFBundleVersion"); }

}  // namespace DashboardInfoDictionary
}  // namespace vintrel
