#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "document/DashboardDocument.h"
#include "document/Hashing.h"
#include "store/ResolvedApplicationSignature.h"

namespace vintrel {

// Tells a grid view whether it must rebuild: equal signatures draw the same layout with the
// same applications and the same generation of tile artwork.
struct DashboardRenderSignature {
    DashboardDocument document;
    std::vector<ResolvedApplicationSignature> resolvedApplications;  // by identifier text
    std::uint64_t catalogRevision = 0;

    friend bool operator==(const DashboardRenderSignature&, const DashboardRenderSignature&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardRenderSignature> {
    std::size_t operator()(const vintrel::DashboardRenderSignature& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.document);
        vintrel::hashCombine(seed, s.resolvedApplications.size());
        for (const auto& application : s.resolvedApplications) vintrel::hashAppend(seed, application);
        vintrel::hashAppend(seed, s.catalogRevision);
        return seed;
    }
};
