// The catalog's costs at the size of a well-stocked machine: 500 bundles (2,000 for the
// rescan). The scan runs at start-up and after every folder change; rendering tiles is the
// expensive step, which the reuse rule keeps out of rescans. Tile runs report wall time, the
// CPU of every thread (the workers included) and the heap the finished items hold against
// their tiles' own pixel bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "catalog/ApplicationCatalog.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/system/WorkspaceIcons.h"
#include "tests/catalog/CatalogTestSupport.h"
#include "tests/support/IcnsFile.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace vintrel;

constexpr int kBundles = 500;

// An icon as applications ship them: seven PNG entries from 16 to 1024 pixels, each a
// rounded body with a gradient, a mark and fine grain, so the PNG data is as large and as
// slow to inflate as a real icon's (the 1024 entry is several hundred kilobytes).
std::string realisticIcns() {
    std::vector<graphics::Image> images;
    std::mt19937 random(7);
    for (int side : {16, 32, 64, 128, 256, 512, 1024}) {
        graphics::BitmapContext context(side, side);
        auto& painter = context.painter();
        const graphics::Rect body(side * 0.1, side * 0.1, side * 0.8, side * 0.8);
        painter.save();
        painter.clip(graphics::Path::roundedRect(body, side * 0.18, graphics::CornerStyle::continuous));
        painter.drawLinearGradient(graphics::Gradient::between(graphics::Color::sRGB(0.9, 0.4, 0.2), graphics::Color::sRGB(0.3, 0.2, 0.8)),
                                   {0, body.minY()}, {0, body.maxY()});
        painter.restore();
        painter.fill(graphics::Path::ellipse(body.insetBy(side * 0.22, side * 0.22)), graphics::Color::white(0.85));
        graphics::Image drawn = context.makeImage();
        std::vector<std::uint8_t> bytes(drawn.bytes(), drawn.bytes() + std::size_t(side) * drawn.bytesPerRow());
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                std::uint8_t* p = &bytes[std::size_t(y) * drawn.bytesPerRow() + std::size_t(x) * 4];
                if (p[3] != 255) continue;
                const int grain = int(random() % 9) - 4;
                for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::clamp(int(p[c]) + grain, 0, 255));
            }
        images.push_back(graphics::Image::fromPremultipliedRGBA(side, side, bytes.data(), drawn.bytesPerRow()));
    }
    return test_support::icnsFile(images);
}

