#include "catalog/ApplicationSearch.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <memory>
#include <unordered_map>

#include "catalog/CollationLanguage.h"
#include "platform/foundation/TextServices.h"

namespace vintrel::ApplicationSearch {

namespace TextServices = foundation::TextServices;

namespace {

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Character starts of a text: every byte for ASCII (nearly every application name needs no
// break iterator), except within CR LF; grapheme clusters otherwise.
std::vector<std::uint32_t> characterStarts(std::string_view text) {
    std::vector<std::uint32_t> starts;
    starts.reserve(text.size() + 1);
    if (isAscii(text)) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i > 0 && text[i] == '\n' && text[i - 1] == '\r') continue;
            starts.push_back(std::uint32_t(i));
        }
        return starts;
    }
    // One iterator per thread: creating one is far dearer than pointing it at new text.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator && U_SUCCESS(status)) iterator->setText(utext, status);
    if (!iterator || U_FAILURE(status)) {
        if (utext) utext_close(utext);
        for (std::size_t i = 0; i < text.size(); ++i) starts.push_back(std::uint32_t(i));  // bytes, at worst
        return starts;
    }
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next())
        if (static_cast<std::size_t>(at) < text.size()) starts.push_back(static_cast<std::uint32_t>(at));
    // The iterator works on its own shallow clone of the UText; ours can go. The clone is
    // not read again before the next setText.
    utext_close(utext);
    return starts;
}

UChar32 firstCodePoint(std::string_view character) {
    int32_t offset = 0;
    UChar32 cp = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), offset, static_cast<int32_t>(character.size()), cp);
    return cp < 0 ? 0xFFFD : cp;
}

bool isWordCharacter(std::string_view character) {
    if (character.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(character[0]);
        if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    const UChar32 cp = firstCodePoint(character);
    return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Splits at white space (the Unicode White_Space property) and joins with one space.
std::string collapsingWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    int32_t i = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        const int32_t start = i;
        UChar32 cp = 0;
        U8_NEXT(bytes, i, length, cp);
        if (cp >= 0 && u_isUWhiteSpace(cp)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(' ', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start) words.push_back(text.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return words;
}

}  // namespace

// A normalised name with its characters (byte ranges) and words, made once per catalog.
struct Index::PreparedName {
    std::string text;
    std::vector<std::uint32_t> starts;      // each character's first byte, then text.size()
    std::vector<std::int32_t> characterAt;  // per byte offset: the character starting there, else -1
    std::vector<std::pair<std::uint32_t, std::uint32_t>> words;  // maximal runs of letters and numbers

    explicit PreparedName(std::string normalizedText) : text(std::move(normalizedText)), starts(characterStarts(text)) {
        starts.push_back(std::uint32_t(text.size()));
        characterAt.assign(text.size() + 1, -1);
        for (std::size_t i = 0; i < starts.size(); ++i) characterAt[starts[i]] = std::int32_t(i);
        for (std::size_t i = 0; i < count();) {
            if (!isWordCharacter(at(i))) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < count() && isWordCharacter(at(j))) ++j;
            words.emplace_back(starts[i], starts[j]);
            i = j;
        }
    }

    std::size_t count() const { return starts.size() - 1; }
    std::string_view at(std::size_t i) const { return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]); }
    bool isBoundary(std::size_t byteOffset) const {
        return byteOffset < characterAt.size() && characterAt[byteOffset] >= 0;
    }

    // Byte offset of the first occurrence of `needle` that starts and ends on character
    // boundaries; npos when there is none.
    std::size_t find(std::string_view needle) const {
        if (needle.empty()) return std::string_view::npos;
        const std::string_view haystack(text);
        for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1))
            if (isBoundary(at) && isBoundary(at + needle.size())) return at;
        return std::string_view::npos;
    }
};

namespace {

using PreparedName = Index::PreparedName;

// A normalised query cut like a name, plus its space-separated words.
struct PreparedQuery {
    PreparedName name;
    std::vector<std::string_view> words;

