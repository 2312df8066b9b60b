#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalog/AppItem.h"
#include "catalog/ApplicationSearch.h"
#include "document/DashboardDocument.h"
#include "document/DashboardInitialLayout.h"
#include "document/DashboardPersistence.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileUrl.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/SerialQueue.h"
#include "document/BlockCreationRequest.h"
#include "document/BlockSettingsUpdate.h"
#include "platform/foundation/Data.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardBlockSnapshot.h"
#include "store/DashboardRemovalTarget.h"
#include "store/DashboardInteractionMode.h"
#include "store/DashboardLoginItemService.h"
#include "store/DashboardRenderSnapshot.h"
#include "store/ObservableView.h"

namespace vintrel {

class DashboardInitialStateBuilder;

// The one model controller: owns the layout document and is its only writer. Every edit is
// validated before it is taken, recorded for undo and saved 0.25 s after the last edit on a
// serial background queue; the store also keeps the document in step with the installed
// applications and derives the snapshots the views draw.
//
// Main thread only (asserted in debug builds). Created once with create(); shared.
// Editing operations live in further DashboardStore+<Topic>.cpp files, each ending in the
// edit pipeline, commit().
class DashboardStore : public std::enable_shared_from_this<DashboardStore> {
    struct Passkey {};

public:
    // A launch-at-login switch as the system reported it before and after.
    struct ExternalHistoryChange {
        bool before = false;
        bool after = false;
        friend bool operator==(const ExternalHistoryChange&, const ExternalHistoryChange&) = default;
    };

    // One undoable step: whole documents, so undo restores instead of replaying.
    struct HistoryEntry {
        DashboardDocument before;
        DashboardDocument after;
        std::optional<std::string> settingsField;  // the one settings field a coalescable step changed
        double timestamp = 0;                       // uptime when recorded or last extended
        std::optional<ExternalHistoryChange> externalChange;  // launch at login; before == after then
        // The input time of the edit that recorded or last extended it (see SettingsEditTiming).
        std::optional<double> inputTime;
        friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
    };

    // The grid size and pages at the start of a settings session, moved along by layout
    // edits made during it, so grid-size changes re-flow from there.
    struct SettingsGridLayoutBaseline {
        GridSize gridSize;
        std::vector<DashboardPage> pages;
        friend bool operator==(const SettingsGridLayoutBaseline&, const SettingsGridLayoutBaseline&) = default;
    };

    using ResolvedApplications = std::unordered_map<ApplicationID, AppItem>;

    struct ReconciliationResult {
        DashboardDocument document;
        ResolvedApplications resolvedApplications;
    };

    // The file-system facts the store reads; tests hand in their own.
    struct Environment {
        // The content-modification date of an application bundle.
        std::function<std::optional<foundation::Date>(const foundation::FileUrl&)> bundleModificationDate;
        // When an application was last used (orders the first layout's recents).
        std::function<std::optional<foundation::Date>(const std::string& bundlePath)> lastUsedDate;
        // The system's preferred languages (titles of the first layout).
        std::function<std::vector<std::string>()> preferredLanguages;

        static Environment system();
    };

    using SettingsCallback = std::function<void(const DashboardSettings&)>;
    using UsageEventLogger = std::function<void(std::string_view eventName)>;

    static constexpr std::string_view loginItemHistoryDidChange = "DashboardLoginItemHistoryDidChange";
    static constexpr std::string_view initialLoginItemRegistrationDidFinish =
        "DashboardInitialLoginItemRegistrationDidFinish";
    static constexpr const char* persistenceQueueLabel = "tessival.vintrel.persistence";
    static constexpr double saveDelay = 0.25;
    static constexpr std::size_t historyLimit = 100;
    static constexpr double settingsCoalescingInterval = 0.8;

    // Loads "Dashboard.json" (decoded and validated; a damaged file switches saving off for
    // the run and is never overwritten by the debounced save) or builds the first-launch
    // document, reconciles it with `installedApplications`, and schedules a save when the
    // document is new or changed. Never fails.
    static std::shared_ptr<DashboardStore> create(std::vector<AppItem> installedApplications,
                                                  DashboardPersistence persistence,
                                                  DashboardLoginItemService loginItemService,
                                                  Environment environment = Environment::system());
    DashboardStore(Passkey, std::vector<AppItem> installedApplications, DashboardPersistence persistence,
                   DashboardLoginItemService loginItemService, Environment environment);
    // A pending save still runs; only its error report is dropped.
    ~DashboardStore();
    DashboardStore(const DashboardStore&) = delete;
    DashboardStore& operator=(const DashboardStore&) = delete;

