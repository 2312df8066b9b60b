#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalog/AppItem.h"
#include "catalog/ApplicationCatalogDescriptor.h"
#include "catalog/BundleScanMemo.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/system/Screens.h"

namespace vintrel {

// The installed applications: finding the bundles in the application folders, choosing the
// pixel density of their tiles, and turning scan results into items while keeping the tiles
// that are still good. Keeps no state between calls beyond the bundle descriptions a scan
// learned (BundleScanMemo), which a later scan reuses only while their files are unchanged;
// every routine may run on any thread (rasterScale() of the live screens only on the main
// thread, see Screens).
namespace ApplicationCatalog {

// "/Applications" and "/System/Applications" under the system root, then ~/Applications
// (left out when there is no home directory).
std::vector<std::string> defaultRoots();

// Every application bundle in the default roots and every desktop entry of the desktop's data
// directories (see the overload below). Never fails; missing or unreadable folders add nothing.
std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors();
// The bundles in the given roots, in the given order: de-duplicated on the resolved path and
// sorted by name (file-browser order, then by path).
std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors(const std::vector<std::string>& roots);
// The same, reusing and updating `memo` (the other overloads use BundleScanMemo::shared()).
std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors(const std::vector<std::string>& roots,
                                                                          BundleScanMemo& memo);
// The bundles in `roots` beside the desktop entries shown from `dataDirectories` (in
// precedence order), sorted together. An entry has its file as URL (links kept) and its
// desktop ID as identifier, so it never matches a bundle's; an entry whose program lies
// inside a listed bundle is that bundle's launcher and is left out.
std::vector<ApplicationCatalogDescriptor> installedApplicationDescriptors(const std::vector<std::string>& roots,
                                                                          const std::vector<std::string>& dataDirectories);

// One item per descriptor, in order. A prior item (the first with the same standardised URL)
// is reused as it is when its URL is not in `refreshing`, its name and identifier are the
// descriptor's and its tile is at least as dense as the wanted scale; every other item is
// rendered anew at that scale (`minimumRasterScale`, else the screens' scale) showing the
// moment `at` on live icons. `refreshing` holds standardised URLs.
std::vector<AppItem> installedApplications(const std::vector<ApplicationCatalogDescriptor>& descriptors,
                                           const std::vector<AppItem>& reusing,
                                           const std::unordered_set<foundation::FileUrl>& refreshing,
                                           std::optional<double> minimumRasterScale, foundation::Date at);

// The items of installedApplications() before any tile is rendered, so the grid can appear at
// once: reused items as they are, and every item that needs a new tile carrying the shared
// placeholder tile with isTilePending set; `pending` lists those items' indices. A prior item
// still pending is never reused.
struct ItemsAwaitingTiles {
    std::vector<AppItem> items;
    std::vector<std::size_t> pending;
    double scale = 2;  // the raster scale the pending tiles are rendered at
};
ItemsAwaitingTiles itemsAwaitingTiles(const std::vector<ApplicationCatalogDescriptor>& descriptors,
                                      const std::vector<AppItem>& reusing,
                                      const std::unordered_set<foundation::FileUrl>& refreshing,
                                      std::optional<double> minimumRasterScale);

// Renders the pending tiles side by side on worker threads of its own, showing the moment
// `at` on live icons, and hands each finished item (its index in `awaiting.items`, the item
// with its tile) to `finished` on the worker that drew it, as soon as it is done. Returns when
// every pending tile is done.
void renderPendingTiles(const ItemsAwaitingTiles& awaiting, foundation::Date at,
                        const std::function<void(std::size_t index, AppItem item)>& finished);

// The tile shown while an application's own is being rendered: a pale rounded square where
// the icon goes, without a caption. One shared image per scale, drawn by us.
graphics::Image placeholderTile(double scale);

// The tile raster scale for these screens: the largest backing scale × (height ÷ 900) × 1.2,
// raised to the next half step and never below 2 (2 without screens).
double rasterScale(const std::vector<system::ScreenInfo>& screens);

// The application's tile (icon, live face for the Clock and Calendar, caption) at `scale`
// (positive and finite), ceil(112 s) × ceil(126 s) pixels. nullopt when no bitmap can be made.
std::optional<graphics::Image> renderedTile(const foundation::FileUrl& url, const std::string& name,
                                            const std::optional<std::string>& bundleIdentifier, double scale,
                                            foundation::Date at);

// Which representation of an icon a tile draws for `targetPixels`: the icon's own best one,
// unless it is missing or smaller than the target while a larger one exists, in which case the
// largest (the greatest shorter side, the earlier on ties). nullopt without representations.
std::optional<std::size_t> tileRepresentation(const std::vector<graphics::Size>& pixelSizes,
                                              std::optional<std::size_t> best, int targetPixels);

}  // namespace ApplicationCatalog
}  // namespace vintrel
