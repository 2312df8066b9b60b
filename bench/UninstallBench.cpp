// The leftover-file scan over a well-filled Library: 19 folders of 400 unrelated entries each
// (Application Support with 40 vendor folders of 20 entries), a few dozen hits, with and
// without sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalog/ApplicationDeletionScanner.h"

using namespace vintrel;

namespace {

// Builds the folder tree in a temporary directory when constructed and removes it when destroyed.
class Library {
public:
    Library() {
        // mkdtemp replaces the X's in place, so this string holds the real path afterwards.
        std::string pattern = std::filesystem::temp_directory_path() / "vintrel-bench-XXXXXX";
        root_ = ::mkdtemp(pattern.data()) ? pattern : "";
        ::setenv("HOME", (root_ + "/home").c_str(), 1);
        ::setenv("VINTREL_SYSTEM_ROOT", (root_ + "/system").c_str(), 1);
        // Asked for only after the environment points at the temporary tree. The order matters if
        // the roots are derived from those variables.
        for (const auto& root : ApplicationDeletionScanner::defaultRoots()) {
            std::string folder = root.folder.path();
            for (int k = 0; k < 400; ++k) write(folder + "/com.vendor" + std::to_string(k) + ".tool.plist", 600);
            // Three hits per folder, named after the identifier or the name that identity()
            // returns; the two must stay in step.
            for (const char* hit : {"com.example.app", "com.example.app.plist", "Example"})
                write(folder + "/" + hit + "/data", 20000);
            if (root.folder.lastPathComponent() == "Application Support")
                for (int v = 0; v < 40; ++v)
                    for (int k = 0; k < 20; ++k)
                        write(folder + "/Vendor " + std::to_string(v) + "/item" + std::to_string(k) + "/data", 100);
        }
        bundle_ = root_ + "/system/Applications/Example.app";
        // Gives the application bundle 200 files of 4,000 bytes, 800,000 in all.
        for (int k = 0; k < 200; ++k) write(bundle_ + "/Contents/Resources/r" + std::to_string(k), 4000);
    }
    ~Library() { std::filesystem::remove_all(root_); }

    ApplicationDeletionIdentity identity() const {
        return {foundation::FileUrl::fromPath(bundle_, true), "Example", std::string("com.example.app")};
    }

private:
    // Creates the missing parent folders, so callers need only name the file. The unnamed stream
    // closes at the end of its statement.
    static void write(const std::string& path, std::size_t bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << std::string(bytes, 'x');
    }
    std::string root_;
    std::string bundle_;
};

// The tree is built on the first call. Both benchmarks make that call before their loops, so it
// isn't timed.
Library& library() {
    static Library shared;
    return shared;
}

void BM_ScanWithoutSizes(benchmark::State& state) {
    auto identity = library().identity();
    for (auto _ : state) benchmark::DoNotOptimize(ApplicationDeletionScanner::scan(identity, std::nullopt, false));
}
BENCHMARK(BM_ScanWithoutSizes)->Unit(benchmark::kMillisecond);

// Differs from the scan above only in the last argument, so the gap between the two results is the
// price of the sizes.
void BM_ScanWithSizes(benchmark::State& state) {
    auto identity = library().identity();
    for (auto _ : state) benchmark::DoNotOptimize(ApplicationDeletionScanner::scan(identity, std::nullopt, true));
}
BENCHMARK(BM_ScanWithSizes)->Unit(benchmark::kMillisecond);

}  // namespace