    explicit PreparedQuery(std::string normalizedQuery) : name(std::move(normalizedQuery)), words(splitAtSpaces(name.text)) {}
    PreparedQuery(const PreparedQuery&) = delete;  // `words` views `name.text`
};

std::optional<detail::Match> matchPrepared(const PreparedName& name, const PreparedQuery& prepared) {
    using detail::Match;
    const std::string_view text(name.text);
    const std::string_view query(prepared.name.text);
    if (query.empty()) return std::nullopt;
    if (text == query) return Match{0, 0};

    if (text.size() > query.size() && text.compare(0, query.size(), query) == 0 && name.isBoundary(query.size()))
        return Match{1, 0};

    for (const auto& [wordStart, wordEnd] : name.words)
        if (wordEnd - wordStart >= query.size() && text.compare(wordStart, query.size(), query) == 0 &&
            name.isBoundary(wordStart + query.size()))
            return Match{2, 0};

    if (const std::size_t at = name.find(query); at != std::string_view::npos) return Match{3, name.characterAt[at]};

    if (prepared.words.size() >= 2 &&
        std::all_of(prepared.words.begin(), prepared.words.end(),
                    [&](std::string_view word) { return name.find(word) != std::string_view::npos; }))
        return Match{4, 0};

    const PreparedName& wantedCharacters = prepared.name;
    std::size_t next = 0;
    std::int64_t first = -1;
    std::int64_t last = -1;
    for (std::size_t q = 0; q < wantedCharacters.count(); ++q) {
        const std::string_view wanted = wantedCharacters.at(q);
        while (next < name.count() && name.at(next) != wanted) ++next;
        if (next == name.count()) return std::nullopt;
        if (first < 0) first = static_cast<std::int64_t>(next);
        last = static_cast<std::int64_t>(next);
        ++next;
    }
    return Match{5, (last - first + 1) - static_cast<std::int64_t>(wantedCharacters.count())};
}

}  // namespace

namespace detail {

std::string normalized(std::string_view text) {
    std::string folded;
    if (isAscii(text)) {
        // Folding plain ASCII is lower-casing it; skipping ICU keeps a search over thousands
        // of names cheap.
        folded.assign(text);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    } else {
        icu::UnicodeString lowered = icu::UnicodeString::fromUTF8(TextServices::folded(text));
        lowered.toLower(icu::Locale::getRoot());
        lowered.toUTF8String(folded);
    }
    return collapsingWhitespace(folded);
}

std::optional<Match> match(std::string_view name, std::string_view query) {
    return matchPrepared(PreparedName(std::string(name)), PreparedQuery(std::string(query)));
}

}  // namespace detail

Index::Index(std::vector<Candidate> candidates) : Index(std::move(candidates), CollationLanguage::current()) {}

Index::Index(std::vector<Candidate> candidates, std::string collationLanguage)
    : Index(std::move(candidates), std::move(collationLanguage), nullptr) {}