    // --- State -----------------------------------------------------------------------------

    const DashboardDocument& document() const { return document_.value(); }
    ObservableView<DashboardDocument> documentProperty() { return ObservableView(document_); }
    // Moves on by one with every change of the document, before its observers hear of it.
    std::uint64_t documentRevision() const { return documentRevision_; }

    DashboardInteractionMode interactionMode() const { return interactionMode_.value(); }
    // The shell and the panel return to browsing directly; observers hear only real changes.
    void setInteractionMode(DashboardInteractionMode mode);
    ObservableView<DashboardInteractionMode> interactionModeProperty() { return ObservableView(interactionMode_); }

    const std::optional<std::string>& lastPersistenceError() const { return lastPersistenceError_.value(); }
    ObservableView<std::optional<std::string>> lastPersistenceErrorProperty() { return ObservableView(lastPersistenceError_); }
    const std::optional<std::string>& lastHistoryError() const { return lastHistoryError_.value(); }
    ObservableView<std::optional<std::string>> lastHistoryErrorProperty() { return ObservableView(lastHistoryError_); }
    const std::optional<std::string>& initialLoginItemError() const { return initialLoginItemError_.value(); }
    ObservableView<std::optional<std::string>> initialLoginItemErrorProperty() { return ObservableView(initialLoginItemError_); }
    // Filled and cleared by the launcher controller and the onboarding.
    void setInitialLoginItemError(std::optional<std::string> error);

    std::uint64_t searchRevision() const { return searchRevision_.value(); }
    ObservableView<std::uint64_t> searchRevisionProperty() { return ObservableView(searchRevision_); }
    std::uint64_t dynamicArtworkRevision() const { return dynamicArtworkRevision_.value(); }
    ObservableView<std::uint64_t> dynamicArtworkRevisionProperty() { return ObservableView(dynamicArtworkRevision_); }
    std::uint64_t historyRestorationRevision() const { return historyRestorationRevision_.value(); }
    ObservableView<std::uint64_t> historyRestorationRevisionProperty() { return ObservableView(historyRestorationRevision_); }

    // Set once by the launcher controller; called whenever an assignment changes the settings.
    void setSettingsDidChange(SettingsCallback callback) { settingsDidChange_ = std::move(callback); }
    // Where usage events go ("application_added_to_grid", "block_created"). The application
    // routes them through its consent-checking analytics wrapper; with none set, nothing is sent.
    void setUsageEventLogger(UsageEventLogger logger) { usageEventLogger_ = std::move(logger); }

    const DashboardPersistence& persistence() const { return persistence_; }
    const DashboardLoginItemService& loginItemService() const { return loginItemService_; }
    bool shouldEnableLoginAtFirstLaunch() const { return shouldEnableLoginAtFirstLaunch_; }
    void setShouldEnableLoginAtFirstLaunch(bool value) { shouldEnableLoginAtFirstLaunch_ = value; }
    const std::optional<bool>& pendingLoginItemDisplayState() const { return pendingLoginItemDisplayState_; }

    const std::vector<AppItem>& installedApplications() const { return installedApplications_; }
    const std::optional<std::vector<AppItem>>& lastObservedApplications() const { return lastObservedApplications_; }
    const ResolvedApplications& resolvedApplications() const { return resolvedApplications_; }
    const std::unordered_set<ApplicationID>& applicationsPendingDeletion() const { return applicationsPendingDeletion_; }
    std::uint64_t catalogRevision() const { return catalogRevision_; }
    std::uint64_t catalogStructureRevision() const { return catalogStructureRevision_; }
    bool persistenceIsAvailable() const { return persistenceIsAvailable_; }
    const std::optional<SettingsGridLayoutBaseline>& settingsGridLayoutBaseline() const { return settingsGridLayoutBaseline_; }
    const std::vector<HistoryEntry>& undoStack() const { return undoStack_; }
    const std::vector<HistoryEntry>& redoStack() const { return redoStack_; }

