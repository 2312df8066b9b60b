#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "document/ApplicationReference.h"
#include "document/BlockRecord.h"
#include "document/DashboardInitialLayout.h"
#include "document/DashboardPage.h"
#include "document/DashboardSettings.h"
#include "document/Identifier.h"

namespace vintrel {

// The whole layout. Creators supply every field; the rules that tie the lists together
// are checked by validate(), never by the value itself.
struct DashboardDocument {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    DashboardSettings settings;
    std::vector<ApplicationReference> applications;
    std::vector<DashboardPage> pages;
    std::vector<BlockRecord> blocks;
    std::vector<ApplicationID> recentApplicationIDs;
    std::optional<BlockID> initialSetupBlockID;  // set while the first-launch setup runs
    std::optional<DashboardInitialLayout> initialLayout;

    // Applications placed by hand: on a page, or in a block whose source is manual.
    std::unordered_set<ApplicationID> manuallyPlacedApplicationIDs() const;

    // Throws the first broken rule as DashboardDocumentValidationError; never repairs.
    void validate() const;

    friend bool operator==(const DashboardDocument&, const DashboardDocument&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardDocument> {
    std::size_t operator()(const vintrel::DashboardDocument& d) const noexcept;
};
