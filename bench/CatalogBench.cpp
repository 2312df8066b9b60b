// The catalog's costs at the size of a well-stocked machine: 500 bundles. The scan runs at
// start-up and after every folder change; rendering tiles is the expensive step, which the
// reuse rule keeps out of rescans.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "catalog/ApplicationCatalog.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageDecoding.h"
#include "tests/catalog/CatalogTestSupport.h"
#include "tests/support/IcnsFile.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace vintrel;

constexpr int kBundles = 500;

std::string icnsWithSides(const std::vector<int>& sides) {
    std::vector<graphics::Image> images;
    for (int side : sides) {
        graphics::BitmapContext context(side, side);
        context.painter().fill(graphics::Path::roundedRect(graphics::Rect(side * 0.1, side * 0.1, side * 0.8, side * 0.8), side * 0.18),
                               graphics::Color::sRGB(0.3, 0.5, 0.9));
        images.push_back(context.makeImage());
    }
    return test_support::icnsFile(images);
}

// 500 bundles spread over a root and a few subfolders, made once for the whole run.
class Tree {
public:
    Tree() {
        if (!folder_.created()) std::abort();
        root_ = folder_.path();
        const std::string icon = icnsWithSides({64, 256, 512});
        for (int i = 0; i < kBundles; ++i) {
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
        }
    }
    const std::string& root() const { return root_; }

private:
    test_support::TemporaryFolder folder_{"vintrel-bench"};
    std::string root_;
};

const Tree& tree() {
    static const Tree instance;
    return instance;
}

void BM_Scan500Bundles(benchmark::State& state) {
    const std::vector<std::string> roots{tree().root()};
    std::size_t found = 0;
    for (auto _ : state) {
        auto descriptors = ApplicationCatalog::installedApplicationDescriptors(roots);
        found = descriptors.size();
        benchmark::DoNotOptimize(descriptors);
    }
    state.counters["bundles"] = double(found);
}
BENCHMARK(BM_Scan500Bundles)->Unit(benchmark::kMillisecond);

void BM_Build500ItemsWithTilesAtScale2(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors({tree().root()});
    for (auto _ : state) {
        auto items = ApplicationCatalog::installedApplications(descriptors, {}, {}, 2.0, foundation::Date::now());
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(descriptors.size());
}
BENCHMARK(BM_Build500ItemsWithTilesAtScale2)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a folder change costs once the tiles exist: the scan plus the reuse of every tile.
void BM_Rescan500ReusingEveryTile(benchmark::State& state) {
    graphics::ensureGuiApplication();
    const std::vector<std::string> roots{tree().root()};
    const auto prior = ApplicationCatalog::installedApplications(ApplicationCatalog::installedApplicationDescriptors(roots), {},
                                                                 {}, 2.0, foundation::Date::now());
    for (auto _ : state) {
        auto items = ApplicationCatalog::installedApplications(ApplicationCatalog::installedApplicationDescriptors(roots),
                                                               prior, {}, 2.0, foundation::Date::now());
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_Rescan500ReusingEveryTile)->Unit(benchmark::kMillisecond);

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

}  // namespace
