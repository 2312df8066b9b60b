/*
 * Owns the dashboard document and carries it from the file into memory and back. create builds the
 * store and calls load, which reads the document or builds a first one and reconciles it with the
 * installed applications. Later edits arrive through commit, which assigns the document, records
 * history where asked and schedules a delayed save. Store state belongs to the main thread; the
 * serial queue only writes copies of the document. If an existing file cannot be read, scheduled
 * saves stay off until writeSynchronously succeeds.
 */
#include "store/DashboardStore.h"

#include <cassert>

#include "document/DocumentJson.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Languages.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/ApplicationMetadata.h"
#include "store/DashboardInitialStateBuilder.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

DashboardStore::Environment DashboardStore::Environment::system() {
    Environment environment;
    environment.bundleModificationDate = [](const foundation::FileUrl& url) {
        return system::ApplicationMetadata::contentModificationDate(url.path());
    };
    environment.lastUsedDate = [](const std::string& path) { return system::ApplicationMetadata::lastUsedDate(path); };
    environment.preferredLanguages = [] { return foundation::Languages::preferredLanguages(); };
    return environment;
}

// A standard assert, so builds with NDEBUG do not check the thread and callers must keep to the
// rule themselves.
void DashboardStore::assertMainThread() {
    assert(foundation::MainQueue::isMainThread() && "DashboardStore is confined to the main thread");
}

std::shared_ptr<DashboardStore> DashboardStore::create(std::vector<AppItem> installedApplications,
                                                       DashboardPersistence persistence,
                                                       DashboardLoginItemService loginItemService,
                                                       Environment environment) {
    auto store = std::make_shared<DashboardStore>(Passkey{}, std::move(installedApplications), std::move(persistence),
                                                  std::move(loginItemService), std::move(environment));
    // Loading may schedule a save, which takes weak_from_this. Inside the constructor that pointer
    // would still be empty, and a failed save could not report back to the store.
    store->load();
    return store;
}

DashboardStore::DashboardStore(Passkey, std::vector<AppItem> installedApplications, DashboardPersistence persistence,
                               DashboardLoginItemService loginItemService, Environment environment)
    : persistence_(std::move(persistence)),
      loginItemService_(std::move(loginItemService)),
      environment_(std::move(environment)),
      installedApplications_(std::move(installedApplications)),
      persistenceQueue_(std::make_unique<foundation::SerialQueue>(persistenceQueueLabel)) {
    assertMainThread();
}

DashboardStore::~DashboardStore() {
    // Releasing the store must not lose the last edit: the save that was still waiting for
    // its debounce runs now, and the queue's destructor waits for it.
    if (pendingSave_ && pendingSaveDocument_ && persistenceQueue_->cancel(*pendingSave_)) {
        // The job captures the persistence and the document by value, because the store's members
        // are being destroyed when it runs.
        persistenceQueue_->async([persistence = persistence_, document = std::move(pendingSaveDocument_)] {
            try {
                persistence.save(*document);
            } catch (...) {
                // Nobody is left to show the error.
            }
        });
    }
}

void DashboardStore::load() {
    assertMainThread();
    std::optional<DashboardDocument> loaded;
    const std::string path = persistence_.fileURL.path();
    if (foundation::fs::exists(path)) {
        try {
            const foundation::Data bytes = foundation::fs::readFile(path, DashboardPersistence::maximumFileSize);
            DashboardDocument decoded = DocumentJson::decodeFile(bytes.stringView());
            // Inside the try, so a document that decodes but breaks a rule is treated like an
            // unreadable file.
            decoded.validate();
            loaded = std::move(decoded);
        } catch (...) {
            // The file stays as it is for the whole run: nothing is saved over it.
            lastPersistenceError_.set(localizedErrorDescription(std::current_exception()));
            foundation::log("The layout document \"" + path + "\" could not be read; saving stays off: " +
                            lastPersistenceError_.value().value_or(""));
            persistenceIsAvailable_ = false;
        }
    }

    DashboardDocument document;
    if (loaded) {
        document = *loaded;
    } else {
        // Also used when the file could not be read: the run then works on a fresh document that
        // is not saved over the file.
        document = initialStateBuilder().buildFirstLaunch(installedApplications_);
    }

    // A missing file with a setup block in the new document gives true; an unreadable file gives
    // false, because persistence was switched off above.
    shouldEnableLoginAtFirstLaunch_ = !loaded && persistenceIsAvailable_ && document.initialSetupBlockID.has_value();

    ReconciliationResult result =
        reconcile(document, installedApplications_, foundation::Clock::shared()->now(), environment_);
    // Stored directly: the change hook does not run while the store comes to life.
    document_.set(std::move(result.document));
    resolvedApplications_.edit() = std::move(result.resolvedApplications);

    // A loaded file is written again only if reconciling changed the document.
    if (persistenceIsAvailable_ && (!loaded || *loaded != document_.value())) scheduleSave();
}

DashboardInitialStateBuilder DashboardStore::initialStateBuilder() const {
    // An environment without this function counts as having no preferred languages.
    const std::vector<std::string> languages =
        environment_.preferredLanguages ? environment_.preferredLanguages() : std::vector<std::string>{};
    return DashboardInitialStateBuilder(languages, environment_.lastUsedDate);
}

void DashboardStore::setInteractionMode(DashboardInteractionMode mode) {
    assertMainThread();
    interactionMode_.set(mode);
}

void DashboardStore::setInitialLoginItemError(std::optional<std::string> error) {
    assertMainThread();
    initialLoginItemError_.set(std::move(error));
}

