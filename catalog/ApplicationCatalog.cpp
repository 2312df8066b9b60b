#include "catalog/ApplicationCatalog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "catalog/ApplicationIconRaster.h"
#include "catalog/BundleScanMemo.h"
#include "catalog/CollationLanguage.h"
#include "catalog/DynamicSystemApplicationIcon.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Languages.h"
#include "platform/foundation/Places.h"
#include "platform/foundation/TextServices.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/WorkspaceIcons.h"

namespace vintrel::ApplicationCatalog {

namespace {

using foundation::FileUrl;

std::string lowercased(std::string text) {
    for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string extensionOf(const std::string& name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {};
    return lowercased(name.substr(dot + 1));
}

// Folders the file browser shows as single documents; the walk does not look inside them, so
// an application's own helper applications are never listed.
bool isPackageExtension(const std::string& extension) {
    static const std::array<const char*, 8> packages{"app", "bundle", "framework", "plugin", "appex", "xpc", "kext", "pkg"};
    return std::any_of(packages.begin(), packages.end(), [&](const char* p) { return extension == p; });
}

// Collects bundles in the order found, once per resolved path, through a pass of the memo so
// that unchanged descriptions are not read again.
struct Collector {
    explicit Collector(BundleScanMemo& memo) : pass(memo.begin()) {}

    BundleScanMemo::Pass pass;
    std::unordered_map<std::string, bool> seen;  // resolved path → accepted
    std::vector<ApplicationCatalogDescriptor> accepted;

    // `path` standardised and resolved through links.
    static std::string resolved(const std::string& path) {
        const std::string standardized = FileUrl::fromPath(path, true).standardized().path();
        std::string result = standardized;
        if (char* real = ::realpath(standardized.c_str(), nullptr)) {
            result = real;
            std::free(real);
        }
        return result;
    }

    // `resolvedPath` must already be standardised and free of links.
    void offerResolved(const std::string& resolvedPath) {
        // A path that failed the bundle test stays seen: a second route to it fails the same way.
        if (!seen.emplace(resolvedPath, false).second) return;
        if (auto bundle = pass.bundleAt(resolvedPath)) {
            seen[resolvedPath] = true;
            accepted.push_back(std::move(*bundle));
        }
    }
    void offer(const std::string& path) { offerResolved(resolved(path)); }
    // `name` inside the open, resolved `folder`; `child` is their joined path.
    void offerIn(int folderDescriptor, const std::string& folder, const std::string& name, const std::string& child) {
        if (!seen.emplace(child, false).second) return;
        if (auto bundle = pass.bundleIn(folderDescriptor, folder, name, child)) {
            seen[child] = true;
            accepted.push_back(std::move(*bundle));
        }
    }
};

struct Entry {
    std::string name;
    bool isLink = false;
    bool isFolder = false;
};

// An open folder and its entries with their kinds, as the directory itself reports them (no
// stat per entry unless the file system does not say). No entries when it cannot be read.
class Listing {
public:
    explicit Listing(const std::string& folder) : dir_(::opendir(folder.c_str())) {
        if (dir_ == nullptr) return;
        while (const dirent* item = ::readdir(dir_)) {
            Entry entry{item->d_name};
            if (entry.name == "." || entry.name == "..") continue;
            unsigned char type = item->d_type;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(::dirfd(dir_), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
            }
            entry.isLink = type == DT_LNK;
            entry.isFolder = type == DT_DIR;
            entries_.push_back(std::move(entry));
        }
    }
    ~Listing() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    // For reading inside the folder relative to it; valid while the listing lives.
    int descriptor() const { return dir_ != nullptr ? ::dirfd(dir_) : -1; }

private:
    DIR* dir_;
    std::vector<Entry> entries_;
};

// Everything below the root except hidden entries and the insides of packages. Links are
// neither offered nor walked through here: only the root's own links named like applications
// count, and they are returned (every one, hidden ones too) from the root's one listing.
// The root is resolved once, so every path the walk reaches is resolved already. Bundles
// are read relative to the folder being listed: one path look-up per bundle.
std::vector<std::string> walk(const std::string& resolvedRoot, Collector& collector) {
    std::vector<std::string> topLevelLinks;
    std::vector<std::string> folders{resolvedRoot};
    bool atRoot = true;
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        const Listing listing(folder);
        for (const auto& entry : listing.entries()) {
            if (atRoot && entry.isLink && extensionOf(entry.name) == "app") topLevelLinks.push_back(entry.name);
            if (entry.name.front() == '.' || entry.isLink) continue;
            const std::string child = (folder == "/" ? "" : folder) + "/" + entry.name;
            const std::string extension = extensionOf(entry.name);
            if (extension == "app") collector.offerIn(listing.descriptor(), folder, entry.name, child);
            if (entry.isFolder && !isPackageExtension(extension)) folders.push_back(child);
        }
        atRoot = false;
    }
    return topLevelLinks;
}

std::string rootWithoutTrailingSlash(std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace

std::vector<std::string> defaultRoots() {
    std::vector<std::string> roots{foundation::places::systemPath("/Applications"),
                                   foundation::places::systemPath("/System/Applications")};
    // Without a home there is no user folder; "" + "/Applications" would name the system's.
    const std::string home = rootWithoutTrailingSlash(foundation::places::homeDirectory());
    if (!home.empty()) roots.push_back(home + "/Applications");
    return roots;
}

std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors() {
    return installedApplicationDescriptors(defaultRoots(), system::DesktopEntries::dataDirectories());
}

namespace {

void sortByName(std::vector<ApplicationCatalogDescriptor>& descriptors) {
    const std::string language = CollationLanguage::current();
    // One collation key per name instead of two collations per comparison; the path decides
    // only between equal names, which is rare.
    struct Keyed {
        std::string key;
        ApplicationCatalogDescriptor descriptor;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(descriptors.size());
    for (auto& descriptor : descriptors)
        keyed.push_back({foundation::TextServices::localizedStandardSortKey(descriptor.name, language), std::move(descriptor)});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (const int byName = a.key.compare(b.key); byName != 0) return byName < 0;
        return foundation::TextServices::localizedStandardCompare(a.descriptor.url.path(), b.descriptor.url.path(), language) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) descriptors[i] = std::move(keyed[i].descriptor);
}

std::vector<ApplicationCatalogDescriptor> bundleDescriptors(const std::vector<std::string>& roots, BundleScanMemo& memo) {
    Collector collector(memo);
    for (const auto& given : roots) {
        const std::string root = rootWithoutTrailingSlash(given);
        if (root.empty() || !foundation::fs::exists(root)) continue;
        // The root's own links named like applications: how an application kept elsewhere
        // is installed. Offered after the walk, so a bundle reached both ways keeps its order.
        for (const auto& link : walk(Collector::resolved(root), collector)) collector.offer(root + "/" + link);
    }
    collector.pass.finish();
    return std::move(collector.accepted);
}

// The bundles' folders, to tell whether a desktop entry launches one of them.
class BundleFolders {
public:
    explicit BundleFolders(const std::vector<ApplicationCatalogDescriptor>& bundles) {
        folders_.reserve(bundles.size());
        for (const auto& bundle : bundles) folders_.insert(bundle.url.path());
    }
    // True when the entry's program lies inside one of the bundles (paths resolved, as theirs
    // are): some folder above the program is a bundle's. One look-up per folder above it.
    bool launchedBy(const system::DesktopEntry& entry) const {
        if (!entry.programPath || folders_.empty()) return false;
        const std::string program = Collector::resolved(*entry.programPath);
        for (std::size_t slash = program.find('/', 1); slash != std::string::npos; slash = program.find('/', slash + 1))
            if (folders_.contains(program.substr(0, slash))) return true;
        return false;
    }

private:
    std::unordered_set<std::string> folders_;
};

}  // namespace

std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors(const std::vector<std::string>& roots) {
    return installedApplicationDescriptors(roots, BundleScanMemo::shared());
}

std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors(const std::vector<std::string>& roots,
                                                                          BundleScanMemo& memo) {
    auto descriptors = bundleDescriptors(roots, memo);
    sortByName(descriptors);
    return descriptors;
}

std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors(const std::vector<std::string>& roots,
                                                                          const std::vector<std::string>& dataDirectories) {
    const auto bundles = bundleDescriptors(roots, BundleScanMemo::shared());
    const BundleFolders bundleFolders(bundles);
    auto descriptors = bundles;
    for (const auto& entry : system::DesktopEntries::scan(dataDirectories)) {
        if (bundleFolders.launchedBy(entry)) continue;
        descriptors.push_back({.url = FileUrl::fromPath(entry.path, false),
                               .name = entry.name,
                               .bundleIdentifier = entry.desktopID,
                               .entryIcon = entry.iconFile ? entry.iconFile : entry.iconName});
    }
    sortByName(descriptors);
    return descriptors;
}

ItemsAwaitingTiles itemsAwaitingTiles(const std::vector<ApplicationCatalogDescriptor>& descriptors,
                                      const std::vector<AppItem>& reusing,
                                      const std::unordered_set<foundation::FileUrl>& refreshing,
                                      std::optional<double> minimumRasterScale) {
    ItemsAwaitingTiles result;
    result.scale = minimumRasterScale ? *minimumRasterScale : rasterScale(system::Screens::current());
    std::unordered_map<FileUrl, const AppItem*> prior;
    for (const auto& item : reusing) prior.emplace(item.url.standardized(), &item);  // the first one wins

    const graphics::Image placeholder = placeholderTile(result.scale);
    const auto placeholderBounds = placeholder.isNull() ? std::nullopt : ApplicationIconRaster::contentBounds(placeholder);
    result.items.reserve(descriptors.size());
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const auto& descriptor = descriptors[i];
        const FileUrl key = descriptor.url.standardized();
        auto found = prior.find(key);
        if (found != prior.end() && !refreshing.contains(key)) {
            const AppItem& old = *found->second;
            const auto oldScale = old.rasterScale();
            if (!old.isTilePending && old.name == descriptor.name && old.bundleIdentifier == descriptor.bundleIdentifier &&
                oldScale && *oldScale >= result.scale) {
                result.items.push_back(old);
                continue;
            }
        }
        std::optional<graphics::Image> tile;
        if (!placeholder.isNull()) tile = placeholder;
        AppItem item = AppItem::make(descriptor.url, descriptor.name, descriptor.bundleIdentifier, tile, placeholderBounds);
        item.isTilePending = true;
        result.pending.push_back(result.items.size());
        result.items.push_back(std::move(item));
    }
    return result;
}

void renderPendingTiles(const ItemsAwaitingTiles& awaiting, foundation::Date at,
                        const std::function<void(std::size_t index, AppItem item)>& finished) {
    const auto& toRender = awaiting.pending;
    auto render = [&](std::size_t i) {
        const AppItem& waiting = awaiting.items[i];
        AppItem item = AppItem::make(waiting.url, waiting.name, waiting.bundleIdentifier,
                                     renderedTile(waiting.url, waiting.name, waiting.bundleIdentifier, awaiting.scale, at));
        item.keepTileCompressedWhileUnused();
        finished(i, std::move(item));
    };
    // Tiles are independent and each takes milliseconds, so a first scan of hundreds of
    // applications renders them side by side. Threads of our own, not the global queue: this
    // may itself run on a global-queue worker, and waiting there for its siblings could stall.
    graphics::ensureGuiApplication();  // text off the main thread needs the application object
    const std::size_t threads = std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
                                                       (toRender.size() + 3) / 4});
    if (threads <= 1) {
        for (std::size_t i : toRender) render(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t n; (n = next.fetch_add(1)) < toRender.size();) render(toRender[n]);
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (auto& worker : workers) worker.join();
}

std::vector<AppItem> installedApplications(const std::vector<ApplicationCatalogDescriptor>& descriptors,
                                           const std::vector<AppItem>& reusing,
                                           const std::unordered_set<foundation::FileUrl>& refreshing,
                                           std::optional<double> minimumRasterScale, foundation::Date at) {
    ItemsAwaitingTiles awaiting = itemsAwaitingTiles(descriptors, reusing, refreshing, minimumRasterScale);
    std::vector<AppItem> items = awaiting.items;
    // Each index is written by one worker only.
    renderPendingTiles(awaiting, at, [&](std::size_t index, AppItem item) { items[index] = std::move(item); });
    return items;
}

graphics::Image placeholderTile(double scale) {
    using namespace ApplicationIconRaster;
    if (!(scale > 0) || !std::isfinite(scale)) return {};
    static std::mutex mutex;
    static std::unordered_map<double, graphics::Image> drawn;
    std::lock_guard lock(mutex);
    if (auto found = drawn.find(scale); found != drawn.end()) return found->second;
    const auto context = graphics::BitmapContext::forSize({kTileWidth, kTileHeight}, scale);
    if (!context || !context->isValid()) return {};
    // The body sits where an icon's would on the usual icon grid: 80 % of the square, centred.
    const double inset = kIconSquare.width() * 0.1;
    const graphics::Rect body = kIconSquare.insetBy(inset, inset);
    context->painter().fill(graphics::Path::roundedRect(body, body.width() * 0.225, graphics::CornerStyle::continuous),
                            graphics::Color::white(0.18));
    graphics::Image image = context->makeImage();
    drawn.emplace(scale, image);
    return image;
}

double rasterScale(const std::vector<system::ScreenInfo>& screens) {
    std::optional<double> largest;
    for (const auto& screen : screens) {
        const double height = screen.frame.size.height;
        const double factor = height > 0 && std::isfinite(height) ? height / 900 : 1;
        const double value = screen.backingScaleFactor * factor * 1.2;
        if (!std::isfinite(value)) continue;
        if (!largest || value > *largest) largest = value;
    }
    if (!largest) return 2;
    return std::max(2.0, std::ceil(2 * *largest) / 2);
}

std::optional<std::size_t> tileRepresentation(const std::vector<graphics::Size>& pixelSizes,
                                              std::optional<std::size_t> best, int targetPixels) {
    auto side = [&](std::size_t i) { return std::min(pixelSizes[i].width, pixelSizes[i].height); };
    if (best && *best >= pixelSizes.size()) best.reset();
    std::optional<std::size_t> largest;
    for (std::size_t i = 0; i < pixelSizes.size(); ++i)
        if (!largest || side(i) > side(*largest)) largest = i;
    if (!best) return largest;
    if (largest && side(*best) < targetPixels) return largest;
    return best;
}

std::optional<graphics::Image> renderedTile(const foundation::FileUrl& url, const std::string& name,
                                            const std::optional<std::string>& bundleIdentifier, double scale,
                                            foundation::Date at) {
    using namespace ApplicationIconRaster;
    if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    const auto context = graphics::BitmapContext::forSize({kTileWidth, kTileHeight}, scale);
    graphics::BitmapContext& tile = *context;
    if (!tile.isValid()) return std::nullopt;
    auto& painter = tile.painter();
    painter.setInterpolation(graphics::InterpolationQuality::high);

    // The icon: the representation that serves the square's pixels without enlarging a small
    // one while a larger exists, the only one decoded.
    const double target = kIconUnits * scale;
    const system::WorkspaceIcon icon = system::WorkspaceIcons::iconForFile(url.path(), int(std::ceil(target)));
    const auto& representations = icon.representations();
    std::vector<graphics::Size> sizes;
    for (const auto& r : representations) sizes.push_back({double(r.pixelWidth()), double(r.pixelHeight())});
    const auto chosen = tileRepresentation(sizes, icon.bestRepresentationIndex({target, target}), int(std::ceil(target)));
    if (chosen)
        painter.drawImage(representations[*chosen], kIconSquare);
    else if (graphics::Image whole = icon.image(); !whole.isNull())
        painter.drawImage(whole, kIconSquare);

    if (auto live = DynamicSystemApplicationIcon::kind(bundleIdentifier)) {
        const auto palette = DynamicSystemApplicationIcon::Palette::capture(tile, kIconSquare);
        if (*live == DynamicSystemApplicationIcon::Kind::clock)
            DynamicSystemApplicationIcon::drawClock(painter, kIconSquare, at, palette);
        else
            DynamicSystemApplicationIcon::drawCalendar(painter, kIconSquare, at, palette);
    }

    // The caption: one line of 23 points at the top of the caption rectangle, centred and
    // ending in "…" when the name is wider than the tile.
    graphics::ensureGuiApplication();
    const graphics::TextLine caption(name, graphics::Font::system(18, graphics::FontWeight::medium()),
                                     graphics::Color::white());
    if (auto line = caption.truncated(kCaptionRect.width())) {
        constexpr double lineHeight = 23;
        const double baseline = kCaptionRect.maxY() - lineHeight + line->descent();
        painter.save();
        painter.setShadow({graphics::Color::black(0.45), {0, -1}, 2});
        line->draw(painter, {kCaptionRect.minX() + (kCaptionRect.width() - line->width()) / 2, baseline});
        painter.restore();
    }
    return tile.makeImage();
}

}  // namespace vintrel::ApplicationCatalog