// `count` bundles spread over a root and a few subfolders, made once per size for the run.
class Tree {
public:
    explicit Tree(int count) {
        if (!folder_.created()) std::abort();
        root_ = folder_.path();
        static const std::string icon = realisticIcns();
        for (int i = 0; i < count; ++i) {
            const std::string folder = root_ + (i % 5 == 0 ? "/Group " + std::to_string(i % 7) : std::string());
            const std::string bundle = folder + "/Application " + std::to_string(i) + ".app/Contents";
            std::filesystem::create_directories(bundle + "/MacOS");
            std::filesystem::create_directories(bundle + "/Resources");
            std::ofstream(bundle + "/Info.plist")
                << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>tessival.bench.app"
                << i << "</string><key>CFBundleExecutable</key><string>run</string><key>CFBundleIconFile</key>"
                << "<string>AppIcon</string></dict></plist>";
            std::ofstream(bundle + "/MacOS/run") << "#!/bin/sh\n";
            std::ofstream(bundle + "/Resources/AppIcon.icns", std::ios::binary) << icon;
            infoFiles_.push_back(bundle + "/Info.plist");
        }
        made_ = std::chrono::steady_clock::now();
    }
    const std::string& root() const { return root_; }
    // Installed applications are old files; a description changed moments ago is read again
    // by every rescan until it settles (see BundleScanMemo), so rescans wait for that first.
    void waitUntilSettled() const {
        const auto settled = made_ + std::chrono::duration<double>(BundleScanMemo::Options{}.settleSeconds + 0.1);
        std::this_thread::sleep_until(settled);
    }
    // Drops the bundles' Info.plist contents from the page cache (without privileges, file by
    // file); directory entries stay cached.
    void evictInfoFiles() const {
        for (const auto& path : infoFiles_) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

private:
    test_support::TemporaryFolder folder_{"vintrel-bench"};
    std::string root_;
    std::vector<std::string> infoFiles_;
    std::chrono::steady_clock::time_point made_;
};

const Tree& tree(int count = kBundles) {
    static std::map<int, std::unique_ptr<Tree>> trees;
    auto& made = trees[count];
    if (!made) made = std::make_unique<Tree>(count);
    return *made;
}

// The scale the catalog picks for a 1512 × 982-point screen at 2 device pixels per point.
double catalogScale() {
    return ApplicationCatalog::rasterScale({system::ScreenInfo{2, graphics::Rect(0, 0, 1512, 982)}});
}

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::size_t heapInUse() {
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The first scan: every description read and parsed (a memo of its own that knows nothing).
void BM_ScanBundles(benchmark::State& state) {
    const std::vector<std::string> roots{tree(int(state.range(0))).root()};
    std::size_t found = 0;
    for (auto _ : state) {
        BundleScanMemo first;
        auto descriptors = ApplicationCatalog::installedApplicationDescriptors(roots, first);
        found = descriptors.size();
        benchmark::DoNotOptimize(descriptors);
    }
    state.counters["bundles"] = double(found);
}
BENCHMARK(BM_ScanBundles)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same with every Info.plist's contents out of the page cache, as after a reboot; the
// directory entries stay cached (dropping those needs privileges the benchmark does not take).
void BM_ScanBundlesColdFileContents(benchmark::State& state) {
    const Tree& bundles = tree(int(state.range(0)));
    const std::vector<std::string> roots{bundles.root()};
    for (auto _ : state) {
        state.PauseTiming();
        bundles.evictInfoFiles();
        BundleScanMemo first;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ApplicationCatalog::installedApplicationDescriptors(roots, first));
    }
}
BENCHMARK(BM_ScanBundlesColdFileContents)->Arg(500)->Unit(benchmark::kMillisecond);

// The first scan's tiles at the catalog's own scale (3 on a 2× screen): 500 realistic icons.
void BM_First500TilesAtCatalogScale(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors({tree().root()});
    const double scale = catalogScale();
    double cpu = 0, wall = 0, heapRatio = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = heapInUse();
        const double cpuBefore = processCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        auto items = ApplicationCatalog::installedApplications(descriptors, {}, {}, scale, foundation::Date::now());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu += processCpuSeconds() - cpuBefore;
        double tileBytes = 0;
        for (const auto& item : items)
            if (item.tileImage) tileBytes += double(item.tileImage->pixelWidth()) * item.tileImage->pixelHeight() * 4;
        heapRatio = double(heapInUse() - heapBefore) / tileBytes;
        benchmark::DoNotOptimize(items);
    }
    const double runs = double(state.iterations());
    state.counters["scale"] = scale;
    state.counters["wall_s"] = wall / runs;
    state.counters["cpu_all_threads_s"] = cpu / runs;
    state.counters["heap_per_tile_pixel_byte"] = heapRatio;
}
BENCHMARK(BM_First500TilesAtCatalogScale)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// How soon the grid can appear: every item with the shared placeholder, no tile drawn yet.
void BM_First500ItemsAwaitingTiles(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors({tree().root()});
    const double scale = catalogScale();
    for (auto _ : state) benchmark::DoNotOptimize(ApplicationCatalog::itemsAwaitingTiles(descriptors, {}, {}, scale));
}
BENCHMARK(BM_First500ItemsAwaitingTiles)->Unit(benchmark::kMillisecond);

