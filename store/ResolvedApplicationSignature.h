#pragma once
#include <functional>
#include <string>

#include "document/Hashing.h"
#include "document/Identifier.h"
#include "platform/foundation/FileUrl.h"

namespace vintrel {

// What one resolved application contributes to a render signature.
struct ResolvedApplicationSignature {
    ApplicationID id;
    foundation::FileUrl url;
    std::string name;  // the display name, custom name included

    friend bool operator==(const ResolvedApplicationSignature&, const ResolvedApplicationSignature&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ResolvedApplicationSignature> {
    std::size_t operator()(const vintrel::ResolvedApplicationSignature& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.id);
        vintrel::hashAppend(seed, s.url);
        vintrel::hashAppend(seed, s.name);
        return seed;
    }
};
