/*
 * Turns the desktop picture setting into a blurred image. The setting's path is first resolved to
 * the file to read; that file's size and modification time and the appearance then make up a
 * signature, which is the key of one process-wide cache. On a miss the picture is decoded at
 * reduced size, blurred and stored under the same signature. The cache has no lock, so the calls
 * that reach it must stay on one thread, while rendering works from its argument alone.
 */
#include "shell/Wallpaper.h"

#include <sys/stat.h>

#include <unordered_map>

#include "platform/foundation/Data.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/system/DesktopPicture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace vintrel::Wallpaper {

namespace {

// Allocated on first use and never deleted, so it is still usable while static objects are being
// destroyed at exit.
std::unordered_map<Signature, graphics::Image>& cache() {
    static auto* shared = new std::unordered_map<Signature, graphics::Image>();
    return *shared;
}

}  // namespace

std::optional<Signature> signature(const ui::Screen&) {
    // GNOME keeps one picture for every screen; the screen only matters where a desktop
    // keeps one per screen.
    const bool dark = ui::Application::shared().appearance() == ui::Appearance::dark;
    auto picture = system::DesktopPicture::picturePath(dark);
    if (!picture) return std::nullopt;
    return signatureForPicture(*picture, dark);
}

Signature signatureForPicture(const std::string& picturePath, bool dark) {
    Signature result;
    result.url = imageURL(foundation::FileUrl::fromPath(picturePath));
    struct stat info {};
    // When stat fails, the size and date stay empty and the signature is still returned; render
    // decides whether the file can be read.
    if (::stat(result.url.path().c_str(), &info) == 0) {
        result.fileSize = std::int64_t(info.st_size);
        // The nanoseconds become a fraction, so 5 s and 500000000 ns give 5.5, and two writes
        // within the same second can still differ.
        result.modificationDate = foundation::Date::fromUnixTime(double(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9);
    }
    result.appearanceName = dark ? "Dark" : "Light";
    result.isDark = dark;
    return result;
}

graphics::Image blurred(const ui::Screen& screen) {
    auto sig = signature(screen);
    if (!sig) return {};
    if (auto image = cached(*sig); !image.isNull()) return image;
    graphics::Image image = render(*sig);
    // A null render is not stored, so an unreadable picture is tried again on the next call.
    if (image.isNull()) return {};
    return store(image, *sig);
}

graphics::Image render(const Signature& sig) {
    const std::string path = sig.url.path();
    if (!system::DesktopPicture::isRegularFile(path)) return {};
    // Our decoder reads no appearance tag, so a picture with several frames shows its first.
    (void)appearanceImageIndex(1, std::nullopt, sig.isDark);
    graphics::Image thumbnail = graphics::decodeThumbnail(path, maximumPixelSize);
    if (thumbnail.isNull()) return {};
    return graphics::gaussianBlur(thumbnail, blurSigma);
}

graphics::Image cached(const Signature& sig) {
    auto it = cache().find(sig);
    return it == cache().end() ? graphics::Image() : it->second;
}

graphics::Image store(const graphics::Image& image, const Signature& sig) {
    // The size is tested before the insertion, so the cache can reach four entries. The next store
    // then empties it and leaves one, even if its signature was already present.
    if (cache().size() > cacheLimit) cache().clear();
    cache()[sig] = image;
    return image;
}

std::size_t cacheCount() { return cache().size(); }
void emptyCache() { cache().clear(); }

foundation::FileUrl imageURL(const foundation::FileUrl& url) {
    const std::string extension = url.pathExtension();
    const std::string path = url.path();
    if (extension == "xml") {
        if (auto picture = system::DesktopPicture::firstPictureInDescription(path))
            return foundation::FileUrl::fromPath(*picture);
        return url;
    }
    if (extension != "madesktop" || !system::DesktopPicture::isRegularFile(path)) return url;
    auto list = foundation::PropertyList::read(path);
    const auto* dictionary = list ? list->dictionaryValue() : nullptr;
    if (!dictionary) return url;
    auto entry = dictionary->find("thumbnailPath");
    if (entry == dictionary->end()) return url;
    const std::string* thumbnail = entry->second.stringValue();
    // The empty test has to come before front(), which needs at least one character. A relative
    // path is refused and the description's own URL is returned.
    if (!thumbnail || thumbnail->empty() || thumbnail->front() != '/') return url;
    return foundation::FileUrl::fromPath(*thumbnail);
}

std::size_t appearanceImageIndex(std::size_t imageCount, const std::optional<std::string>& appearanceTag, bool isDark) {
    if (imageCount < 2 || !appearanceTag) return 0;
    auto bytes = foundation::Data::fromBase64(*appearanceTag);
    if (!bytes) return 0;
    auto list = foundation::PropertyList::parse(bytes->stringView());
    const auto* dictionary = list ? list->dictionaryValue() : nullptr;
    if (!dictionary) return 0;
    auto entry = dictionary->find(isDark ? "d" : "l");
    if (entry == dictionary->end()) return 0;
    auto index = entry->second.integerValue();
    // With three images, 0 to 2 are accepted, while 3 or -1 falls back to the first image.
    if (!index || *index < 0 || std::uint64_t(*index) >= imageCount) return 0;
    return std::size_t(*index);
}

}  // namespace vintrel::Wallpaper
