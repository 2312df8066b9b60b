/*
 * Builds a starting dashboard from a list of installed applications. The application list is first
 * turned into references and a recency order, then a second overload lays out one page: fixed
 * first row, four blocks, and recently used applications in the cells left over. A shared set of
 * used applications runs through these steps, so their order decides where an application lands
 * and keeps it from being placed twice. The first-launch variant runs the same build and then puts
 * a page with the settings block in front.
 */
#include "store/DashboardInitialStateBuilder.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"
#include "document/CompactBlockSettings.h"
#include "document/ExpandedBlockSettings.h"
#include "platform/foundation/TextServices.h"
#include "platform/system/ApplicationMetadata.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {

// The position in this list is the column in row 0. Six entries fill columns 0 to 5; column 6
// belongs to the "Utils" block, so a seventh entry would collide with it.
constexpr std::array<std::string_view, 6> kFirstRow{
    "com.apple.clock", "com.apple.AppStore", "com.apple.systempreferences",
    "com.apple.iCal",  "com.apple.calculator", "com.apple.apps.launcher",
};

// Order matters: the applications found are packed into the block's cells in this sequence.
constexpr std::array<std::string_view, 25> kUtils{
    "com.apple.DigitalColorMeter", "com.apple.findmy", "com.apple.Magnifier", "com.apple.Maps",
    "com.apple.reminders", "com.apple.helpviewer", "com.apple.SystemProfiler", "com.apple.bootcampassistant",
    "com.apple.BluetoothFileExchange", "com.apple.airport.airportutility", "com.apple.AddressBook",
    "com.apple.ScriptEditor2", "com.apple.siri.launcher", "com.apple.ColorSyncUtility",
    "com.apple.audio.AudioMIDISetup", "com.apple.FontBook", "com.apple.VoiceMemos", "com.apple.VoiceOverUtility",
    "com.apple.DiskUtility", "com.apple.Console", "com.apple.printcenter", "com.apple.screenshot.launcher",
    "com.apple.MigrateAssistant", "com.apple.backup.launcher", "com.apple.Preview",
};

constexpr std::array<std::string_view, 5> kSystem{
    "com.apple.ActivityMonitor", "com.apple.Terminal", "com.apple.Automator", "com.apple.Passwords",
    "com.apple.shortcuts",
};

// The desktop applications that fill the same role as a listed identifier, in the order tried,
// without ".desktop": no Linux desktop installs the design's own applications, and a new user
// on GNOME or KDE should still get the designed first page.
struct Counterparts {
    // Must equal an identifier in one of the lists above, or the entry is never looked up.
    std::string_view identifier;
    std::array<std::string_view, 3> desktopIDs;
};
constexpr std::array<Counterparts, 15> kDesktopCounterparts{{
    {"com.apple.clock", {"org.gnome.clocks", "org.kde.kclock"}},
    {"com.apple.AppStore", {"org.gnome.Software", "org.kde.discover"}},
    {"com.apple.systempreferences", {"org.gnome.Settings", "gnome-control-center", "systemsettings"}},
    {"com.apple.iCal", {"org.gnome.Calendar", "org.kde.merkuro.calendar"}},
    {"com.apple.calculator", {"org.gnome.Calculator", "org.kde.kcalc"}},
    {"com.apple.Terminal", {"org.gnome.Console", "org.gnome.Terminal", "org.kde.konsole"}},
    {"com.apple.ActivityMonitor", {"org.gnome.SystemMonitor", "gnome-system-monitor", "org.kde.plasma-systemmonitor"}},
    {"com.apple.Maps", {"org.gnome.Maps", "org.kde.marble"}},
    {"com.apple.AddressBook", {"org.gnome.Contacts", "org.kde.kaddressbook"}},
    {"com.apple.helpviewer", {"yelp", "org.gnome.Yelp", "org.kde.khelpcenter"}},
    {"com.apple.screenshot.launcher", {"org.gnome.Screenshot", "org.kde.spectacle"}},
    {"com.apple.DigitalColorMeter", {"org.gnome.Characters", "org.kde.kcharselect"}},
    {"com.apple.FontBook", {"org.gnome.font-viewer", "org.kde.kfontview"}},
    {"com.apple.DiskUtility", {"org.gnome.DiskUtility", "org.kde.partitionmanager"}},
    {"com.apple.ScriptEditor2", {"org.gnome.TextEditor", "org.gnome.gedit", "org.kde.kate"}},
}};

