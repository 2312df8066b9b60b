#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Image.h"

namespace vintrel {

namespace ui {
struct Screen;
}

// The blurred desktop picture of a screen: which file and appearance it comes from, the
// reduced and blurred render, and a small cache of renders.
namespace Wallpaper {

// Identifies one blurred picture: the file read, its size and modification date (so another
// picture written to the same path differs) and the appearance. A plain value.
struct Signature {
    foundation::FileUrl url;
    std::optional<std::int64_t> fileSize;
    std::optional<foundation::Date> modificationDate;
    std::string appearanceName;
    bool isDark = false;

    friend bool operator==(const Signature&, const Signature&) = default;
};

inline constexpr int maximumPixelSize = 1200;
inline constexpr double blurSigma = 30;
// An insertion into a cache that already holds more than this empties it first.
inline constexpr std::size_t cacheLimit = 3;

// The signature of the screen's desktop picture for the current appearance; nothing when the
// desktop names no picture. Main thread.
std::optional<Signature> signature(const ui::Screen& screen);
// The signature of a picture setting naming `picturePath`, for an appearance.
Signature signatureForPicture(const std::string& picturePath, bool isDark);
// The cached render for the screen's signature, else rendered here and cached; null when
// there is no picture or it cannot be read. Main thread.
graphics::Image blurred(const ui::Screen& screen);
// Reads the picture reduced to at most 1200 pixels on its longer side and blurs it (sigma 30,
// edges extended, cropped back). Null for a missing, unreadable or non-regular file. Touches
// only its argument: safe on any thread.
graphics::Image render(const Signature& signature);
// The cache's picture for the signature; null when none. Main thread.
graphics::Image cached(const Signature& signature);
// Caches the render under the signature and returns it. Main thread.
graphics::Image store(const graphics::Image& image, const Signature& signature);
std::size_t cacheCount();
void emptyCache();

// The file actually read for a desktop picture setting: a description file ("madesktop",
// exact case) gives the thumbnail it names, a GNOME background description (".xml") its
// first picture; anything else, or a description that cannot be read, the URL itself.
foundation::FileUrl imageURL(const foundation::FileUrl& url);
// Which image of a multi-image picture fits the appearance: the light ("l") or dark ("d")
// entry of the appearance tag (Base64 of a property list), when it is in range; else 0.
std::size_t appearanceImageIndex(std::size_t imageCount, const std::optional<std::string>& appearanceTag, bool isDark);

}  // namespace Wallpaper
}  // namespace vintrel

template <>
struct std::hash<vintrel::Wallpaper::Signature> {
    std::size_t operator()(const vintrel::Wallpaper::Signature& s) const noexcept {
        std::size_t h = std::hash<vintrel::foundation::FileUrl>()(s.url);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::int64_t>()(s.fileSize.value_or(-1)));
        mix(s.modificationDate ? std::hash<vintrel::foundation::Date>()(*s.modificationDate) : 0);
        mix(std::hash<std::string>()(s.appearanceName));
        mix(s.isDark);
        return h;
    }
};