    // The queue document writes run on; sync() on it waits for the writes scheduled so far.
    foundation::SerialQueue& persistenceQueue() { return *persistenceQueue_; }
    // Quitting: the save still waiting for its debounce is written now, and this returns once
    // it is on disk. A failure is logged and kept as lastPersistenceError. Nothing happens
    // when no save is waiting.
    void writePendingSave();

    // --- History ---------------------------------------------------------------------------

    // Restores the step before (after) the newest undo (redo) entry; false when the stack is
    // empty or the login-item switch of the entry failed (lastHistoryError says why).
    bool undo();
    bool redo();
    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }

    // --- Launch at login, initial setup, edit mode ------------------------------------------

    // Asks the login-item service for `enabled`; throws its error unchanged. A change the
    // system confirms becomes an undoable history entry.
    void setLaunchAtLogin(bool enabled);
    // The state a switch shows: the user's pending choice until the system reports the same.
    bool isLaunchAtLoginEnabled();
    bool isInitialSetup() const { return document().initialSetupBlockID.has_value(); }
    // The onboarding's choice of starting layout; undoable, no validation.
    void setInitialLayout(DashboardInitialLayout layout);
    // No edit mode during the initial setup.
    void setEditing(bool editing);

    // --- Settings session ------------------------------------------------------------------

    void beginSettingsSession();
    void endSettingsSession();

    // --- Snapshots -------------------------------------------------------------------------

    // What the grid views draw, as the current state resolves it.
    DashboardRenderSnapshot renderSnapshot() const { return *sharedRenderSnapshot(); }
    // The same, without a copy of it.
    SharedRenderSnapshot sharedRenderSnapshot() const;
    // One block resolved, optionally with another source configuration (a settings preview).
    std::optional<DashboardBlockSnapshot> blockSnapshot(
        const BlockID& id, const std::optional<BlockConfigurationPayload>& sourceConfiguration = std::nullopt) const;
    // The installed application a reference resolved to.
    std::optional<AppItem> application(const ApplicationID& id) const;
    // A block record as the views would draw it against `resolved` (usually
    // resolvedApplications()), whether or not the document holds it: the palette drag shows
    // a block that is not placed yet with the cells its source would list. Changes nothing.
    DashboardBlockSnapshot resolve(const BlockRecord& block, const ResolvedApplications& resolved) const;

    // --- Search ----------------------------------------------------------------------------

    // One value per resolved application, safe to rank off the main thread.
    std::vector<ApplicationSearch::Candidate> searchCandidates() const;
    // The ranked identifiers as result pages; identifiers no longer resolved are skipped.
    DashboardRenderSnapshot searchSnapshot(const std::vector<ApplicationID>& rankedIDs) const;

    // --- Recents and the catalog -------------------------------------------------------------

    // Moves the application to the front of the recent list; housekeeping (saved, no undo).
    void recordApplicationUse(const foundation::FileUrl& url, const std::optional<std::string>& bundleIdentifier);
    // Applies a new catalog: reconciles when its structure changed (or `refreshArtwork`),
    // saves without an undo entry.
    void refreshInstalledApplications(std::vector<AppItem> applications, bool refreshArtwork);
    // Swaps in re-rendered live icons for the given standardised URLs.
    void refreshDynamicApplicationArtwork(const std::vector<AppItem>& items,
                                          const std::unordered_set<foundation::FileUrl>& urls);
    // Tiles finished for applications the catalog handed over with placeholder tiles (see
    // ApplicationCatalog::itemsAwaitingTiles): each replaces the placeholder of the same
    // application (location and identifier) wherever it is still pending, keeping custom
    // names, and the artwork revision moves once. No reconciliation, no save.
    void receiveRenderedTiles(const std::vector<AppItem>& items);


    // --- Settings edits ---------------------------------------------------------------------
    // (DashboardStore+Settings.cpp)

    // When a settings edit was made, for the folding of a burst of edits.
    struct SettingsEditTiming {
        // The time the window system gave the input event that made the edit, in seconds on
        // its own clock; none for an edit no input event made. A program that stalls handles
        // the events of one slider drag seconds apart, but they keep the times they were made at.
        std::optional<double> inputTime;
    };

