// The store's hot paths at catalog scale: reconciling 2,000 installed applications with a
// document that references all of them, the render snapshot of that document, and a search
// ranking over 2,000 and 8,000 candidates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/ApplicationSearch.h"
#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"
#include "platform/foundation/UserDefaults.h"
#include "store/DashboardStore.h"

namespace {

using namespace vintrel;

constexpr int kApplications = 2000;

std::string applicationName(int i) {
    static const char* words[] = {"Photo", "Studio", "Café", "Mail", "Notes", "Visual", "Sound", "Map", "Quick", "Code"};
    return std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i);
}

std::vector<AppItem> installedApplications() {
    std::vector<AppItem> apps;
    for (int i = 0; i < kApplications; ++i) {
        const std::string name = applicationName(i);
        apps.push_back(AppItem::make(foundation::FileUrl::fromPath("/Applications/" + name + ".app", true), name,
                                     "com.example.app" + std::to_string(i), std::nullopt));
    }
    return apps;
}

// Every application on the pages of a 9 × 6 grid, plus an automatic block on the first page.
DashboardDocument referencingDocument(const std::vector<AppItem>& apps) {
    DashboardDocument d;
    d.settings = DashboardSettings::defaults();
    const BlockID blockID = BlockID::random();
    BlockSourceDescriptor source = BlockSourceDescriptor::allApplications();
    source.configuration = AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::recentlyUsed, {}).configuration();
    d.blocks.push_back(BlockRecord{blockID, std::string(BlockKinds::manualGroup), "All", BlockContent{source, {}},
                                   BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                                   BlockConfigurationPayload::empty()});
    d.pages.push_back(DashboardPage{PageID::random(),
                                    {GridPlacement{PlacementID::random(), DashboardItemReference::block(blockID), {0, 0}, {2, 2}}}});
    std::int64_t cell = 0;
    auto coveredByBlock = [&](std::int64_t c) { return d.pages.size() == 1 && c % 9 < 2 && c / 9 < 2; };
    for (std::size_t i = 0; i < apps.size(); ++i) {
        ApplicationReference reference;
        reference.id = ApplicationID::random();
        reference.bundleIdentifier = apps[i].bundleIdentifier;
        reference.lastKnownURL = apps[i].url;
        reference.lastKnownName = apps[i].name;
        reference.firstDiscoveredAt = foundation::Date(1000.0 + static_cast<double>(i));
        d.applications.push_back(reference);
        if (i < 100) d.recentApplicationIDs.push_back(reference.id);

        while (coveredByBlock(cell)) ++cell;
        if (cell == 54) {
            d.pages.push_back(DashboardPage{PageID::random(), {}});
            cell = 0;
        }
        const GridPoint origin{cell % 9, cell / 9};
        d.pages.back().placements.push_back(
            GridPlacement{PlacementID::random(), DashboardItemReference::application(reference.id), origin, {1, 1}});
        ++cell;
    }
    return d;
}

DashboardStore::Environment quietEnvironment() {
    DashboardStore::Environment e;
    e.bundleModificationDate = [](const foundation::FileUrl&) { return std::optional<foundation::Date>(); };
    e.lastUsedDate = [](const std::string&) { return std::optional<foundation::Date>(); };
    e.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
    return e;
}