constexpr std::int64_t kColumns = 7;
constexpr std::int64_t kRows = 5;

}  // namespace

// The language is resolved once here and used for the block titles of every later build.
DashboardInitialStateBuilder::DashboardInitialStateBuilder(const std::vector<std::string>& systemPreferredLanguages,
                                                           LastUsedDate lastUsedDate)
    : languageCode_(DashboardLocalization::resolve(DashboardLocalization::systemPreference, systemPreferredLanguages)),
      lastUsedDate_(std::move(lastUsedDate)) {
    // An empty std::function throws when called, so a missing callback is replaced before build()
    // can use it.
    if (!lastUsedDate_) lastUsedDate_ = [](const std::string& path) { return system::ApplicationMetadata::lastUsedDate(path); };
}

// Gives each application a fresh identifier and collects those with a last-used date, then hands
// both lists to the other overload. An application without a date stays in the document but is
// left out of the recents.
DashboardDocument DashboardInitialStateBuilder::build(const std::vector<AppItem>& installedApplications) const {
    struct Recent {
        ApplicationID id;
        foundation::Date date;
        std::string name;
        std::string path;
    };
    std::vector<ApplicationReference> references;
    std::vector<Recent> recents;
    references.reserve(installedApplications.size());
    for (const auto& application : installedApplications) {
        ApplicationReference reference;
        reference.id = ApplicationID::random();
        reference.bundleIdentifier = application.bundleIdentifier;
        reference.lastKnownURL = application.url;
        reference.lastKnownName = application.name;
        const std::string path = application.url.path();
        // Reads reference.id, so it has to come before the reference is moved into the list below.
        if (auto date = lastUsedDate_(path)) recents.push_back({reference.id, *date, application.name, path});
        references.push_back(std::move(reference));
    }
    // Newest first. Equal dates fall back to the localized name and then to the path, so the
    // result does not hinge on the input order: "Alpha" comes before "Beta" when both were used at
    // the same moment, and two copies with one name are ordered by path.
    std::stable_sort(recents.begin(), recents.end(), [](const Recent& a, const Recent& b) {
        if (a.date != b.date) return a.date > b.date;
        const auto byName = foundation::TextServices::localizedStandardCompare(a.name, b.name);
        if (byName != 0) return byName < 0;
        return a.path < b.path;
    });
    std::vector<ApplicationID> recentIDs;
    recentIDs.reserve(recents.size());
    for (const auto& recent : recents) recentIDs.push_back(recent.id);
    return build(references, recentIDs);
}