    // Commits a complete settings value as one undoable step: edits of one field less than
    // settingsCoalescingInterval apart fold into one, timed by their input times when both
    // have one and by when the store handled them otherwise. A new grid size re-flows the
    // pages from the settings-session baseline when a session is open. Throws
    // invalidGridSize, gridWouldClipItems or a validation error, and then changes nothing.
    void updateSettings(const DashboardSettings& settings, const SettingsEditTiming& timing = {});
    // Every change is committed at once, so there is never a preview to throw away.
    void cancelSettingsPreview() {}
    // The smallest grid every placed item still fits: the widest and the tallest span.
    GridSize minimumGlobalGridSize() const;

    // --- Backup, reset, onboarding restart --------------------------------------------------
    // (DashboardStore+Backup.cpp) The three replacements write the file at once and change
    // the store only after the write succeeded; they also switch saving back on after a
    // damaged file had turned it off.

    // The archive's bytes for the current document, or for it with `applying` settings (the
    // settings overlay's working copy; a different grid size re-flows). Changes nothing.
    foundation::Data exportBackup(const std::optional<DashboardSettings>& applying = std::nullopt) const;
    // Makes a backup's document the layout: checked by the backup codec, reconciled, written,
    // then taken as one undoable step. Leaves edit mode.
    void importBackup(const DashboardDocument& backup);
    // The standard layout of the applications the layout knows and that are installed now;
    // keeps the settings but for a 7 × 5 grid. One undoable step; leaves edit mode.
    void resetToStandardLayout();
    // A fresh first-launch layout with its welcome block; empties the history and ends the
    // settings session.
    void restartOnboarding();

    // --- New blocks (DashboardStore+NewBlocks.cpp) -------------------------------------------

    // Builds the requested block on the first free destination (near the preferred page and
    // cell) and returns its identifier. Throws invalidSpan.
    BlockID createBlock(const BlockCreationRequest& request);
    // Drops a block the palette drag built at `origin` of `pageID`, moving other items aside.
    // Throws invalidSpan, occupiedDestination or a validation error.
    void placeNewBlock(BlockRecord block, const PlacementID& placementID, const GridSpan& span, const PageID& pageID,
                       const GridPoint& origin, const std::vector<PageID>& additionalPageIDs);

    // --- Moving grid placements (DashboardStore+Moves.cpp) ------------------------------------

    // Where one grid placement lies.
    struct PagePlacementLocation {
        PageID pageID;
        GridPoint origin;
        friend bool operator==(const PagePlacementLocation&, const PagePlacementLocation&) = default;
    };
    // An index into `pages` and one into that page's placements.
    struct PlacementIndex {
        std::size_t pageIndex = 0;
        std::size_t placementIndex = 0;
        friend bool operator==(const PlacementIndex&, const PlacementIndex&) = default;
    };
    // A page index and a free origin on that page.
    struct Destination {
        std::size_t pageIndex = 0;
        GridPoint origin;
        friend bool operator==(const Destination&, const Destination&) = default;
    };

    // Moves a tile or a block to `origin` of `pageID` (one of the document's pages or of the
    // pages the drag opened), moving what it covers aside. Throws placementNotFound,
    // pageNotFound, occupiedDestination or a validation error.
    void movePlacement(const PlacementID& placementID, const PageID& pageID, const GridPoint& origin,
                       const std::vector<PageID>& additionalPageIDs);

    // --- Moving applications (DashboardStore+ApplicationMoves.cpp, +Combine.cpp) -------------

    // Every application drop: moves the application (a placement source) or copies it (an
    // automatic block or the search results) to `destination`. Throws DashboardStoreError or
    // a validation error, and then changes nothing.
    void moveApplication(const ApplicationDragPayload& payload, const ApplicationDropDestination& destination);

    // --- Block resize and block settings (DashboardStore+Resize.cpp) --------------------------

