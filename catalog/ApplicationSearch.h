#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

// The candidates prepared for matching: every name normalised and cut into characters and
// words, and every candidate's place in name order (file-browser order in the collation
// language, then path). Kept until the catalog or the language changes, so a keystroke only
// matches. Immutable once made; share it between threads.
class Index {
public:
    // `collationLanguage` orders the names (CollationLanguage::current() by default).
    explicit Index(std::vector<Candidate> candidates);
    Index(std::vector<Candidate> candidates, std::string collationLanguage);
    // The same index, made from `previous` where it can (a catalog change leaves most names as
    // they were): a name it prepared is shared, not prepared again, and the candidates it
    // ordered keep their order when the language is the same, so only new ones are collated.
    Index(std::vector<Candidate> candidates, std::string collationLanguage, const Index* previous);
    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    const std::vector<Candidate>& candidates() const { return candidates_; }
    const std::string& collationLanguage() const { return collationLanguage_; }

    struct PreparedName;  // see ApplicationSearch.cpp
    const PreparedName& preparedName(std::size_t i) const { return *prepared_[i]; }
    std::size_t nameOrder(std::size_t i) const { return nameOrder_[i]; }

private:
    std::vector<Candidate> candidates_;
    std::string collationLanguage_;
    std::vector<std::shared_ptr<const PreparedName>> prepared_;
    std::vector<std::size_t> nameOrder_;  // equal names and paths share a place
};

// The identifiers of the candidates whose names match `query`, best first: by match kind,
// then distance, then recent use (`recentApplicationIDs`, most recent first), then name in
// file-browser order, then path. An empty or all-whitespace query matches nothing.
// Pure; safe on any thread.
std::vector<ApplicationID> rankedIDs(std::string_view query, const Index& index,
                                     const std::vector<ApplicationID>& recentApplicationIDs);
// The same over candidates prepared for this one ranking.
std::vector<ApplicationID> rankedIDs(std::string_view query, const std::vector<Candidate>& candidates,
                                     const std::vector<ApplicationID>& recentApplicationIDs);

// The index of the current catalog for the rankings of successive keystrokes: remade only when
// the catalog revision or the collation language differs from the one it was made for.
// Thread-safe; the index handed out stays valid while it is held.
class IndexCache {
public:
    std::shared_ptr<const Index> index(std::uint64_t catalogRevision, const std::vector<Candidate>& candidates);

private:
    std::mutex mutex_;
    std::uint64_t revision_ = 0;
    std::shared_ptr<const Index> index_;
};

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
