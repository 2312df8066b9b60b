#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DashboardPage.h"
#include "document/GridSize.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel::ApplicationSearch {

// One searchable application: a plain value, safe to hand to a background queue.
struct Candidate {
    ApplicationID id;
    std::string name;  // the name shown for the application (a custom name when it has one)
    std::string path;  // the path of the bundle

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The identifiers of the candidates whose names match `query`, best first: by match kind,
// then distance, then recent use (`recentApplicationIDs`, most recent first), then name in
// file-browser order, then path. An empty or all-whitespace query matches nothing.
// Pure; safe on any thread.
std::vector<ApplicationID> rankedIDs(std::string_view query, const std::vector<Candidate>& candidates,
                                     const std::vector<ApplicationID>& recentApplicationIDs);

// How many results one page of a `gridSize` grid shows: max(1, columns × rows).
std::int64_t pageCapacity(const GridSize& gridSize);

// The identifier of result page `index`: "00000000-0000-0000-0000-%012llx", so the same
// results give the same pages from one search to the next.
PageID pageID(std::uint64_t index);

// The ranked identifiers laid out as pages of 1 × 1 tiles, row by row from the top-left
// cell, pageCapacity() per page; each placement's identifier is the application's UUID.
// There is always at least one page, empty when there are no results.
std::vector<DashboardPage> resultPages(const std::vector<ApplicationID>& rankedIDs, const GridSize& gridSize);

// The matching rules, visible so they can be checked one by one.
namespace detail {

// Kinds in rule order: 0 exact, 1 prefix, 2 word prefix, 3 substring, 4 all words,
// 5 subsequence. Smaller kinds, then smaller distances, rank first.
struct Match {
    int kind = 0;
    std::int64_t distance = 0;
    friend bool operator==(const Match&, const Match&) = default;
};

// Case, diacritic and width folded, lower-cased, white space trimmed and collapsed to one
// space.
std::string normalized(std::string_view text);

// The first rule that `name` meets for `query` (both already normalised), or none.
std::optional<Match> match(std::string_view name, std::string_view query);

}  // namespace detail
}  // namespace vintrel::ApplicationSearch

template <>
struct std::hash<vintrel::ApplicationSearch::Candidate> {
    std::size_t operator()(const vintrel::ApplicationSearch::Candidate& c) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, c.id);
        vintrel::hashAppend(seed, c.name);
        vintrel::hashAppend(seed, c.path);
        return seed;
    }
};