    // Requires edit mode. Throws editingRequired, invalidSpan, blockNotFound, placementNotFound,
    // occupiedDestination or a validation error.
    void resizeBlock(const BlockID& blockID, const GridSpan& span, const std::optional<GridPoint>& origin = std::nullopt);
    // Whether resizeBlock would accept the size, without edit mode; changes nothing.
    void validateBlockResize(const BlockID& blockID, const GridSpan& span,
                             const std::optional<GridPoint>& origin = std::nullopt) const;
    // The block's grid placement; none when no page holds it.
    std::optional<GridPlacement> blockPlacement(const BlockID& id) const;
    // What the block settings sheet applies: title, size, presentations, source.
    void updateBlockSettings(const BlockID& blockID, const BlockSettingsUpdate& update);

    // --- Removing and hiding (DashboardStore+Removal.cpp) -------------------------------------

    // Deletes a block; its own applications come back to the grid as tiles.
    void removeBlock(const BlockID& blockID);
    // The edit-mode removal badge. Requires edit mode.
    void removeFromDashboard(const DashboardRemovalTarget& target);
    // Takes one tile or manual-block cell off the dashboard; the reference stays.
    void hideApplicationPlacement(const PlacementID& placementID);
    // Adds the application to the hidden list of an all-applications block.
    void hideApplicationInAutomaticBlock(const ApplicationID& applicationID, const BlockID& blockID);

    // --- Renaming (DashboardStore+Rename.cpp) --------------------------------------------------

    // A name of the user's own (1 to 128 characters after trimming); the name the application
    // has anyway is stored as no name of its own. The views show the new name at once.
    void renameApplication(const ApplicationID& applicationID, std::string_view name);
    void renameBlock(const BlockID& blockID, std::string_view title);

    // --- Application deletion (DashboardStore+Deletion.cpp) -----------------------------------

    // While the uninstall dialog is open, a rescan that misses the bundle keeps the
    // application resolved.
    void beginApplicationDeletion(const ApplicationID& applicationID);
    // Ends the mark and applies the newest catalog.
    void cancelApplicationDeletion(const ApplicationID& applicationID);
    // The bundle is in the Trash: the application leaves the whole layout and the catalog
    // state, and the history is cleared (its documents still hold the application).
    void applicationWasDeleted(const ApplicationID& applicationID);

    // --- Compact now (DashboardStore+Compaction.cpp) --------------------------------------------

    // Packs every page, writes the file at once and returns how many grid placements moved;
    // 0 (and nothing written) for a layout that is already compact.
    std::int64_t fillEmptySlots();

    // --- Pure routines ---------------------------------------------------------------------

    static ReconciliationResult reconcile(const DashboardDocument& document,
                                          const std::vector<AppItem>& installedApplications,
                                          std::optional<foundation::Date> discoveredAt,
                                          const Environment& environment);
    // A 1 × 1 tile for `id` in the first free cell, scanning pages in order and each row by row.
    static void appendNewApplication(const ApplicationID& id, DashboardDocument& document);
    // Drops empty pages; one page always stays.
    static void removeEmptyPages(DashboardDocument& document);
    // The one settings field that differs, by its name; none when none or several differ.
    static std::optional<std::string> changedSettingsField(const DashboardSettings& from, const DashboardSettings& to);
    // The item kept for a matched reference: the installed item shown under `name`, its
    // icon bounds measured and its icon cropped when the catalog did not do it.
    static AppItem resolvedItem(const AppItem& installed, std::string name);

    // Document routines of the editing operations; each reads only the document it is given.

    // The first placement with the identifier, pages in order.
    static std::optional<PlacementIndex> location(const PlacementID& id, const DashboardDocument& document);
    // The first grid placement showing the block.
    static std::optional<PlacementIndex> location(const BlockID& id, const DashboardDocument& document);
    static std::unordered_map<PlacementID, PagePlacementLocation> pagePlacementLocations(const DashboardDocument& document);
    // Appends, in order and once each, the listed pages the document does not have yet.
    static void appendDragPages(const std::vector<PageID>& pageIDs, DashboardDocument& document);
    // The first page with room for `span`, the preferred page first (with a preferred origin:
    // pages by distance from it, each searched nearest that origin). Adds an empty page when
    // none has room: after the preferred page with a preferred origin, else at the end.
    static Destination firstAvailableDestination(const GridSpan& span, const std::optional<PageID>& preferredPageID,
                                                 const std::optional<GridPoint>& preferredOrigin,
                                                 DashboardDocument& document);
    // The document re-flowed to `gridSize`: items that still fit keep their cells, the others
    // go to the first free cells of their page or a later one, and new pages when none has
    // room. Throws invalidGridSize, gridWouldClipItems or a validation error.
    static DashboardDocument reflowedDocument(const DashboardDocument& document, const GridSize& gridSize);
    // The block at its new span and origin, with what it covers moved aside.
    static DashboardDocument resizedBlockDocument(const DashboardDocument& document, const BlockID& blockID,
                                                  const GridSpan& span, const std::optional<GridPoint>& origin);

