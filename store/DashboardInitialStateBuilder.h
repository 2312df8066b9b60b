#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/AppItem.h"
#include "document/DashboardDocument.h"
#include "platform/foundation/Date.h"

namespace vintrel {

// Makes a layout from nothing but the installed applications: the standard layout (one 7 × 5
// page with a row of well-known applications, the "Utils", "All", "System" and "Recents"
// blocks, and the free cells filled with recently used applications) and the first-launch
// document (the standard layout behind a page holding the onboarding's settings block).
// Block titles are in the system's language. Throws nothing; every identifier is fresh.
class DashboardInitialStateBuilder {
public:
    using LastUsedDate = std::function<std::optional<foundation::Date>(const std::string& bundlePath)>;

    // `systemPreferredLanguages`: most preferred first. `lastUsedDate`: when an application
    // was last used; none keeps it out of the recents (the default reads the file system).
    explicit DashboardInitialStateBuilder(const std::vector<std::string>& systemPreferredLanguages,
                                          LastUsedDate lastUsedDate = {});

    const std::string& languageCode() const { return languageCode_; }

    DashboardDocument buildFirstLaunch(const std::vector<AppItem>& installedApplications) const;
    DashboardDocument build(const std::vector<AppItem>& installedApplications) const;
    DashboardDocument build(const std::vector<ApplicationReference>& applications,
                            const std::vector<ApplicationID>& recentlyUsedApplicationIDs) const;

private:
    std::string languageCode_;
    LastUsedDate lastUsedDate_;
};

}  // namespace vintrel