// One icon's decode for a tile at the catalog's scale: only the entry the tile needs.
void BM_DecodeOneRealisticIcon(benchmark::State& state) {
    const std::string path = tree().root() + "/Application 1.app/Contents/Resources/AppIcon.icns";
    const int pixels = int(std::ceil(88 * catalogScale()));
    for (auto _ : state) benchmark::DoNotOptimize(graphics::decodeImage(path, pixels));
}
BENCHMARK(BM_DecodeOneRealisticIcon)->Unit(benchmark::kMillisecond);

// What a folder change costs once the tiles exist: the scan plus the reuse of every tile, with
// what the previous scan learned (the process's own memo) and bundles that have settled.
void BM_RescanReusingEveryTile(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const Tree& bundles = tree(int(state.range(0)));
    const std::vector<std::string> roots{bundles.root()};
    const double scale = catalogScale();
    // Rendered once per size for the whole run; the rescan is what is measured.
    static std::map<std::int64_t, std::vector<AppItem>> rendered;
    auto& prior = rendered[state.range(0)];
    if (prior.empty())
        prior = ApplicationCatalog::installedApplications(ApplicationCatalog::installedApplicationDescriptors(roots), {}, {},
                                                          scale, foundation::Date::now());
    bundles.waitUntilSettled();
    ApplicationCatalog::installedApplicationDescriptors(roots);  // the scan before the change
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        auto items = ApplicationCatalog::installedApplications(ApplicationCatalog::installedApplicationDescriptors(roots),
                                                               prior, {}, scale, foundation::Date::now());
        cpu += processCpuSeconds() - cpuBefore;
        benchmark::DoNotOptimize(items);
    }
    state.counters["cpu_all_threads_ms"] = cpu / double(state.iterations()) * 1e3;
    state.counters["prior_without_tile"] =
        double(std::count_if(prior.begin(), prior.end(), [](const AppItem& item) { return !item.tileImage; }));
}
BENCHMARK(BM_RescanReusingEveryTile)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Reuse500TilesOnly(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors({tree().root()});
    const auto prior = ApplicationCatalog::installedApplications(descriptors, {}, {}, 2.0, foundation::Date::now());
    for (auto _ : state) {
        auto items = ApplicationCatalog::installedApplications(descriptors, prior, {}, 2.0, foundation::Date::now());
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_Reuse500TilesOnly)->Unit(benchmark::kMillisecond);

// 500 desktop entries like real ones (about 70 translations each, about 20 KB) split over two
// data directories, half of them with a themed SVG icon, beside the 500 bundles.
class EntryTree {
public:
    EntryTree() {
        if (!folder_.created()) std::abort();
        const std::string root = folder_.path();
        dataDirectories_ = {root + "/home-data", root + "/system-data"};
        const std::string theme = dataDirectories_[1] + "/icons/hicolor";
        std::filesystem::create_directories(theme + "/scalable/apps");
        std::ofstream(theme + "/index.theme") << "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                                                 "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n";
        static const char* const kLanguages[] = {"af", "ar", "as", "ast", "be", "bg", "bn", "bs", "ca", "ca@valencia", "cs",
                                                 "da", "de", "el", "en_GB", "eo", "es", "et", "eu", "fa", "fi", "fr", "fur",
                                                 "ga", "gl", "gu", "he", "hi", "hr", "hu", "id", "is", "it", "ja", "ka", "kk",
                                                 "km", "kn", "ko", "lt", "lv", "mk", "ml", "mr", "ms", "nb", "ne", "nl", "oc",
                                                 "or", "pa", "pl", "pt", "pt_BR", "ro", "ru", "sk", "sl", "sr", "sr@latin",
                                                 "sv", "ta", "te", "tg", "th", "tr", "ug", "uk", "vi", "zh_CN", "zh_TW"};
        for (int i = 0; i < kBundles; ++i) {
            const std::string id = "org.bench.Entry" + std::to_string(i);
            std::string text = "[Desktop Entry]\nType=Application\nName=Entry " + std::to_string(i) + "\nExec=true %U\n";
            for (const char* language : kLanguages) {
                text += std::string("Name[") + language + "]=Entry " + std::to_string(i) + " " + language + "\n";
                text += std::string("Comment[") + language + "]=A longer description of what entry " + std::to_string(i) +
                        " does, translated into " + language + " for the benchmark\n";
                text += std::string("Keywords[") + language + "]=bench;entry;tool;" + language + ";\n";
            }
            if (i % 2 == 0) {
                text += "Icon=" + id + "\n";
                std::ofstream(theme + "/scalable/apps/" + id + ".svg")
                    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
                       "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#5b8cfa\"/>"
                       "<stop offset=\"1\" stop-color=\"#8cc7ff\"/></linearGradient></defs>"
                       "<rect x=\"6\" y=\"6\" width=\"52\" height=\"52\" rx=\"12\" fill=\"url(#g)\"/>"
                       "<circle cx=\"32\" cy=\"32\" r=\"" << 8 + i % 12 << "\" fill=\"#fff\" opacity=\"0.8\"/></svg>";
            }
            const std::string folder = dataDirectories_[std::size_t(i % 2)] + "/applications";
            std::filesystem::create_directories(folder);
            std::ofstream(folder + "/" + id + ".desktop") << text;
        }
        ::setenv("XDG_DATA_HOME", dataDirectories_[0].c_str(), 1);
        ::setenv("XDG_DATA_DIRS", dataDirectories_[1].c_str(), 1);
        system::WorkspaceIcons::overrideIconThemeName("hicolor");
    }
    const std::vector<std::string>& dataDirectories() const { return dataDirectories_; }

private:
    test_support::TemporaryFolder folder_{"vintrel-bench-entries"};
    std::vector<std::string> dataDirectories_;
};

const EntryTree& entryTree() {
    static const EntryTree instance;
    return instance;
}

// Every file parsed: the language changes between rounds, and parses are cached per language.
void BM_ColdScan500Entries(benchmark::State& state) {
    const auto& directories = entryTree().dataDirectories();
    std::size_t found = 0;
    int round = 0;
    for (auto _ : state) {
        ::setenv("LANGUAGE", round++ % 2 == 0 ? "de" : "fr", 1);
        auto descriptors = ApplicationCatalog::installedApplicationDescriptors({}, directories);
        found = descriptors.size();
        benchmark::DoNotOptimize(descriptors);
    }
    ::unsetenv("LANGUAGE");
    state.counters["entries"] = double(found);
}
BENCHMARK(BM_ColdScan500Entries)->Unit(benchmark::kMillisecond);

void BM_First500EntryTilesWithSvgIcons(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors({}, entryTree().dataDirectories());
    for (auto _ : state) {
        auto items = ApplicationCatalog::installedApplications(descriptors, {}, {}, 2.0, foundation::Date::now());
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(descriptors.size());
}
BENCHMARK(BM_First500EntryTilesWithSvgIcons)->Unit(benchmark::kMillisecond)->Iterations(3);

// A folder change on a machine with both kinds: the joint scan plus the reuse of every tile.
void BM_Rescan500Entries500BundlesReusingEveryTile(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const std::vector<std::string> roots{tree().root()};
    const auto& directories = entryTree().dataDirectories();
    const auto prior = ApplicationCatalog::installedApplications(
        ApplicationCatalog::installedApplicationDescriptors(roots, directories), {}, {}, 2.0, foundation::Date::now());
    for (auto _ : state) {
        auto items = ApplicationCatalog::installedApplications(ApplicationCatalog::installedApplicationDescriptors(roots, directories),
                                                               prior, {}, 2.0, foundation::Date::now());
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(prior.size());
}
BENCHMARK(BM_Rescan500Entries500BundlesReusingEveryTile)->Unit(benchmark::kMillisecond);

}  // namespace