    // An application taken out of its place, or about to be added, with the placement
    // identifier its new tile or cell carries.
    struct RemovedApplication {
        ApplicationID applicationID;
        PlacementID placementID;
        friend bool operator==(const RemovedApplication&, const RemovedApplication&) = default;
    };
    // Takes the application's first matching tile (pages first), else its first matching
    // manual-block cell; the block is neither packed nor deleted. None when nothing matched.
    static std::optional<RemovedApplication> removeApplication(const ApplicationID& applicationID,
                                                               const std::optional<PlacementID>& placementID,
                                                               DashboardDocument& document);
    // Into a manual block at a position of its order (clamped; none appends); renumbers the
    // cells. Throws blockNotFound, automaticBlockIsReadOnly or settingsBlockIsReadOnly.
    static void insertApplication(const RemovedApplication& application, const BlockID& blockID,
                                  std::optional<std::int64_t> index, DashboardDocument& document);
    // Into a manual block at a cell of its four columns (none appends); also throws
    // invalidBlockPosition.
    static void placeApplication(const RemovedApplication& application, const BlockID& blockID,
                                 const std::optional<GridPoint>& cell, DashboardDocument& document);
    // Every manual block's cells in block order, without holes, four to a row.
    static void compactManualBlockPlacements(DashboardDocument& document);

private:
    // Tests drive the pipeline variants that later editing operations use.
    friend struct DashboardStoreTestAccess;

    void load();
    static void assertMainThread();

    // The change hook: every write of the document goes through here.
    void assignDocument(DashboardDocument document);
    // The edit pipeline after the operation's own validation.
    void commit(DashboardDocument candidate, bool preservesSettingsGridLayout = false, bool recordsHistory = true,
                const SettingsEditTiming& timing = {});
    // Housekeeping without history (catalog refresh, recents, uninstall bookkeeping).
    void commitWithoutHistory(DashboardDocument candidate);
    void rebaseSettingsGridLayout();
    void scheduleSave();
    // Full replacements write at once, ordered with the background saves; throws the save's
    // error, and on success switches saving back on and clears lastPersistenceError.
    void writeSynchronously(const DashboardDocument& document);

    // Takes `before` by value: every caller hands over a copy it no longer needs.
    void recordHistory(DashboardDocument before, const DashboardDocument& after, bool coalescesSettings,
                       const SettingsEditTiming& timing = {});
    void pushHistoryEntry(HistoryEntry entry);
    void restoreHistory(DashboardDocument restored, bool preservesRecentApplications);
    bool applyHistoryEntry(bool isUndo);

    // The first-launch and standard layouts in the system's languages.
    DashboardInitialStateBuilder initialStateBuilder() const;

    // Editing operations' private steps.
    void combineGridApplications(const ApplicationDragPayload& payload, const PlacementID& targetPlacementID,
                                 const std::optional<PageID>& draggedPageID, const std::optional<GridPoint>& draggedOrigin,
                                 const std::vector<PageID>& additionalPageIDs);
    void hideApplicationInAutomaticBlock(const ApplicationID& applicationID, const BlockID& blockID,
                                         DashboardDocument& document) const;
    // Whether the block is one with an automatic source that currently lists the application.
    bool automaticBlockShows(const BlockID& blockID, const ApplicationID& applicationID) const;
    // The cells of a block that is deleted or turns automatic go back to the grid as tiles,
    // in reading order, `pageID` first, keeping their identifiers.
    static void returnApplicationsToGrid(std::vector<BlockApplicationPlacement> cells, const PageID& pageID,
                                         DashboardDocument& document);
    // Hides one tile or manual-block cell in `document` and packs the manual blocks.
    static void hideApplicationPlacement(const PlacementID& placementID, DashboardDocument& document);
    // A full replacement that the disk already holds: taken as one undoable step.
    void adoptWrittenDocument(DashboardDocument document);
    // A usage event, sent only while the user's stored consent is "granted".
    void sendUsageEvent(std::string_view name, std::int64_t count = 1) const;
    void recordAutomaticallyAddedGridApplications(const DashboardDocument& before, const DashboardDocument& after) const;

