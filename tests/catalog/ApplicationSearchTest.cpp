/*
 * Checks application search from the match of a single name up to the pages of results. Names and
 * queries are normalized and matched into a kind and a distance; ranking sorts by those, then by
 * recent use, collated name and path. The collated order lives in an Index, which can be built
 * afresh or from a previous one, and both ways must give the same order. IndexCache keeps an Index
 * for as long as the catalog number and the language stay the same. Tests about collation set
 * LC_ALL or pass a language, so they do not depend on the machine's own locale.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "catalog/ApplicationSearch.h"
#include "catalog/CatalogTestSupport.h"

namespace vintrel {
namespace {

using ApplicationSearch::Candidate;
using ApplicationSearch::detail::Match;

// Puts n as twelve decimal digits into the last group of a fixed UUID, so equal numbers give equal
// identifiers. The text has 36 characters and its terminator, which fits the buffer. The digits
// are read back as hexadecimal: 10 becomes …000010, not …00000A.
ApplicationID searchID(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return ApplicationID(*foundation::Uuid::parse(text));
}

// The matcher takes names and queries that are already normalized, so both sides go through the
// same step here. Without it, case, accents, letter width and extra blanks would count as
// differences.
std::optional<Match> matchNames(std::string_view name, std::string_view query) {
    return ApplicationSearch::detail::match(ApplicationSearch::detail::normalized(name),
                                            ApplicationSearch::detail::normalized(query));
}

TEST(ApplicationSearch, MatchKindsFollowTheRuleOrder) {
    struct Case {
        const char* name;
        const char* query;
        std::optional<Match> expected;
    };
    // Each Match is a kind, lower being better, and a distance within that kind. The first kind
    // that fits wins: "studio" also occurs inside "Visual Sound Studio", but as the start of a
    // word it is kind 2, not kind 3. For a substring the distance is its offset in characters, not
    // bytes: "shop" starts at 5 in "Photoshop", and "エディタ" at 3. For scattered letters it counts
    // those skipped: s-f-r in "Safari" passes over two.
    const std::vector<Case> cases{
        {"Safari", "  Safari  ", Match{0, 0}},
        {"Café", "cafe", Match{0, 0}},
        {"Café", "\uFF43\uFF41\uFF46\uFF45", Match{0, 0}},  // full-width letters
        {"Photo Booth", "pho", Match{1, 0}},
        {"Quick Photo", "pho", Match{2, 0}},
        {"Photoshop", "shop", Match{3, 5}},
        {"Visual Sound Studio", "studio visual", Match{4, 0}},
        {"Visual Sound Studio", "studio", Match{2, 0}},
        {"Safari", "sfr", Match{5, 2}},
        {"Safari", "xyz", std::nullopt},
        {"Ünïcødé Tool", "tool", Match{2, 0}},
        {"Tab\tand   Space", "tab and", Match{1, 0}},
        {"日本語エディタ", "エディタ", Match{3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.query);
        EXPECT_EQ(matchNames(c.name, c.query), c.expected);
    }
}

TEST(ApplicationSearch, RanksByKindDistanceRecentUseNameAndPath) {
    const std::vector<Candidate> candidates{
        {searchID(1), "App 10", "/Applications/App 10.app"},
        {searchID(2), "App 2", "/Applications/App 2.app"},
        {searchID(3), "Twin", "/Volumes/b/Twin.app"},
        {searchID(4), "Twin", "/Applications/Twin.app"},
        {searchID(5), "Mapper", "/Applications/Mapper.app"},
        {searchID(6), "Snapp", "/Applications/Snapp.app"},
    };
    using IDs = std::vector<ApplicationID>;
    EXPECT_EQ(ApplicationSearch::rankedIDs("app", candidates, {}),
              (IDs{searchID(2), searchID(1), searchID(5), searchID(6)}))
        << "prefixes in name order (2 before 10), then the substring at distance 1, then the one at 2";
    // Recent use comes after kind and distance but before the name, so App 10 now passes App 2.
    EXPECT_EQ(ApplicationSearch::rankedIDs("app", candidates, {searchID(1)}).front(), searchID(1))
        << "recent use decides between equal matches";
    EXPECT_EQ(ApplicationSearch::rankedIDs("twin", candidates, {}), (IDs{searchID(4), searchID(3)}))
        << "equal names fall back to the path";
    // A query of nothing but blanks finds nothing; it does not list the whole catalog.
    EXPECT_TRUE(ApplicationSearch::rankedIDs(" \t ", candidates, {}).empty());
    EXPECT_TRUE(ApplicationSearch::rankedIDs("qqq", candidates, {}).empty());
}

// Equal matches fall back to the names in the order the catalog lists them, which follows the
// user's collation: a Russian user sees Cyrillic names before Latin ones.
TEST(ApplicationSearch, NameTiesFollowTheUsersCollation) {
    // "notes" starts a later word in both names, so kind and distance tie and the collated name
    // decides. The paths would put Apple first in each locale, so the Russian result can come only
    // from the names.
    const std::vector<Candidate> candidates{
        {searchID(1), "Apple Notes", "/Applications/Apple Notes.app"},
        {searchID(2), "\u042f\u043d\u0434\u0435\u043a\u0441 Notes", "/Applications/Yandex Notes.app"},
    };
    const struct {
        const char* locale;
        std::vector<ApplicationID> expected;
    } cases[] = {
        {"C.UTF-8", {searchID(1), searchID(2)}},
        {"en_GB.UTF-8", {searchID(1), searchID(2)}},
        {"ru_RU.UTF-8", {searchID(2), searchID(1)}},
    };
    for (const auto& c : cases) {
        // The locale changes within one process, so ranking has to look the language up at each
        // call and not remember the first one it saw.
        catalog_test::EnvironmentOverride environment;
        environment.set("LC_ALL", c.locale);
        EXPECT_EQ(ApplicationSearch::rankedIDs("notes", candidates, {}), c.expected) << c.locale;
    }
}

// Successive keystrokes share one prepared index; a new catalog or a new collation
// language makes a new one, so ties never follow a stale language.
TEST(ApplicationSearch, IndexIsKeptUntilTheCatalogOrLanguageChanges) {
    const std::vector<Candidate> candidates{
        {searchID(1), "Apple Notes", "/Applications/Apple Notes.app"},
        {searchID(2), "\u042f\u043d\u0434\u0435\u043a\u0441 Notes", "/Applications/Yandex Notes.app"},
    };
    catalog_test::EnvironmentOverride environment;
    environment.set("LC_ALL", "en_GB.UTF-8");
    ApplicationSearch::IndexCache cache;
    const auto first = cache.index(1, candidates);
    EXPECT_EQ(cache.index(1, candidates), first);
    EXPECT_EQ(ApplicationSearch::rankedIDs("notes", *first, {}), (std::vector{searchID(1), searchID(2)}));

    // The catalog number stays at 1, so the change of language alone must bring a new index.
    environment.set("LC_ALL", "ru_RU.UTF-8");
    const auto russian = cache.index(1, candidates);
    EXPECT_NE(russian, first);
    EXPECT_EQ(ApplicationSearch::rankedIDs("notes", *russian, {}), (std::vector{searchID(2), searchID(1)}));

    const auto newer = cache.index(2, {candidates.front()});
    EXPECT_NE(newer, russian);
    EXPECT_EQ(ApplicationSearch::rankedIDs("n", *newer, {}), (std::vector{searchID(1)}));
}

// An index made from the previous one after a catalog change (names shared, known order
// kept, only new candidates collated) orders exactly as one made afresh.
TEST(ApplicationSearch, IndexMadeFromThePreviousOneMatchesAFreshOne) {
    std::vector<Candidate> before;
    const char* names[] = {"App 10", "App 2", "Twin", "Twin", "Café", "cafe", "Zeta", "\u042f\u043d\u0434\u0435\u043a\u0441",
                           "Mapper", "Snapp", "App 2"};
    // Eleven candidates share nine paths: the last "App 2" has both the name and the path of the
    // second candidate, and "Snapp" has the path of "App 10". This gives full ties as well as
    // equal paths under different names.
    for (int i = 0; i < int(std::size(names)); ++i)
        before.push_back({searchID(i), names[i], "/Applications/" + std::to_string(i % 9) + ".app"});
    std::vector<Candidate> after(before.begin() + 2, before.end());  // two gone
    after.push_back({searchID(20), "App 1", "/Applications/new.app"});   // new ones, in between
    after.push_back({searchID(21), "Twin", "/Applications/0.app"});      // same name, new path
    after.push_back({searchID(22), "Aardvark", "/Applications/a.app"});
    after.push_back({searchID(23), "Zulu", "/Applications/z.app"});
    after[3].name = "Renamed";  // same path, new name
    // Swaps a "Twin" with the Cyrillic name, so the candidates that remain are no longer in the
    // sequence the previous index saw.
    std::swap(after[0], after[5]);
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const ApplicationSearch::Index previous(before, language);
        const ApplicationSearch::Index incremental(after, language, &previous);
        const ApplicationSearch::Index fresh(after, language);
        // The order numbers themselves must agree, not just the sorting they lead to, so ties have
        // to be numbered alike in both indexes.
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(incremental.nameOrder(i), fresh.nameOrder(i)) << after[i].name << " " << after[i].path;
        }
        for (const char* query : {"a", "twin", "app", "n"})
            EXPECT_EQ(ApplicationSearch::rankedIDs(query, incremental, {}), ApplicationSearch::rankedIDs(query, fresh, {}))
                << query;
        // Nothing changed: everything is taken over as it stands.
        const ApplicationSearch::Index unchanged(before, language, &previous);
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(unchanged.nameOrder(i), previous.nameOrder(i));
        // Another language orders afresh.
        const ApplicationSearch::Index otherLanguage(after, "", &previous);
        const ApplicationSearch::Index freshOther(after, "");
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(otherLanguage.nameOrder(i), freshOther.nameOrder(i));
    }

    // The usual change, a few applications in or out with the rest in line before and after
    // them, including twins of candidates on either side of the change.
    auto inserting = [&](std::size_t at, Candidate candidate) {
        // Work on a copy, so that each change is a single step away from the same starting list.
        auto list = before;
        list.insert(list.begin() + std::ptrdiff_t(at), std::move(candidate));
        return list;
    };
    auto removing = [&](std::size_t at, std::size_t count) {
        auto list = before;
        list.erase(list.begin() + std::ptrdiff_t(at), list.begin() + std::ptrdiff_t(at + count));
        return list;
    };
    // Insertions and removals at the front, in the middle and at the end, then an empty catalog.
    // These are the edges where the unchanged stretch before or after the change has length zero.
    const std::vector<std::vector<Candidate>> changes{
        inserting(5, {searchID(30), "Newcomer", "/Applications/n.app"}),
        inserting(0, {searchID(31), "Aaa", "/Applications/aaa.app"}),
        inserting(before.size(), {searchID(32), "Zzz", "/Applications/zzz.app"}),
        inserting(6, before[2]),   // a twin of one before the change
        inserting(3, before[10]),  // a twin of one after it
        removing(4, 1),
        removing(0, 3),
        removing(8, 3),
        {},
    };
    for (std::size_t c = 0; c < changes.size(); ++c) {
        SCOPED_TRACE(c);
        const auto& changed = changes[c];
        const ApplicationSearch::Index previous(before, "en");
        const ApplicationSearch::Index incremental(changed, "en", &previous);
        const ApplicationSearch::Index fresh(changed, "en");
        for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(incremental.nameOrder(i), fresh.nameOrder(i)) << i;
        for (const char* query : {"a", "twin", "app", "n", "z"})
            EXPECT_EQ(ApplicationSearch::rankedIDs(query, incremental, {}), ApplicationSearch::rankedIDs(query, fresh, {}))
                << query;
    }
}

TEST(ApplicationSearch, ResultPagesFillRowByRowWithStablePageIdentifiers) {
    std::vector<ApplicationID> ids;
    for (int i = 0; i < 60; ++i) ids.push_back(searchID(i));
    // A page of 9 columns and 6 rows holds 54 results, so 60 identifiers leave 6 for the second
    // page, which starts with number 54. Result 10 of the first page sits at column 10 % 9 = 1 and
    // row 10 / 9 = 1.
    const auto pages = ApplicationSearch::resultPages(ids, GridSize{9, 6});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].placements.size(), 54u);
    EXPECT_EQ(pages[1].placements.size(), 6u);
    EXPECT_EQ(pages[1].id.uuidString(), "00000000-0000-0000-0000-000000000001");
    // The page number is written in hexadecimal into an otherwise zero UUID, so a page keeps its
    // identifier whatever results it holds.
    EXPECT_EQ(ApplicationSearch::pageID(10).uuidString(), "00000000-0000-0000-0000-00000000000A");
    const GridPlacement& first = pages[1].placements[0];
    EXPECT_EQ(first.item.applicationID(), searchID(54));
    EXPECT_EQ(first.id.rawValue, searchID(54).rawValue);
    EXPECT_EQ(first.origin, (GridPoint{0, 0}));
    EXPECT_EQ(pages[0].placements[10].origin, (GridPoint{1, 1}));

    // No results still make one page, an empty one, so callers have a first page to show.
    const auto none = ApplicationSearch::resultPages({}, GridSize{9, 6});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].placements.empty());
    EXPECT_EQ(none[0].id.uuidString(), "00000000-0000-0000-0000-000000000000");

    // Outside the document's range: zero rows hold one result per page, zero columns do not crash.
    EXPECT_EQ(ApplicationSearch::resultPages(ids, GridSize{9, 0}).size(), 60u);
    // Either size has no places at all, and a page then takes one result. Raising the zero side to
    // 1 instead would give 9 or 6 places, and so 7 or 10 pages.
    EXPECT_EQ(ApplicationSearch::resultPages(ids, GridSize{0, 6}).size(), 60u);
}

}  // namespace
}  // namespace vintrel