// Lays out the standard page from references whose identifiers are kept as given. The steps depend
// on their order: the first row claims its applications before the blocks do, the blocks before
// the recents, and the free cells are known only once everything else is placed.
DashboardDocument DashboardInitialStateBuilder::build(const std::vector<ApplicationReference>& applications,
                                                      const std::vector<ApplicationID>& recentlyUsedApplicationIDs) const {
    DashboardDocument document;
    document.schemaVersion = DashboardDocument::currentSchemaVersion;
    document.settings = DashboardSettings::defaults();
    document.settings.gridSize = GridSize{kColumns, kRows};
    document.applications = applications;
    document.pages.push_back(DashboardPage{PageID::random(), {}});
    // This reference points into document.pages, so no page may be added or removed while it is in
    // use.
    DashboardPage& page = document.pages.front();

    std::unordered_set<ApplicationID> known;
    for (const auto& reference : applications) known.insert(reference.id);
    std::unordered_set<ApplicationID> keptRecents;
    // Drops unknown identifiers and repeats, keeping the first occurrence in place: A, B, A, X
    // with X not installed becomes A, B.
    for (const auto& id : recentlyUsedApplicationIDs)
        if (known.count(id) && keptRecents.insert(id).second) document.recentApplicationIDs.push_back(id);

    // When two references share a bundle identifier, emplace keeps the first. A reference without
    // one cannot be found by the lists but can still fill a free cell as a recent application.
    std::unordered_map<std::string, ApplicationID> byBundleIdentifier;
    for (const auto& reference : applications)
        if (reference.bundleIdentifier) byBundleIdentifier.emplace(*reference.bundleIdentifier, reference.id);

    std::unordered_set<ApplicationID> used;
    // Finds an application for a listed identifier and claims it in the same step, so asking again
    // gives none.
    auto take = [&](std::string_view bundleIdentifier) -> std::optional<ApplicationID> {
        auto found = byBundleIdentifier.find(std::string(bundleIdentifier));
        // The design's own application wins; a desktop counterpart stands in only without it.
        if (found == byBundleIdentifier.end()) {
            for (const auto& counterparts : kDesktopCounterparts) {
                if (counterparts.identifier != bundleIdentifier) continue;
                for (std::string_view desktopID : counterparts.desktopIDs) {
                    // An entry with fewer than three counterparts leaves its last slots empty.
                    if (desktopID.empty()) continue;
                    found = byBundleIdentifier.find(std::string(desktopID) + ".desktop");
                    // The first installed counterpart is final: if it is already used, the next
                    // one is not tried.
                    if (found != byBundleIdentifier.end()) break;
                }
            }
        }
        if (found == byBundleIdentifier.end() || used.count(found->second)) return std::nullopt;
        used.insert(found->second);
        return found->second;
    };
    auto placeApplication = [&](const ApplicationID& id, GridPoint origin) {
        page.placements.push_back(
            GridPlacement{PlacementID::random(), DashboardItemReference::application(id), origin, GridSpan{1, 1}});
    };

    // A missing application leaves its column open instead of shifting the others: without the
    // second entry, the third still goes to column 2. The last step may fill the gap.
    for (std::size_t k = 0; k < kFirstRow.size(); ++k)
        if (auto id = take(kFirstRow[k])) placeApplication(*id, GridPoint{static_cast<std::int64_t>(k), 0});

    // Packs the applications found into rows of four without gaps, since the position comes from
    // the number already kept and not from the list index. The sixth one found has n = 5 and goes
    // to column 1, row 1.
    auto ownApplications = [&](const auto& list) {
        std::vector<BlockApplicationPlacement> cells;
        for (std::string_view bundleIdentifier : list) {
            if (auto id = take(bundleIdentifier)) {
                const auto n = static_cast<std::int64_t>(cells.size());
                cells.push_back({PlacementID::random(), *id, GridPoint{n % 4, n / 4}});
            }
        }
        return cells;
    };

    const CompactBlockSettings compactSettings{};  // title, count, no limit, reserved space
    const BlockPresentationDescriptor expandedFourColumns = ExpandedBlockSettings{4}.descriptor(ExpandedBlockStyle::grid);
    // Blocks on this source carry no placements of their own; the sort order in the configuration
    // sets them apart.
    auto allApplicationsSource = [](ApplicationBlockSortOrder order) {
        BlockSourceDescriptor source = BlockSourceDescriptor::allApplications();
        source.configuration = AllApplicationsBlockSettings(false, order, {}).configuration();
        return source;
    };

    // The fields are filled by position: identifier, kind, title, content, compact and expanded
    // presentation, configuration. This title is fixed, while the three below are translated into
    // languageCode_.
    BlockRecord utils{BlockID::random(), std::string(BlockKinds::standardGroup), "Utils",
                      BlockContent{BlockSourceDescriptor::manual(), ownApplications(kUtils)},
                      BlockPresentationDescriptor::compactStandardGroup(), BlockPresentationDescriptor::expandedGrid(),
                      BlockConfigurationPayload::empty()};
    BlockRecord all{BlockID::random(), std::string(BlockKinds::manualGroup), L10n::tr("All", LanguageCode{languageCode_}),
                    BlockContent{allApplicationsSource(ApplicationBlockSortOrder::recentlyInstalled), {}},
                    compactSettings.descriptor(CompactBlockStyle::list), expandedFourColumns,
                    BlockConfigurationPayload::empty()};
    BlockRecord system{BlockID::random(), std::string(BlockKinds::manualGroup),
                       L10n::tr("System", LanguageCode{languageCode_}),
                       BlockContent{BlockSourceDescriptor::manual(), ownApplications(kSystem)},
                       compactSettings.descriptor(CompactBlockStyle::grid), BlockPresentationDescriptor::expandedGrid(),
                       BlockConfigurationPayload::empty()};
    // Built on the all-applications source sorted by recent use, not on a source of recent
    // applications, so its contents do not come from document.recentApplicationIDs.
    BlockRecord recents{BlockID::random(), std::string(BlockKinds::manualGroup),
                        L10n::tr("Recents", LanguageCode{languageCode_}),
                        BlockContent{allApplicationsSource(ApplicationBlockSortOrder::recentlyUsed), {}},
                        compactSettings.descriptor(CompactBlockStyle::grid), BlockPresentationDescriptor::expandedGrid(),
                        BlockConfigurationPayload::empty()};

    // Origin (column, row) and span (columns, rows), in the order of document.blocks below. The
    // first block closes row 0 at column 6; the others share rows 3 and 4 with widths 2 + 2 + 3 =
    // 7. The numbers assume a 7 × 5 grid and have to change along with kColumns or kRows.
    const std::array<std::pair<GridPoint, GridSpan>, 4> frames{{
        {{6, 0}, {1, 1}}, {{0, 3}, {2, 2}}, {{2, 3}, {2, 2}}, {{4, 3}, {3, 2}},
    }};
    document.blocks = {utils, all, system, recents};
    for (std::size_t i = 0; i < document.blocks.size(); ++i)
        page.placements.push_back(GridPlacement{PlacementID::random(), DashboardItemReference::block(document.blocks[i].id),
                                                frames[i].first, frames[i].second});

    // Marks every cell a placement covers, not just its origin: the block at (4, 3) with span 3 ×
    // 2 takes columns 4 to 6 in rows 3 and 4.
    std::unordered_set<GridPoint> occupied;
    for (const auto& placement : page.placements)
        for (std::int64_t r = 0; r < placement.span.rows; ++r)
            for (std::int64_t c = 0; c < placement.span.columns; ++c)
                occupied.insert(GridPoint{placement.origin.column + c, placement.origin.row + r});

    // Walks the free cells row by row and gives each the next recent application not yet used.
    // With a full first row, 14 cells are free (rows 1 and 2), so of 20 recents with 4 already
    // used, 14 are placed and 2 get no tile. The cursor only moves forward, and when it reaches
    // the end the remaining cells stay empty.
    std::size_t cursor = 0;
    const auto& candidates = document.recentApplicationIDs;
    for (std::int64_t row = 0; row < kRows; ++row) {
        for (std::int64_t column = 0; column < kColumns; ++column) {
            if (occupied.count(GridPoint{column, row})) continue;
            while (cursor < candidates.size() && used.count(candidates[cursor])) ++cursor;
            if (cursor == candidates.size()) continue;
            used.insert(candidates[cursor]);
            placeApplication(candidates[cursor], GridPoint{column, row});
        }
    }
    return document;
}

