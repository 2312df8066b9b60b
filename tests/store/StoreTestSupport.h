/*
 * Runs a real store against a throwaway file, with time, defaults and login item under the control
 * of the test. makeStore puts a document in the file and creates the store over it, so loading is
 * part of the setup; later saves wait until advance moves the clock, lets the persistence queue
 * finish and drains the main queue. Clock, defaults and main queue are shared by the whole
 * process, so SetUp replaces or empties them and TearDown undoes that after releasing the store. A
 * separate access struct reaches past the store's public operations.
 */
#pragma once
// Shared fixture of the store tests: a temporary folder for "Dashboard.json", a manual clock,
// a fake login item, English texts and installed applications made up on the spot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/AppItem.h"
#include "document/BlockKinds.h"
#include "document/DashboardDocument.h"
#include "document/DocumentJson.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/LoginItemService.h"
#include "store/DashboardStore.h"
#include "support/DocumentBuilders.h"
#include "support/TemporaryFolder.h"

namespace vintrel {

// Reaches the edit pipeline, as the editing operations do.
struct DashboardStoreTestAccess {
    // Leaves the second argument at its default, so the edit is not marked as a settings change as
    // it is in commitSettings.
    static void commit(DashboardStore& store, DashboardDocument candidate) { store.commit(std::move(candidate)); }
    // The settings commit: history coalesces edits of one settings field.
    static void commitSettings(DashboardStore& store, DashboardSettings settings) {
        // Works on a copy of the current document and replaces the settings alone. The pages are
        // handed over unchanged, so a new grid size is not re-flowed here.
        DashboardDocument candidate = store.document();
        candidate.settings = std::move(settings);
        store.commit(std::move(candidate), true);
    }
    // A snapshot made from the store's state as it is, past the one the store keeps.
    static DashboardRenderSnapshot freshSnapshot(const DashboardStore& store) { return store.makeRenderSnapshot(); }
    static void markPendingDeletion(DashboardStore& store, const ApplicationID& id) {
        // Inserts straight into the set of the store, without a commit and so without an undo
        // step.
        store.applicationsPendingDeletion_.insert(id);
    }
};

namespace testing {

// With the defaults "A" gives /Applications/A.app. Both installed and reference build their URL
// here, so the same name and folder lead to the same URL, and a reference can be matched without a
// bundle identifier.
inline foundation::FileUrl appURL(const std::string& name, const std::string& folder = "/Applications") {
    return foundation::FileUrl::fromPath(folder + "/" + name + ".app", true);
}

// An installed application without a tile.
inline AppItem installed(const std::string& name, std::optional<std::string> bundleIdentifier = std::nullopt,
                         const std::string& folder = "/Applications") {
    return AppItem::make(appURL(name, folder), name, std::move(bundleIdentifier), std::nullopt);
}

inline ApplicationReference reference(int n, const std::string& name, std::optional<std::string> bundleIdentifier = std::nullopt,
                                      const std::string& folder = "/Applications") {
    ApplicationReference r;
    r.id = appID(n);
    r.bundleIdentifier = std::move(bundleIdentifier);
    r.lastKnownURL = appURL(name, folder);
    r.lastKnownName = name;
    return r;
}

// A document on the default 9 × 6 grid with one page holding `placements`.
inline DashboardDocument document(std::vector<ApplicationReference> applications, std::vector<GridPlacement> placements,
                                  std::vector<BlockRecord> blocks = {}) {
    // Nothing is validated here, so a test can also build overlapping or unresolved placements.
    // The page exists even when there are no placements.
    DashboardDocument d;
    d.settings = DashboardSettings::defaults();
    d.applications = std::move(applications);
    d.pages = {DashboardPage{pageID(1), std::move(placements)}};
    d.blocks = std::move(blocks);
    return d;
}

// The functions returned by service hold a pointer to this object, so it must stay in place for as
// long as the store uses them.
struct FakeLoginItem {
    bool registered = false;
    bool refuses = false;              // setEnabled throws
    bool ignoresRequests = false;      // accepts the call but keeps reporting the old state
    int calls = 0;

