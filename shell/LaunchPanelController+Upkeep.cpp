// What the one-second tick keeps current: the geometry and picture while hidden, the live
// Clock and Calendar tiles and the icon style, and when folder changes reach the store.
// Work that leaves the main thread comes back through the main queue and is dropped when a
// generation or revision says it was overtaken.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/CalendarValues.h"
#include "platform/system/Screens.h"
#include "shell/ApplicationPagerInterface.h"
#include "shell/DashboardChromePanel.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "ui-kit/BlockSurfaceBackdrop.h"

namespace vintrel {

namespace {

constexpr const char* calendarIdentifier = "com.apple.iCal";
constexpr const char* clockIdentifier = "com.apple.clock";

std::vector<ApplicationCatalogDescriptor> descriptorsOf(const std::vector<AppItem>& items) {
    std::vector<ApplicationCatalogDescriptor> descriptors;
    descriptors.reserve(items.size());
    for (const auto& item : items) descriptors.push_back({item.url, item.name, item.bundleIdentifier});
    return descriptors;
}

// A live tile is drawn again every second and replaced as often: it is kept as drawn, not
// compressed as the catalog keeps the tiles it reads rarely.
AppItem renderedItem(const ApplicationCatalogDescriptor& descriptor, double scale, foundation::Date at) {
    return AppItem::make(descriptor.url, descriptor.name, descriptor.bundleIdentifier,
                         ApplicationCatalog::renderedTile(descriptor.url, descriptor.name, descriptor.bundleIdentifier,
                                                          scale, at));
}

foundation::Date now() { return foundation::Clock::shared()->now(); }

}  // namespace

// ---- The tick --------------------------------------------------------------------------------

void LaunchPanelController::tick() {
    const bool deferred = defersCatalogChanges();
    if (!deferred) refreshSystemApplicationIconsIfNeeded();
    if (isWindowVisible()) {
        // A second that turns while the show moves is drawn meanwhile and comes with the
        // show's last frame: left for the next tick, the Clock would stand a second behind at
        // rest, and turn on its own just after.
        const bool showing = spring_ && spring_->target != 0 && !recognizer_.ownsTouches();
        if (!deferred || showing) refreshDynamicApplicationIconsIfNeeded();
        if (auto screen = windowScreenOrPointerScreen()) refreshWallpaperIfNeeded(*screen);
        return;
    }
    if (!recognizer_.isIdle()) return;
    const auto screen = screenUnderPointer();
    if (!screen) return;
    preparePresentation(*screen);
    refreshWallpaperIfNeeded(*screen);
    if (viewport_) viewport_->layoutSubtreeIfNeeded();
    // Applications or their tiles changed since the next show's picture was made (the tiles
    // rendered after start arrive so): made again now, not on the show's way to its first frame.
    if (pictureCatalogRevision_ && *pictureCatalogRevision_ != model_->dashboardStore().catalogRevision())
        prepareNextShowWhileHidden();
}

bool LaunchPanelController::defersCatalogChanges() const {
    if (recognizer_.ownsTouches()) return true;
    if (!isWindowVisible()) return false;
    if (model_->progress.value() < 1) return true;
    if (spring_) return true;
    return isDismissing_;
}

// ---- Folder changes --------------------------------------------------------------------------

void LaunchPanelController::flushPendingCatalog() {
    if (defersCatalogChanges()) return;
    if (catalogWatcher_ && catalogWatcher_->isRefreshing()) return;
    if (!pendingCatalogDescriptors_) return;
    const std::vector<ApplicationCatalogDescriptor> scan = std::move(*pendingCatalogDescriptors_);
    pendingCatalogDescriptors_.reset();

    auto& store = model_->dashboardStore();
    const std::vector<AppItem> installed = store.installedApplications();
    std::unordered_set<foundation::FileUrl> known;
    for (const auto& item : installed) known.insert(item.url.standardized());
    const foundation::Date moment = now();

    std::erase_if(recentlyInstalledCatalogURLs_,
                  [&](const auto& entry) { return moment.timeIntervalSince(entry.second) >= recentInstallWindow; });
    std::unordered_set<foundation::FileUrl> scanned;
    for (const auto& descriptor : scan) scanned.insert(descriptor.url.standardized());
    std::erase_if(recentlyInstalledCatalogURLs_, [&](const auto& entry) { return !scanned.contains(entry.first); });
    for (const auto& url : scanned)
        if (!known.contains(url)) recentlyInstalledCatalogURLs_[url] = moment;

    std::unordered_set<foundation::FileUrl> refreshing;
    for (const auto& entry : recentlyInstalledCatalogURLs_) refreshing.insert(entry.first);
    // An icon that arrived after its application (a package unpacks its entry first) or
    // changed since.
    refreshing.insert(staleIconTiles_.begin(), staleIconTiles_.end());
    staleIconTiles_.clear();
    auto items = ApplicationCatalog::installedApplications(scan, installed, refreshing, std::nullopt, moment);
    store.refreshInstalledApplications(std::move(items), !refreshing.empty());
}

// ---- The icon style --------------------------------------------------------------------------

void LaunchPanelController::refreshSystemApplicationIconsIfNeeded() {
    if (systemIconSampleTask_) return;
    systemIconSampleTask_ = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    collaborators_.runInBackground([weak, sample = collaborators_.currentIconAppearance] {
        const auto signature = sample();
        foundation::MainQueue::post([weak, signature] {
            auto self = weak.lock();
            if (!self) return;
            self->systemIconSampleTask_.reset();
            self->handleSystemIconAppearance(signature);
        });
    });
}

void LaunchPanelController::handleSystemIconAppearance(const std::optional<SystemIconAppearance::Signature>& sig) {
    if (!sig) return;
    if (sig == lastSystemIconAppearance_) {
        discardSystemIconRefresh();
        pendingSystemIconAppearance_.reset();
        pendingSystemIconAppearanceSince_.reset();
        return;
    }
    if (pendingSystemIconAppearance_ != sig) {
        discardSystemIconRefresh();
        pendingSystemIconAppearance_ = sig;
        pendingSystemIconAppearanceSince_ = now();
        return;
    }
    if (!pendingSystemIconAppearanceSince_ ||
        now().timeIntervalSince(*pendingSystemIconAppearanceSince_) < iconStyleConfirmation)
        return;

    auto& store = model_->dashboardStore();
    if (preparedSystemIconRefresh_) {
        if (preparedSystemIconRefresh_->catalogStructureRevision != store.catalogStructureRevision()) {
            preparedSystemIconRefresh_.reset();
            return;
        }
        if (defersCatalogChanges() || !panel_->contentView() || pagersAreBusy()) return;
        const auto& prepared = preparedSystemIconRefresh_->applications;
        std::unordered_set<foundation::FileUrl> live;
        for (const auto& item : prepared)
            if (item.bundleIdentifier == calendarIdentifier || item.bundleIdentifier == clockIdentifier)
                live.insert(item.url.standardized());
        auto items = ApplicationCatalog::installedApplications(descriptorsOf(prepared), prepared, live, std::nullopt, now());
        store.refreshInstalledApplications(std::move(items), true);
        lastSystemIconAppearance_ = preparedSystemIconRefresh_->signature;
        preparedSystemIconRefresh_.reset();
        pendingSystemIconAppearance_.reset();
        pendingSystemIconAppearanceSince_.reset();
        return;
    }
    if (systemIconRefreshTask_) return;

    const auto& installed = store.installedApplications();
    if (installed.empty()) {
        lastSystemIconAppearance_ = sig;
        pendingSystemIconAppearance_.reset();
        pendingSystemIconAppearanceSince_.reset();
        return;
    }
    auto descriptors = descriptorsOf(installed);
    const std::uint64_t revision = store.catalogStructureRevision();
    const double scale = ApplicationCatalog::rasterScale(system::Screens::current());
    const foundation::Date date = now();
    const std::uint64_t g = ++systemIconRefreshGeneration_;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    systemIconRefreshTask_ = cancelled;

    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    const SystemIconAppearance::Signature signature = *sig;
    collaborators_.runInBackground([weak, cancelled, descriptors = std::move(descriptors), scale, date, g, signature,
                                    revision] {
        std::optional<std::vector<AppItem>> rendered = std::vector<AppItem>();
        for (const auto& descriptor : descriptors) {
            if (*cancelled) {
                rendered.reset();
                break;
            }
            rendered->push_back(renderedItem(descriptor, scale, date));
        }
        if (*cancelled) rendered.reset();
        foundation::MainQueue::post([weak, rendered = std::move(rendered), g, signature, revision]() mutable {
            auto self = weak.lock();
            if (!self || self->systemIconRefreshGeneration_ != g) return;
            self->systemIconRefreshTask_.reset();
            if (!rendered || self->pendingSystemIconAppearance_ != signature) return;
            self->preparedSystemIconRefresh_ = PreparedIconRefresh{signature, revision, std::move(*rendered)};
            self->refreshSystemApplicationIconsIfNeeded();
        });
    });
}

void LaunchPanelController::discardSystemIconRefresh() {
    if (!systemIconRefreshTask_ && !preparedSystemIconRefresh_) return;
    if (systemIconRefreshTask_) *systemIconRefreshTask_ = true;
    systemIconRefreshTask_.reset();
    preparedSystemIconRefresh_.reset();
    ++systemIconRefreshGeneration_;
}

bool LaunchPanelController::pagersAreBusy() const {
    for (const auto& pager : applicationPagers())
        if (pager->isTrackingGesture() || pager->hasActiveItemDrag() || pager->hasBlockResizeCandidate() ||
            pager->hasBlockResizeState())
            return true;
    return false;
}

// ---- The live Clock and Calendar tiles -------------------------------------------------------

// A render shares what it drew with the main thread twice: through the main queue, as every
// render of this file does, and at once to a show whose picture is being made (see
// takeLiveTilesForTheShow).
struct LaunchPanelController::LiveTileRender {
    // Set on the main thread before the worker starts.
    std::uint64_t revision = 0;
    LiveTileMoment moment;
    std::unordered_set<foundation::FileUrl> drawing;  // the applications it draws, standardized
    // Written by the worker under the lock, read once `isDrawn` has been seen.
    std::mutex mutex;
    std::condition_variable drawn;
    bool isDrawn = false;
    DrawnLiveTiles tiles;
};

LaunchPanelController::LiveTileMoment LaunchPanelController::liveTileMomentAt(foundation::Date moment) {
    LiveTileMoment shown;
    shown.zone = system::CalendarValues::timeZoneIdentifier();
    shown.locale = system::CalendarValues::localeIdentifier();
    shown.second = system::CalendarValues::components(moment, shown.zone);
    shown.second.weekday = 0;
    shown.day = shown.second;
    shown.day.hour = shown.day.minute = shown.day.second = 0;
    return shown;
}

std::vector<ApplicationCatalogDescriptor> LaunchPanelController::liveTileApplications(LiveTilesToDraw which) const {
    std::vector<ApplicationCatalogDescriptor> live;
    for (const auto& item : model_->dashboardStore().installedApplications()) {
        if (!item.bundleIdentifier) continue;
        if ((*item.bundleIdentifier == calendarIdentifier && which.calendar) ||
            (*item.bundleIdentifier == clockIdentifier && which.clock))
            live.push_back({item.url, item.name, item.bundleIdentifier});
    }
    return live;
}

LaunchPanelController::DrawnLiveTiles LaunchPanelController::drawLiveTiles(
    const std::vector<ApplicationCatalogDescriptor>& live, double scale, foundation::Date moment) {
    DrawnLiveTiles tiles;
    for (const auto& descriptor : live) {
        tiles.items.push_back(renderedItem(descriptor, scale, moment));
        tiles.urls.insert(descriptor.url.standardized());
    }
    return tiles;
}

void LaunchPanelController::warmUpLiveTiles() {
    const foundation::Date moment = now();
    const auto live = liveTileApplications({.calendar = true, .clock = true});
    storeLiveTiles(drawLiveTiles(live, ApplicationCatalog::rasterScale(system::Screens::current()), moment),
                   liveTileMomentAt(moment));
}

void LaunchPanelController::refreshDynamicApplicationIconsIfNeeded() {
    if (liveTileRender_) return;
    const foundation::Date moment = now();
    LiveTileMoment shown = liveTileMomentAt(moment);

    // A render waiting for the launcher to rest shows this moment already.
    if (preparedLiveTiles_ && preparedLiveTiles_->moment == shown) return;
    // What changed since the tiles on screen were drawn: a render waiting to replace them
    // gives way to this one, so this one draws all of it.
    const auto& last = lastLiveTileMoment_;
    const bool zoneChanged = !last || last->zone != shown.zone;
    const bool clockChanged = zoneChanged || last->second != shown.second;
    const bool calendarChanged = zoneChanged || last->day != shown.day || last->locale != shown.locale;
    if (!clockChanged && !calendarChanged) return;

    auto& store = model_->dashboardStore();
    std::vector<ApplicationCatalogDescriptor> live =
        liveTileApplications({.calendar = calendarChanged, .clock = clockChanged});
    if (live.empty()) {
        lastLiveTileMoment_ = std::move(shown);
        return;
    }
    auto render = std::make_shared<LiveTileRender>();
    render->revision = store.catalogRevision();
    render->moment = std::move(shown);
    for (const auto& descriptor : live) render->drawing.insert(descriptor.url.standardized());
    liveTileRender_ = render;
    const double scale = ApplicationCatalog::rasterScale(system::Screens::current());

    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    collaborators_.runInBackground([weak, render, live = std::move(live), scale, moment] {
        DrawnLiveTiles tiles = drawLiveTiles(live, scale, moment);
        {
            const std::lock_guard lock(render->mutex);
            render->tiles = std::move(tiles);
            render->isDrawn = true;
        }
        render->drawn.notify_all();
        foundation::MainQueue::post([weak, render] {
            if (auto self = weak.lock()) self->liveTileRenderArrived(render);
        });
    });
}

void LaunchPanelController::liveTileRenderArrived(const std::shared_ptr<LiveTileRender>& render) {
    if (liveTileRender_ != render) return;  // a show's picture took it already
    liveTileRender_ = nullptr;
    // A show or hide scales one picture of the content made as it began: a new tile now
    // would have it made again, glass and all, in the middle of the motion.
    if (spring_) {
        preparedLiveTiles_ = render;
        return;
    }
    applyLiveTiles(*render);
}

void LaunchPanelController::applyLiveTiles(const LiveTileRender& render) {
    // Hidden meanwhile, or the catalog moved on: the next check renders again.
    if (!isWindowVisible() || model_->dashboardStore().catalogRevision() != render.revision) return;
    storeLiveTiles(render.tiles, render.moment);
}

void LaunchPanelController::storeLiveTiles(const DrawnLiveTiles& tiles, const LiveTileMoment& moment) {
    lastLiveTileMoment_ = moment;
    if (tiles.items.empty()) return;
    auto& store = model_->dashboardStore();
    store.refreshDynamicApplicationArtwork(tiles.items, tiles.urls);
    if (panel_->contentView())
        for (const auto& pager : applicationPagers()) pager->refreshDynamicArtwork(store);
}

// The show started a render of the Clock and Calendar tiles as it began; it takes a few
// milliseconds on a worker while the window maps. Without it the whole motion would show the
// time the launcher was last hidden at and jump to the present when it came to rest. A render
// that is late is not waited for beyond a little: the tiles then change once the show is at rest.
// Tiles on no page the picture shows are not waited for either: taken now, they would only
// have pictures the show does not move made again on its way to the first frame; they come
// at rest, where no one sees them change.
void LaunchPanelController::takeLiveTilesForTheShow() {
    const auto render = liveTileRender_;
    if (!render || !contentShowsAnyOf(render->drawing)) return;
    {
        std::unique_lock lock(render->mutex);
        if (!render->drawn.wait_for(lock, liveTileWaitForTheShow, [&] { return render->isDrawn; })) return;
    }
    liveTileRender_ = nullptr;
    applyLiveTiles(*render);
}

bool LaunchPanelController::contentShowsAnyOf(const std::unordered_set<foundation::FileUrl>& applications) const {
    const auto pagers = applicationPagers();
    // Content of another kind, with no pager to ask, is taken to show them.
    if (pagers.empty()) return true;
    return std::any_of(pagers.begin(), pagers.end(), [&](const auto& pager) { return pager->showsAnyOf(applications); });
}

void LaunchPanelController::applyPreparedDynamicArtwork() {
    const auto render = std::move(preparedLiveTiles_);
    preparedLiveTiles_ = nullptr;
    if (render) applyLiveTiles(*render);
}

// ---- The desktop picture ---------------------------------------------------------------------

void LaunchPanelController::refreshWallpaperIfNeeded(const ui::Screen& screen) {
    if (!preparedGeometry_ || !(*preparedGeometry_ == PresentationGeometry(screen))) return;
    const auto current = collaborators_.wallpaperSignature(screen);
    if (current == appliedWallpaperSignature_) return;
    if (current) {
        if (graphics::Image image = Wallpaper::cached(*current)) {
            applyWallpaper(image, current, screen);
            return;
        }
    } else {
        applyWallpaper(graphics::Image(), std::nullopt, screen);
        return;
    }
    if (pendingWallpaperSignature_ == current) return;
    pendingWallpaperSignature_ = current;
    const std::uint64_t g = ++wallpaperRenderGeneration_;
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    const Wallpaper::Signature signature = *current;
    collaborators_.runInBackground([weak, signature, g, screen] {
        graphics::Image blurred = Wallpaper::render(signature);
        graphics::Image frosted = blurred ? BlockSurfaceBackdrop::renderFrosted(blurred) : graphics::Image();
        foundation::MainQueue::post([weak, signature, g, screen, blurred, frosted] {
            auto self = weak.lock();
            if (!self || self->wallpaperRenderGeneration_ != g) return;
            self->pendingWallpaperSignature_.reset();
            if (self->collaborators_.wallpaperSignature(screen) != signature || !blurred) return;
            graphics::Image image = Wallpaper::store(blurred, signature);
            if (frosted)
                BlockSurfaceBackdrop::cache().setObject(image, BlockSurfaceBackdrop::Raster{frosted},
                                                        BlockSurfaceBackdrop::cost(frosted));
            self->applyWallpaper(image, signature, screen);
        });
    });
}

void LaunchPanelController::applyWallpaper(const graphics::Image& image,
                                           const std::optional<Wallpaper::Signature>& signature,
                                           const ui::Screen& screen) {
    if (model_->wallpaper.value() == image && appliedWallpaperSignature_ == signature) return;
    appliedWallpaperSignature_ = signature;
    model_->wallpaper.set(image);
    const DashboardSettings settings = model_->dashboardStore().document().settings;
    if (viewport_) viewport_->updateWallpaper(image, screen, settings);
    if (dockCurtain_->isVisible()) dockCurtain_->updateWallpaper(image, screen, settings);
    if (menuBarCover_->isVisible()) menuBarCover_->updateWallpaper(image, screen, settings);
}

}  // namespace vintrel
