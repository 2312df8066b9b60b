#pragma once
#include <functional>
#include <optional>
#include <string>

#include "document/Hashing.h"
#include "document/Identifier.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileUrl.h"

namespace vintrel {

// What the document remembers about one application: where and under which name it was
// last found (to match it again after every scan) and the few facts the user or the store
// settled. Flags are three-valued: absent and false are different values.
struct ApplicationReference {
    ApplicationID id;
    std::optional<std::string> bundleIdentifier;
    foundation::FileUrl lastKnownURL;
    std::string lastKnownName;
    std::optional<std::string> customName;
    std::optional<bool> isHidden;  // from older documents; cleared by reconciliation
    std::optional<bool> isAutomaticallyPlaced;
    std::optional<foundation::Date> firstDiscoveredAt;
    std::optional<bool> firstDiscoveredAtIsEstimated;

    friend bool operator==(const ApplicationReference&, const ApplicationReference&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationReference> {
    std::size_t operator()(const vintrel::ApplicationReference& a) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, a.id);
        vintrel::hashAppend(seed, a.bundleIdentifier);
        vintrel::hashAppend(seed, a.lastKnownURL);
        vintrel::hashAppend(seed, a.lastKnownName);
        vintrel::hashAppend(seed, a.customName);
        vintrel::hashAppend(seed, a.isHidden);
        vintrel::hashAppend(seed, a.isAutomaticallyPlaced);
        vintrel::hashAppend(seed, a.firstDiscoveredAt);
        vintrel::hashAppend(seed, a.firstDiscoveredAtIsEstimated);
        return seed;
    }
};
