#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "catalog/ApplicationCatalogDescriptor.h"
#include "platform/foundation/Date.h"

namespace vintrel {

// What the last bundle scan learned from each bundle's Info.plist, so that the next scan reads
// only the descriptions that changed: a folder change rescans every root, and reading and
// parsing hundreds of unchanged files was most of its cost. An entry is trusted while the
// file keeps its device, inode, size, modification and status-change times; the status-change
// time moves on every write, rename or permission change and cannot be set back by a program.
// A file changed within the last seconds is never kept, because a second write in the same
// clock tick could leave every one of those values as it was. Only bundles are kept: a
// folder that failed to open as one is tried again (and logged again) on every scan, as
// the failure may have been passing.
//
// Thread-safe: scans may run side by side; each works on its own pass, and the last to finish
// is what the next one reuses.
class BundleScanMemo {
public:
    struct Options {
        // The wall clock the files' times are compared with.
        std::function<foundation::Date()> now = [] { return foundation::Date::now(); };
        // How long a file must have been left alone before its description is kept.
        double settleSeconds = 2;
    };

    BundleScanMemo() : BundleScanMemo(Options{}) {}
    explicit BundleScanMemo(Options options);
    BundleScanMemo(const BundleScanMemo&) = delete;
    BundleScanMemo& operator=(const BundleScanMemo&) = delete;

    // The one the catalog's own scans share for the life of the process.
    static BundleScanMemo& shared();

    struct Signature {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::int64_t changedNanoseconds = 0;
        friend bool operator==(const Signature&, const Signature&) = default;
    };
    struct Remembered {
        Signature signature;
        ApplicationCatalogDescriptor bundle;
    };
    // By the bundle's resolved path; shared, so that a scan carries an entry over without copying it.
    using Entries = std::unordered_map<std::string, std::shared_ptr<const Remembered>>;

    // One scan: reuses what the memo held when it began and collects what it learns, which
    // finish() hands to the memo for the next scan (a pass never finished changes nothing).
    class Pass {
    public:
        // The bundle `name` in the open folder `folderDescriptor` whose resolved path is
        // `folder`; `path` is the two joined. Exactly what reading the bundle gives.
        std::optional<ApplicationCatalogDescriptor> bundleIn(int folderDescriptor, const std::string& folder,
                                                             const std::string& name, const std::string& path);
        // The bundle at the resolved `path`.
        std::optional<ApplicationCatalogDescriptor> bundleAt(const std::string& path);
        void finish();

    private:
        friend class BundleScanMemo;
        Pass(BundleScanMemo& memo, std::shared_ptr<const Entries> previous, foundation::Date began)
            : memo_(memo), previous_(std::move(previous)), began_(began) {}
        template <typename Read>
        std::optional<ApplicationCatalogDescriptor> describe(int folderDescriptor, const std::string& infoPath,
                                                             const std::string& path, const Read& read);

        BundleScanMemo& memo_;
        std::shared_ptr<const Entries> previous_;
        foundation::Date began_;
        Entries learned_;
        std::size_t read_ = 0;
    };
    Pass begin();

    // How many descriptions the last finished pass read from their files (the rest it reused).
    std::size_t descriptionsReadByLastScan() const;

private:
    Options options_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Entries> entries_;
    std::size_t lastRead_ = 0;
};

}  // namespace vintrel
