#pragma once
#include <functional>
#include <vector>

#include "document/ApplicationBlockSortOrder.h"
#include "document/BlockConfigurationPayload.h"
#include "document/BlockSourceDescriptor.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// Options of the all-applications source. `hiddenApplicationIDs` is kept without
// duplicates in ascending UUID-text order, so equal settings always write equal bytes;
// code that edits a copy re-sorts with sortedUnique before writing the payload.
struct AllApplicationsBlockSettings {
    bool hidesManuallyPlacedApplications = false;
    ApplicationBlockSortOrder sortOrder = ApplicationBlockSortOrder::alphabetical;
    std::vector<ApplicationID> hiddenApplicationIDs;

    AllApplicationsBlockSettings() = default;
    AllApplicationsBlockSettings(bool hidesManuallyPlaced, ApplicationBlockSortOrder order,
                                 std::vector<ApplicationID> hidden)
        : hidesManuallyPlacedApplications(hidesManuallyPlaced),
          sortOrder(order),
          hiddenApplicationIDs(sortedUnique(std::move(hidden))) {}

    // Version 1 payload; "{}" in the unlikely case that encoding fails.
    BlockConfigurationPayload configuration() const;

    // The settings of a source's payload, whatever its kind; another version or data that
    // does not decode gives the defaults.
    static AllApplicationsBlockSettings resolve(const BlockSourceDescriptor& source);
    static AllApplicationsBlockSettings decode(const foundation::Data& data);  // strict; throws

    static std::vector<ApplicationID> sortedUnique(std::vector<ApplicationID> ids);

    friend bool operator==(const AllApplicationsBlockSettings&, const AllApplicationsBlockSettings&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::AllApplicationsBlockSettings> {
    std::size_t operator()(const vintrel::AllApplicationsBlockSettings& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.hidesManuallyPlacedApplications);
        vintrel::hashAppend(seed, static_cast<int>(s.sortOrder));
        vintrel::hashCombine(seed, s.hiddenApplicationIDs.size());
        for (const auto& id : s.hiddenApplicationIDs) vintrel::hashAppend(seed, id);
        return seed;
    }
};