Index::Index(std::vector<Candidate> candidates, std::string collationLanguage, const Index* previous)
    : candidates_(std::move(candidates)), collationLanguage_(std::move(collationLanguage)) {
    const std::size_t n = candidates_.size();
    const std::size_t m = previous ? previous->candidates_.size() : 0;
    const bool sameOrder = previous && previous->collationLanguage_ == collationLanguage_;
    constexpr std::size_t unknown = std::numeric_limits<std::size_t>::max();

    // Where each candidate stood in `previous` (the same name and path), if it did. A catalog
    // change usually adds or removes a few applications: the runs before and after the change
    // line up without a look-up, and only the candidates between them are looked for.
    auto same = [&](std::size_t i, std::size_t j) {
        return previous->candidates_[j].name == candidates_[i].name && previous->candidates_[j].path == candidates_[i].path;
    };
    std::vector<std::size_t> previousIndex(n, unknown);
    std::size_t head = 0, tail = 0;
    if (previous) {
        while (head < std::min(n, m) && same(head, head)) previousIndex[head] = head, ++head;
        while (tail < std::min(n, m) - head && same(n - 1 - tail, m - 1 - tail))
            previousIndex[n - 1 - tail] = m - 1 - tail, ++tail;
    }
    std::unordered_map<std::string_view, std::size_t> previousByName;
    std::unordered_map<std::string, std::size_t> previousByNameAndPath;
    auto nameAndPath = [](const Candidate& c) {
        std::string key;
        key.reserve(c.name.size() + c.path.size() + 1);
        key.append(c.name).push_back('\0');
        key.append(c.path);
        return key;
    };
    if (previous && head + tail < n) {
        // Only the previous candidates between the runs are looked through: the runs' own are
        // taken already, and a name or a place missed that way is merely prepared or collated
        // again, with the same result.
        previousByName.reserve(m - head - tail);
        previousByNameAndPath.reserve(m - head - tail);
        for (std::size_t j = head; j < m - tail; ++j) {
            previousByName.emplace(previous->candidates_[j].name, j);
            previousByNameAndPath.emplace(nameAndPath(previous->candidates_[j]), j);
        }
        for (std::size_t i = head; i < n - tail; ++i)
            if (const auto found = previousByNameAndPath.find(nameAndPath(candidates_[i])); found != previousByNameAndPath.end())
                previousIndex[i] = found->second;
    }

    prepared_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (previousIndex[i] != unknown) {
            prepared_.push_back(previous->prepared_[previousIndex[i]]);
            continue;
        }
        const auto found = previousByName.find(candidates_[i].name);
        prepared_.push_back(found != previousByName.end()
                                ? previous->prepared_[found->second]
                                : std::make_shared<const PreparedName>(detail::normalized(candidates_[i].name)));
    }

    // Name order once, so ties between matches compare two numbers instead of two collations.
    auto collated = [&](std::size_t a, std::size_t b) {
        const auto byName = TextServices::localizedStandardCompare(candidates_[a].name, candidates_[b].name, collationLanguage_);
        if (byName != 0) return byName < 0;
        return TextServices::canonicalCompare(candidates_[a].path, candidates_[b].path) < 0;
    };
    // The previous place of each candidate it ordered; the others are collated.
    std::vector<std::size_t> previousPlace(n, unknown);
    std::vector<std::size_t> known, fresh;
    for (std::size_t i = 0; i < n; ++i) {
        if (sameOrder && previousIndex[i] != unknown) previousPlace[i] = previous->nameOrder_[previousIndex[i]];
        (previousPlace[i] == unknown ? fresh : known).push_back(i);
    }
    auto before = [&](std::size_t a, std::size_t b) {
        if (previousPlace[a] != unknown && previousPlace[b] != unknown) return previousPlace[a] < previousPlace[b];
        return collated(a, b);
    };
    // Known candidates by their previous places (each below m): a stable counting sort.
    if (!known.empty()) {
        std::vector<std::size_t> start(m + 1, 0);
        for (std::size_t i : known) ++start[previousPlace[i] + 1];
        for (std::size_t place = 0; place < m; ++place) start[place + 1] += start[place];
        std::vector<std::size_t> sorted(known.size());
        for (std::size_t i : known) sorted[start[previousPlace[i]]++] = i;
        known = std::move(sorted);
    }
    std::stable_sort(fresh.begin(), fresh.end(), before);
    // Each new candidate goes after the known ones not after it: a binary search each.
    std::vector<std::size_t> order;
    order.reserve(n);
    auto next = known.begin();
    for (std::size_t candidate : fresh) {
        const auto place = std::upper_bound(next, known.end(), candidate, before);
        order.insert(order.end(), next, place);
        order.push_back(candidate);
        next = place;
    }
    order.insert(order.end(), next, known.end());
    nameOrder_.assign(n, 0);
    for (std::size_t place = 0, rank = 0; place < order.size(); ++place) {
        if (place > 0 && before(order[place - 1], order[place])) rank = place;
        nameOrder_[order[place]] = rank;
    }
}

Index::~Index() = default;

