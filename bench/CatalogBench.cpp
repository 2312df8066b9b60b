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
#include "platform/system/WorkspaceIcons.h"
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