void BM_Reconcile2000Applications(benchmark::State& state) {
    const auto apps = installedApplications();
    const auto document = referencingDocument(apps);
    const auto environment = quietEnvironment();
    for (auto _ : state) {
        auto result = DashboardStore::reconcile(document, apps, foundation::Date(0), environment);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Reconcile2000Applications)->Unit(benchmark::kMillisecond);

struct StoreFixture {
    std::string folder;
    std::shared_ptr<DashboardStore> store;

    StoreFixture() {
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        char pattern[] = "/tmp/vintrel-store-bench-XXXXXX";
        folder = mkdtemp(pattern);
        const auto apps = installedApplications();
        DashboardPersistence persistence{foundation::FileUrl::fromPath(folder + "/Dashboard.json")};
        persistence.save(referencingDocument(apps));
        store = DashboardStore::create(apps, persistence, {[] { return false; }, [](bool) {}}, quietEnvironment());
    }
    ~StoreFixture() {
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

// A snapshot the caller keeps as its own value: a copy of the one the store keeps.
void BM_RenderSnapshot2000Applications(benchmark::State& state) {
    StoreFixture fixture;
    for (auto _ : state) {
        auto snapshot = fixture.store->renderSnapshot();
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_RenderSnapshot2000Applications)->Unit(benchmark::kMillisecond);

// What a pass of the panel pays for the snapshot while nothing changed: it is handed on shared.
void BM_SharedRenderSnapshot2000Applications(benchmark::State& state) {
    StoreFixture fixture;
    for (auto _ : state) benchmark::DoNotOptimize(fixture.store->sharedRenderSnapshot());
}
BENCHMARK(BM_SharedRenderSnapshot2000Applications)->Unit(benchmark::kMicrosecond);

// The Clock's tile, new every second, and the snapshot the views then take.
void BM_LiveTileSecond2000Applications(benchmark::State& state) {
    StoreFixture fixture;
    AppItem clock = fixture.store->installedApplications().front();
    const std::uint8_t pixel[4] = {200, 40, 40, 255};
    clock.tileImage = graphics::Image::fromRGBA(1, 1, pixel, 4);
    const std::unordered_set<foundation::FileUrl> urls{clock.url};
    auto shown = fixture.store->sharedRenderSnapshot();
    for (auto _ : state) {
        fixture.store->refreshDynamicApplicationArtwork({clock}, urls);
        shown = fixture.store->sharedRenderSnapshot();
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_LiveTileSecond2000Applications)->Unit(benchmark::kMillisecond);

// Candidates as the store hands them out, for `count` applications.
std::vector<ApplicationSearch::Candidate> searchCandidates(int count) {
    std::vector<ApplicationSearch::Candidate> candidates;
    for (int i = 0; i < count; ++i) {
        const std::string name = applicationName(i);
        candidates.push_back({ApplicationID::random(), name, "/Applications/" + name + ".app"});
    }
    return candidates;
}

// A keystroke once the catalog's index exists (made on the first keystroke after a catalog
// change, then kept): matching and ordering only.
void BM_Keystroke(benchmark::State& state, const char* query) {
    const auto candidates = searchCandidates(int(state.range(0)));
    std::vector<ApplicationID> recents;
    for (int i = 0; i < 100; ++i) recents.push_back(candidates[std::size_t(i) * 7 % candidates.size()].id);
    ApplicationSearch::IndexCache cache;
    cache.index(1, candidates);
    std::size_t results = 0;
    for (auto _ : state) {
        auto ranked = ApplicationSearch::rankedIDs(query, *cache.index(1, candidates), recents);
        results = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["results"] = double(results);
}
BENCHMARK_CAPTURE(BM_Keystroke, oneLetter, "o")->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, prefix, "pho")->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, subsequence, "sdo")->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, accented, "café")->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The first keystroke after a catalog change: the index is made, then the one letter ranked.
void BM_FirstKeystrokeAfterCatalogChange(benchmark::State& state) {
    const auto candidates = searchCandidates(int(state.range(0)));
    std::uint64_t revision = 0;
    ApplicationSearch::IndexCache cache;
    for (auto _ : state) {
        auto ranked = ApplicationSearch::rankedIDs("o", *cache.index(++revision, candidates), {});
        benchmark::DoNotOptimize(ranked);
    }
}
BENCHMARK(BM_FirstKeystrokeAfterCatalogChange)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The same after a real change: one application installed (in the middle of the list) or
// removed again, so the index takes the rest over and prepares and places the new one.
void BM_FirstKeystrokeAfterOneApplicationInstalled(benchmark::State& state) {
    const auto without = searchCandidates(int(state.range(0)));
    auto with = without;
    with.insert(with.begin() + std::ptrdiff_t(with.size() / 2),
                {ApplicationID::random(), "Newly Installed Organiser", "/Applications/Newly Installed Organiser.app"});
    std::uint64_t revision = 0;
    ApplicationSearch::IndexCache cache;
    cache.index(++revision, without);
    for (auto _ : state) {
        const auto& candidates = revision % 2 == 1 ? with : without;
        auto ranked = ApplicationSearch::rankedIDs("o", *cache.index(++revision, candidates), {});
        benchmark::DoNotOptimize(ranked);
    }
}
BENCHMARK(BM_FirstKeystrokeAfterOneApplicationInstalled)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The same one letter with every name prepared again, as each keystroke did before the index.
void BM_KeystrokeWithoutIndex(benchmark::State& state) {
    const auto candidates = searchCandidates(int(state.range(0)));
    for (auto _ : state) {
        auto ranked = ApplicationSearch::rankedIDs("o", candidates, {});
        benchmark::DoNotOptimize(ranked);
    }
}
BENCHMARK(BM_KeystrokeWithoutIndex)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_SearchSnapshot2000Results(benchmark::State& state) {
    StoreFixture fixture;
    const auto candidates = fixture.store->searchCandidates();
    const auto ranked = ApplicationSearch::rankedIDs("o", candidates, {});
    for (auto _ : state) {
        auto snapshot = fixture.store->searchSnapshot(ranked);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_SearchSnapshot2000Results)->Unit(benchmark::kMillisecond);

}  // namespace
