/*
 * Answers a scan's question about the bundle at a path from the previous scan's results while its
 * Info.plist looks the same, and opens the bundle otherwise. A pass starts from a snapshot taken
 * by begin(); bundleIn() and bundleAt() both go through describe(), which fills the pass's own
 * map, and finish() puts that map in place of the old one. Bundles the pass did not meet are
 * therefore forgotten. The mutex covers only the swap of the entries pointer and the count, so no
 * file is read while it is held.
 */
#include "catalog/BundleScanMemo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/foundation/Bundle.h"

namespace vintrel {

namespace {

// Widened to 64 bits before multiplying, so the product cannot overflow a narrower time type: 2 s
// and 5 ns give 2'000'000'005.
std::int64_t nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

ApplicationCatalogDescriptor descriptorOf(const std::string& path, const foundation::Bundle& bundle) {
    return {foundation::FileUrl::fromPath(path, true), bundle.displayName(), bundle.bundleIdentifier()};
}

}  // namespace

BundleScanMemo::BundleScanMemo(Options options)
    : options_(std::move(options)), entries_(std::make_shared<const Entries>()) {}

BundleScanMemo& BundleScanMemo::shared() {
    static BundleScanMemo memo;
    return memo;
}

BundleScanMemo::Pass BundleScanMemo::begin() {
    std::shared_ptr<const Entries> entries;
    {
        // Copying the pointer is enough: the map behind it is const, and this copy keeps it alive
        // for the pass even when another pass finishes and replaces it.
        std::lock_guard lock(mutex_);
        entries = entries_;
    }
    // The clock is read before the pass looks at any file, so a file that changes during the scan
    // counts as unsettled.
    Pass pass(*this, std::move(entries), options_.now());
    pass.learned_.reserve(pass.previous_->size());
    return pass;
}

void BundleScanMemo::Pass::finish() {
    auto entries = std::make_shared<const Entries>(std::move(learned_));
    // A moved-from map has no specified content, so it is emptied explicitly.
    learned_ = {};
    std::lock_guard lock(memo_.mutex_);
    memo_.entries_ = std::move(entries);
    memo_.lastRead_ = read_;
}

std::size_t BundleScanMemo::descriptionsReadByLastScan() const {
    std::lock_guard lock(mutex_);
    return lastRead_;
}

template <typename Read>
std::optional<ApplicationCatalogDescriptor> BundleScanMemo::Pass::describe(int folderDescriptor,
                                                                           const std::string& infoPath,
                                                                           const std::string& path, const Read& read) {
    // Anything unusual about the file (missing, unreachable, not a plain file) is for the read
    // to find and report as it always does; only the ordinary case is remembered.
    struct stat info {};
    // Flags of 0 follow symbolic links, so the signature is that of the file the link leads to.
    if (::fstatat(folderDescriptor, infoPath.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) {
        ++read_;
        return read();
    }
    const Signature signature{info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
    if (auto found = previous_->find(path); found != previous_->end() && found->second->signature == signature) {
        // finish() replaces the old map whole, so an entry not carried over here would be read
        // again by the next scan.
        learned_.insert(*found);
        return found->second->bundle;
    }
    ++read_;
    auto bundle = read();
    // Taken before the read: a change made after it shows as another signature next time.
    const double changed = double(signature.changedNanoseconds) / 1e9;
    // With a pass begun at 1000 s and 2 s to settle, a file changed at 997.9 s is kept and one
    // changed at 998 s is not. A change time in the future is not kept either.
    const bool settled = changed < began_.timeIntervalSince1970() - memo_.options_.settleSeconds;
    if (bundle && settled) learned_.insert_or_assign(path, std::make_shared<const Remembered>(Remembered{signature, *bundle}));
    return bundle;
}

std::optional<ApplicationCatalogDescriptor> BundleScanMemo::Pass::bundleIn(int folderDescriptor,
                                                                           const std::string& folder,
                                                                           const std::string& name,
                                                                           const std::string& path) {
    // The name must be a single path component. An empty one would turn the path below into an
    // absolute one, for which fstatat ignores the folder descriptor.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    return describe(folderDescriptor, name + "/Contents/Info.plist", path,
                    [&]() -> std::optional<ApplicationCatalogDescriptor> {
                        auto bundle = foundation::Bundle::openIn(folderDescriptor, folder, name);
                        if (!bundle) return std::nullopt;
                        return descriptorOf(path, *bundle);
                    });
}

std::optional<ApplicationCatalogDescriptor> BundleScanMemo::Pass::bundleAt(const std::string& path) {
    return describe(AT_FDCWD, path + "/Contents/Info.plist", path, [&]() -> std::optional<ApplicationCatalogDescriptor> {
        auto bundle = foundation::Bundle::open(path);
        if (!bundle) return std::nullopt;
        return descriptorOf(path, *bundle);
    });
}

}  // namespace vintrel