std::vector<ApplicationID> rankedIDs(std::string_view query, const Index& index,
                                     const std::vector<ApplicationID>& recentApplicationIDs) {
    const PreparedQuery prepared(detail::normalized(query));
    if (prepared.name.text.empty()) return {};

    std::unordered_map<ApplicationID, std::size_t> recentPositions;
    recentPositions.reserve(recentApplicationIDs.size());
    for (std::size_t i = 0; i < recentApplicationIDs.size(); ++i) recentPositions.emplace(recentApplicationIDs[i], i);

    struct Hit {
        std::size_t candidate;
        detail::Match match;
        std::size_t recentPosition;
    };
    std::vector<Hit> hits;
    const auto& candidates = index.candidates();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto found = matchPrepared(index.preparedName(i), prepared);
        if (!found) continue;
        const auto recent = recentPositions.find(candidates[i].id);
        hits.push_back({i, *found, recent == recentPositions.end() ? std::numeric_limits<std::size_t>::max() : recent->second});
    }

    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.match.kind != b.match.kind) return a.match.kind < b.match.kind;
        if (a.match.distance != b.match.distance) return a.match.distance < b.match.distance;
        if (a.recentPosition != b.recentPosition) return a.recentPosition < b.recentPosition;
        return index.nameOrder(a.candidate) < index.nameOrder(b.candidate);
    });

    std::vector<ApplicationID> ids;
    ids.reserve(hits.size());
    for (const Hit& hit : hits) ids.push_back(candidates[hit.candidate].id);
    return ids;
}

std::vector<ApplicationID> rankedIDs(std::string_view query, const std::vector<Candidate>& candidates,
                                     const std::vector<ApplicationID>& recentApplicationIDs) {
    if (detail::normalized(query).empty()) return {};
    return rankedIDs(query, Index(candidates), recentApplicationIDs);
}

std::shared_ptr<const Index> IndexCache::index(std::uint64_t catalogRevision, const std::vector<Candidate>& candidates) {
    const std::string language = CollationLanguage::current();
    std::shared_ptr<const Index> previous;
    {
        std::lock_guard lock(mutex_);
        if (index_ && revision_ == catalogRevision && index_->collationLanguage() == language) return index_;
        previous = index_;
    }
    // Made outside the lock: a ranking that still holds the old index is not held up by this.
    auto made = std::make_shared<const Index>(candidates, language, previous.get());
    std::lock_guard lock(mutex_);
    revision_ = catalogRevision;
    index_ = made;
    return made;
}

std::int64_t pageCapacity(const GridSize& gridSize) {
    const std::int64_t columns = std::max<std::int64_t>(0, gridSize.columns);
    const std::int64_t rows = std::max<std::int64_t>(0, gridSize.rows);
    if (rows != 0 && columns > std::numeric_limits<std::int64_t>::max() / rows)
        return std::numeric_limits<std::int64_t>::max();
    return std::max<std::int64_t>(1, columns * rows);
}

PageID pageID(std::uint64_t index) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012" PRIx64, index);
    // Indices past 48 bits do not fit the last group; no grid shows that many pages.
    const auto uuid = foundation::Uuid::parse(text);
    return uuid ? PageID(*uuid) : PageID();
}

std::vector<DashboardPage> resultPages(const std::vector<ApplicationID>& rankedIDs, const GridSize& gridSize) {
    const auto capacity = static_cast<std::uint64_t>(pageCapacity(gridSize));
    // A grid without columns is outside what a valid document holds; one column keeps the
    // layout defined instead of dividing by zero.
    const auto columns = static_cast<std::uint64_t>(std::max<std::int64_t>(1, gridSize.columns));
    const std::uint64_t count = rankedIDs.size();
    const std::uint64_t pageCount = std::max<std::uint64_t>(1, (count + capacity - 1) / capacity);

    std::vector<DashboardPage> pages;
    pages.reserve(pageCount);
    for (std::uint64_t k = 0; k < pageCount; ++k) {
        DashboardPage page{pageID(k), {}};
        const std::uint64_t begin = k * capacity;
        const std::uint64_t end = std::min(count, begin + capacity);
        for (std::uint64_t position = begin; position < end; ++position) {
            const std::uint64_t j = position - begin;
            const ApplicationID& id = rankedIDs[position];
            page.placements.push_back(GridPlacement{
                PlacementID(id.rawValue), DashboardItemReference::application(id),
                GridPoint{static_cast<std::int64_t>(j % columns), static_cast<std::int64_t>(j / columns)},
                GridSpan{1, 1}});
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace vintrel::ApplicationSearch