void DashboardStore::assignDocument(DashboardDocument document) {
    assertMainThread();
    // Compared first, because the document is moved into place below.
    const bool settingsChanged = document.settings != document_.value().settings;
    // Counted before the observers hear of the change (see keptSnapshot_), and taken back when
    // the document was the same.
    ++documentRevision_;
    if (!document_.set(std::move(document))) --documentRevision_;
    // Raised even when the document was the same, unlike documentRevision_.
    searchRevision_.set(searchRevision_.value() + 1);
    if (settingsChanged && settingsDidChange_) settingsDidChange_(document_.value().settings);
}

// The way an edited document enters the store. Callers validate beforehand, as nothing here does.
// preservesSettingsGridLayout keeps the baseline of an open settings session, so that a change of
// grid size does not become the layout later sizes start from.
void DashboardStore::commit(DashboardDocument candidate, bool preservesSettingsGridLayout, bool recordsHistory,
                            const SettingsEditTiming& timing) {
    assertMainThread();
    std::optional<DashboardDocument> previous;
    if (recordsHistory) previous = document();
    removeEmptyPages(candidate);
    // Has to be worked out before the assignment, which moves the candidate away and replaces the
    // document it is compared with.
    const bool layoutChanged = candidate.pages != document().pages || candidate.blocks != document().blocks;
    assignDocument(std::move(candidate));
    if (!preservesSettingsGridLayout && layoutChanged) rebaseSettingsGridLayout();
    if (previous) recordHistory(std::move(*previous), document(), preservesSettingsGridLayout, timing);
    scheduleSave();
}

void DashboardStore::commitWithoutHistory(DashboardDocument candidate) {
    commit(std::move(candidate), false, false);
}

// A second call during an open session keeps the first baseline.
void DashboardStore::beginSettingsSession() {
    assertMainThread();
    if (!settingsGridLayoutBaseline_)
        settingsGridLayoutBaseline_ = SettingsGridLayoutBaseline{document().settings.gridSize, document().pages};
}

void DashboardStore::endSettingsSession() {
    assertMainThread();
    settingsGridLayoutBaseline_.reset();
}

// Does nothing outside a settings session, so an ordinary layout edit does not open one.
void DashboardStore::rebaseSettingsGridLayout() {
    if (settingsGridLayoutBaseline_)
        settingsGridLayoutBaseline_ = SettingsGridLayoutBaseline{document().settings.gridSize, document().pages};
}

void DashboardStore::scheduleSave() {
    assertMainThread();
    if (!persistenceIsAvailable_) return;
    // Each new save replaces the one still waiting: three edits within the delay lead to one
    // write, with the last document. A save that has already started is followed by the new one on
    // the serial queue.
    if (pendingSave_) persistenceQueue_->cancel(*pendingSave_);
    auto toSave = std::make_shared<const DashboardDocument>(document());
    pendingSaveDocument_ = toSave;
    // A strong pointer in the job would keep the store alive until the save had run.
    std::weak_ptr<DashboardStore> weakStore = weak_from_this();
    pendingSave_ = persistenceQueue_->asyncAfter(
        saveDelay, [persistence = persistence_, toSave = std::move(toSave), weakStore] {
            try {
                persistence.save(*toSave);
            } catch (...) {
                std::string message = localizedErrorDescription(std::current_exception());
                // The error belongs to main-thread state, so it is sent there; if the store is
                // gone by then, only the log entry remains.
                foundation::MainQueue::post([weakStore, message = std::move(message)] {
                    // Nothing on screen says a save failed; the log does, once per failure.
                    foundation::log("The layout document could not be saved: " + message);
                    if (auto store = weakStore.lock()) store->lastPersistenceError_.set(message);
                });
            }
        });
}

void DashboardStore::writePendingSave() {
    assertMainThread();
    if (!pendingSave_ || !pendingSaveDocument_) return;
    // A save that already started finishes on the queue; sync() below waits for it.
    const bool waiting = persistenceQueue_->cancel(*pendingSave_);
    pendingSave_.reset();
    auto document = std::move(pendingSaveDocument_);
    if (!waiting) {
        persistenceQueue_->sync();
        return;
    }
    try {
        const DashboardPersistence persistence = persistence_;
        persistenceQueue_->sync([&] { persistence.save(*document); });
    } catch (...) {
        lastPersistenceError_.set(localizedErrorDescription(std::current_exception()));
        foundation::log("The layout document could not be written on quitting: " +
                        lastPersistenceError_.value().value_or(""));
    }
}

// Writes the given document at once and throws if that fails. It does not make that document the
// store's current one, and on success it leaves no save waiting.
void DashboardStore::writeSynchronously(const DashboardDocument& document) {
    assertMainThread();
    // A background save still waiting would otherwise land after this write and undo it.
    if (pendingSave_) persistenceQueue_->cancel(*pendingSave_);
    pendingSave_.reset();
    pendingSaveDocument_.reset();
    const DashboardPersistence persistence = persistence_;
    try {
        persistenceQueue_->sync([&] { persistence.save(document); });
    } catch (...) {
        // The current document still has to reach the disk, also when an earlier save failed
        // and none was waiting.
        scheduleSave();
        throw;
    }
    // A successful write replaces the file, so saving can resume even if the earlier file could
    // not be read at launch.
    persistenceIsAvailable_ = true;
    lastPersistenceError_.set(std::nullopt);
}

}  // namespace vintrel