// Takes the standard document and changes it afterwards, so the standard page is the same as from
// build() and ends up second.
DashboardDocument DashboardInitialStateBuilder::buildFirstLaunch(const std::vector<AppItem>& installedApplications) const {
    DashboardDocument document = build(installedApplications);
    document.settings.opensWithTrackpadGesture = true;
    document.settings.blocksSpaceSwipesDuringPinch = false;
    document.initialLayout = DashboardInitialLayout::standard;

    // The title is stored in English; displayTitle() translates it by the block's kind, whatever
    // is stored.
    BlockPresentationDescriptor compactSettings{std::string(BlockKinds::compactSettings), BlockConfigurationPayload::empty()};
    BlockRecord settingsBlock{BlockID::random(), std::string(BlockKinds::settings), "Launch Settings",
                              BlockContent::manual(), compactSettings, BlockPresentationDescriptor::expandedGrid(),
                              BlockConfigurationPayload::empty()};
    // The identifier is recorded here and in the placement below before the block is moved into
    // document.blocks.
    document.initialSetupBlockID = settingsBlock.id;
    // Inserted at the front so that it becomes the first page. Origin (2, 1) with span 3 × 3
    // centres the block on the 7 × 5 grid: two columns stay free on either side and one row above
    // and below.
    document.pages.insert(document.pages.begin(),
                          DashboardPage{PageID::random(),
                                        {GridPlacement{PlacementID::random(), DashboardItemReference::block(settingsBlock.id),
                                                       GridPoint{2, 1}, GridSpan{3, 3}}}});
    document.blocks.push_back(std::move(settingsBlock));
    return document;
}

}  // namespace vintrel
