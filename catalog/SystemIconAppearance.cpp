#include "catalog/SystemIconAppearance.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/foundation/Places.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/system/WorkspaceIcons.h"

namespace vintrel::SystemIconAppearance {

namespace {
constexpr int kSide = 48;
constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;
}  // namespace

std::optional<std::string> findReferencePath() {
    for (const char* path : {"/System/Applications/Mail.app", "/System/Applications/Notes.app",
                             "/System/Applications/System Settings.app"}) {
        const std::string candidate = foundation::places::systemPath(path);
        // Through links: a link left behind by a removed application is no reference.
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0) return candidate;
    }
    return std::nullopt;
}

const std::optional<std::string>& referencePath() {
    static const std::optional<std::string> path = findReferencePath();
    return path;
}

std::optional<Signature> currentSignature() {
    if (const auto& path = referencePath()) return signatureOfApplication(*path);
    // A Linux desktop has no reference bundle; what its icon theme draws for these common
    // names changes with the theme, like the style the bundle would show.
    for (const char* name : {"preferences-system", "system-file-manager", "utilities-terminal"})
        if (auto icon = system::WorkspaceIcons::themedIcon(name, kSide)) return signatureOfIcon(*icon);
    return std::nullopt;
}

std::optional<Signature> signatureOfApplication(const std::string& path) {
    return signatureOfIcon(system::WorkspaceIcons::iconForFile(path, kSide));
}

std::optional<Signature> signatureOfIcon(const system::WorkspaceIcon& icon) {
    graphics::BitmapContext context(kSide, kSide);
    if (!context.isValid()) return std::nullopt;
    auto& painter = context.painter();
    painter.setInterpolation(graphics::InterpolationQuality::high);
    if (auto best = icon.bestRepresentationIndex({kSide, kSide}))
        painter.drawImage(icon.representations()[*best], graphics::Rect(0, 0, kSide, kSide));
    const graphics::Image render = context.makeImage();
    if (render.isNull() || render.bytes() == nullptr) return std::nullopt;
    // The hash covers rows exactly 4 × 48 bytes long, whatever padding the bitmap keeps, so
    // equal pixels give equal signatures on every backend.
    const std::size_t packedRow = std::size_t(kSide) * 4;
    std::vector<std::uint8_t> packed(packedRow * kSide, 0);
    for (int y = 0; y < kSide && y < render.pixelHeight(); ++y)
        std::memcpy(packed.data() + std::size_t(y) * packedRow, render.bytes() + std::size_t(y) * render.bytesPerRow(),
                    std::min(packedRow, render.bytesPerRow()));
    return signatureOfRender(packed.data(), packedRow, kSide);
}

std::optional<Signature> signatureOfRender(const std::uint8_t* bytes, std::size_t bytesPerRow, int rows) {
    if (bytes == nullptr || rows <= 0 || bytesPerRow == 0) return std::nullopt;
    std::uint64_t hash = kOffsetBasis;
    bool colour = false;
    const std::size_t pixelBytes = bytesPerRow / 4 * 4;  // a row tail holds no pixel
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = bytes + std::size_t(y) * bytesPerRow;
        for (std::size_t i = 0; i < bytesPerRow; ++i) {
            hash ^= row[i];
            hash *= kPrime;
            if (i < pixelBytes && i % 4 != 3 && row[i] != 0) colour = true;
        }
    }
    if (!colour) return std::nullopt;
    return Signature{hash};
}

}  // namespace vintrel::SystemIconAppearance
