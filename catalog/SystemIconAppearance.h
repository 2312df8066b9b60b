#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/system/WorkspaceIcon.h"

namespace vintrel {

// A cheap fingerprint of how the system currently draws application icons: one well-known
// system application's icon rendered at 48 × 48 pixels and hashed. Tiles are rendered once
// and reused, so a changed fingerprint is how the launcher learns that every tile is stale.
namespace SystemIconAppearance {

struct Signature {
    std::uint64_t artworkHash = 0;
    friend bool operator==(const Signature&, const Signature&) = default;
};

// The first of Mail, Notes and System Settings found in /System/Applications (under the
// system root) as the process first asks; never looked for again.
const std::optional<std::string>& referencePath();
// The same search, made now.
std::optional<std::string> findReferencePath();

// The reference application's signature now; without one, that of the first of the icon
// theme's "preferences-system", "system-file-manager" and "utilities-terminal" it resolves.
// nullopt ("unknown", never "changed") when neither exists, without a bitmap, or when the
// render is blank.
std::optional<Signature> currentSignature();
// The signature of one application's icon.
std::optional<Signature> signatureOfApplication(const std::string& path);
// The signature of an icon drawn into the 48-pixel square.
std::optional<Signature> signatureOfIcon(const system::WorkspaceIcon& icon);

// The signature of a render: 64-bit FNV-1a over `rows` rows of `bytesPerRow` bytes in memory
// order. nullopt when no pixel has a non-zero R, G or B byte (alpha does not count).
std::optional<Signature> signatureOfRender(const std::uint8_t* bytes, std::size_t bytesPerRow, int rows);

}  // namespace SystemIconAppearance
}  // namespace vintrel

template <>
struct std::hash<vintrel::SystemIconAppearance::Signature> {
    std::size_t operator()(const vintrel::SystemIconAppearance::Signature& s) const noexcept {
        return std::hash<std::uint64_t>()(s.artworkHash);
    }
};