    DashboardLoginItemService service() {
        DashboardLoginItemService s;
        s.isEnabled = [this] { return registered; };
        s.setEnabled = [this](bool enabled) {
            // Counted before anything is decided, so refused and ignored requests are included.
            ++calls;
            if (refuses) throw system::LoginItemError("Operation not permitted");
            if (!ignoresRequests) registered = enabled;
        };
        return s;
    }
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(temporary_.created());
        folder_ = temporary_.path();
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        foundation::Clock::setShared(clock);
        // Tasks left behind by an earlier test would otherwise run in the middle of this one.
        foundation::MainQueue::discardAll();
    }
    void TearDown() override {
        // The store goes first, while clock and defaults are still the ones it was made with. It
        // also has to go before the temporary folder, which is declared after it and would be
        // destroyed earlier.
        store.reset();
        foundation::MainQueue::discardAll();
        foundation::Clock::setShared(nullptr);
        foundation::UserDefaults::setStandard(nullptr);
    }

    std::string filePath() const { return folder_ + "/Dashboard.json"; }
    DashboardPersistence persistence() const { return DashboardPersistence{foundation::FileUrl::fromPath(filePath())}; }

    DashboardStore::Environment environment() {
        DashboardStore::Environment e;
        // Looks the date up at the time of the call, so a test can still change bundleDates after
        // creating the store. A bundle without an entry has no date.
        e.bundleModificationDate = [this](const foundation::FileUrl& url) -> std::optional<foundation::Date> {
            auto found = bundleDates.find(url.path());
            if (found == bundleDates.end()) return std::nullopt;
            return found->second;
        };
        // No last use is reported and English is the only language, so results do not depend on
        // the machine.
        e.lastUsedDate = [](const std::string&) { return std::optional<foundation::Date>(); };
        e.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
        return e;
    }

    void writeFile(const DashboardDocument& d) { persistence().save(d); }
    // Bypasses the encoder, which lets a test store content that cannot be decoded.
    void writeBytes(const std::string& bytes) { foundation::fs::writeAtomically(filePath(), bytes); }
    std::string fileBytes() const {
        // A missing file gives empty bytes instead of an error, so a test can check that nothing
        // was written.
        if (!foundation::fs::exists(filePath())) return {};
        return foundation::fs::readFile(filePath(), DashboardPersistence::maximumFileSize).toString();
    }
    DashboardDocument fileDocument() const { return DocumentJson::decodeFile(fileBytes()); }

    std::shared_ptr<DashboardStore> makeStore(std::vector<AppItem> applications) {
        // The new store is created, and reads the file, before the assignment releases the
        // previous one.
        store = DashboardStore::create(std::move(applications), persistence(), loginItem.service(), environment());
        // Attached after creation, so events logged while the store was being created do not
        // appear in the list.
        store->setUsageEventLogger([this](std::string_view name) { events.emplace_back(name); });
        return store;
    }
    // Starts from `d` as the stored file.
    std::shared_ptr<DashboardStore> makeStore(const DashboardDocument& d, std::vector<AppItem> applications) {
        // Has to come before the creation of the store, which takes its document from this file.
        writeFile(d);
        return makeStore(std::move(applications));
    }

    // Lets `seconds` pass, runs the writes that became due and hands their reports back.
    void advance(double seconds) {
        // The order matters: the clock makes delayed saves due, sync waits for the writes, and
        // only then are their reports in the main queue. Draining before the sync could leave a
        // report for the next call.
        clock->advance(seconds);
        if (store) store->persistenceQueue().sync();
        foundation::MainQueue::drain();
    }

    // Starts at a fixed moment, so dates taken from the clock are the same in every run.
    std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>(foundation::Date(7.0e8));
    FakeLoginItem loginItem;
    std::map<std::string, foundation::Date> bundleDates;  // by bundle path
    std::vector<std::string> events;
    std::shared_ptr<DashboardStore> store;

private:
    test_support::TemporaryFolder temporary_{"vintrel-store"};
    std::string folder_;
};

}  // namespace testing
}  // namespace vintrel