    foundation::Observable<DashboardDocument> document_;
    std::uint64_t documentRevision_ = 0;
    SettingsCallback settingsDidChange_;
    UsageEventLogger usageEventLogger_;
    foundation::Observable<DashboardInteractionMode> interactionMode_{DashboardInteractionMode::browsing};
    foundation::Observable<std::optional<std::string>> lastPersistenceError_;
    foundation::Observable<std::optional<std::string>> lastHistoryError_;
    foundation::Observable<std::optional<std::string>> initialLoginItemError_;
    foundation::Observable<std::uint64_t> searchRevision_{0};
    foundation::Observable<std::uint64_t> dynamicArtworkRevision_{0};
    foundation::Observable<std::uint64_t> historyRestorationRevision_{0};
    DashboardPersistence persistence_;
    DashboardLoginItemService loginItemService_;
    Environment environment_;
    bool shouldEnableLoginAtFirstLaunch_ = false;
    std::optional<bool> pendingLoginItemDisplayState_;
    std::vector<AppItem> installedApplications_;
    std::unique_ptr<foundation::SerialQueue> persistenceQueue_;
    std::optional<foundation::SerialQueue::Token> pendingSave_;
    // What the pending save writes, so a store released before it runs can still hand it on.
    // Shared with that save's task rather than copied twice.
    std::shared_ptr<const DashboardDocument> pendingSaveDocument_;
    // The resolved applications, readable as they are; every change goes through edit(), which
    // tells the kept snapshot that it is out of date.
    class ResolvedApplicationsState {
    public:
        operator const ResolvedApplications&() const { return value_; }
        auto find(const ApplicationID& id) const { return value_.find(id); }
        auto count(const ApplicationID& id) const { return value_.count(id); }
        auto begin() const { return value_.begin(); }
        auto end() const { return value_.end(); }
        std::size_t size() const { return value_.size(); }
        ResolvedApplications& edit() {
            ++revision_;
            return value_;
        }
        std::uint64_t revision() const { return revision_; }

    private:
        ResolvedApplications value_;
        std::uint64_t revision_ = 0;
    };
    // The last render snapshot, kept while nothing it was made from has changed: every pass of
    // the grid views asks for one, and with thousands of applications making it is most of a
    // pass. The document's part of the key moves before its observers hear of a change, so
    // none of them can be handed the snapshot of the document before.
    struct SnapshotKey {
        std::uint64_t document = 0;
        std::uint64_t resolved = 0;
        std::uint64_t catalog = 0;
        std::uint64_t artwork = 0;
        bool operator==(const SnapshotKey&) const = default;
    };
    struct KeptSnapshot {
        SnapshotKey key;
        std::shared_ptr<const DashboardRenderSnapshot> value;
    };
    SnapshotKey snapshotKey() const;
    bool keptSnapshotIsCurrent() const { return keptSnapshot_ && keptSnapshot_->key == snapshotKey(); }
    DashboardRenderSnapshot makeRenderSnapshot() const;

    ResolvedApplicationsState resolvedApplications_;
    mutable std::optional<KeptSnapshot> keptSnapshot_;
    std::unordered_set<ApplicationID> applicationsPendingDeletion_;
    std::optional<std::vector<AppItem>> lastObservedApplications_;
    std::uint64_t catalogRevision_ = 0;
    std::uint64_t catalogStructureRevision_ = 0;
    bool persistenceIsAvailable_ = true;
    std::optional<SettingsGridLayoutBaseline> settingsGridLayoutBaseline_;
    std::vector<HistoryEntry> undoStack_;
    std::vector<HistoryEntry> redoStack_;
};

}  // namespace vintrel
