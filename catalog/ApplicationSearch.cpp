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

// The user-perceived characters of a text, as byte ranges. ASCII text (nearly every
// application name) needs no break iterator: each byte is a character, except CR LF.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(text) {
        starts_.reserve(text.size() + 1);
        if (isAscii(text)) {
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (i > 0 && text[i] == '\n' && text[i - 1] == '\r') continue;
                starts_.push_back(i);
            }
        } else {
            breakIntoGraphemes();
        }
        starts_.push_back(text.size());
        boundaryIndex_.assign(text.size() + 1, -1);
        for (std::size_t i = 0; i < starts_.size(); ++i) boundaryIndex_[starts_[i]] = static_cast<std::int64_t>(i);
    }

    std::size_t count() const { return starts_.size() - 1; }
    std::string_view at(std::size_t i) const { return text_.substr(starts_[i], starts_[i + 1] - starts_[i]); }
    std::size_t start(std::size_t i) const { return starts_[i]; }
    bool isBoundary(std::size_t byteOffset) const {
        return byteOffset < boundaryIndex_.size() && boundaryIndex_[byteOffset] >= 0;
    }
    std::int64_t indexAt(std::size_t byteOffset) const { return boundaryIndex_[byteOffset]; }
    std::string_view text() const { return text_; }

    // Byte offset of the first occurrence of `needle` that starts and ends on character
    // boundaries, searched from `from`; npos when there is none.
    std::size_t find(std::string_view needle, std::size_t from = 0) const {
        if (needle.empty()) return std::string_view::npos;
        for (std::size_t at = text_.find(needle, from); at != std::string_view::npos;
             at = text_.find(needle, at + 1)) {
            if (isBoundary(at) && isBoundary(at + needle.size())) return at;
        }
        return std::string_view::npos;
    }

private:
    void breakIntoGraphemes() {
        // One iterator per thread: creating one is far dearer than pointing it at new text.
        thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            if (U_FAILURE(status)) made.reset();
            return made;
        }();
        UErrorCode status = U_ZERO_ERROR;
        UText* utext = utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
        if (iterator && U_SUCCESS(status)) iterator->setText(utext, status);
        if (!iterator || U_FAILURE(status)) {
            if (utext) utext_close(utext);
            for (std::size_t i = 0; i < text_.size(); ++i) starts_.push_back(i);  // bytes, at worst
            return;
        }
        for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
            if (static_cast<std::size_t>(at) < text_.size()) starts_.push_back(static_cast<std::size_t>(at));
        }
        // The iterator works on its own shallow clone of the UText; ours can go. The clone is
        // not read again before the next setText.
        utext_close(utext);
    }

    std::string_view text_;
    std::vector<std::size_t> starts_;
    std::vector<std::int64_t> boundaryIndex_;
};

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
    if (query.empty()) return std::nullopt;
    if (name == query) return Match{0, 0};

    const Characters characters(name);
    if (name.size() > query.size() && name.compare(0, query.size(), query) == 0 &&
        characters.isBoundary(query.size()))
        return Match{1, 0};

    // Words: maximal runs of letters and numbers.
    for (std::size_t i = 0; i < characters.count();) {
        if (!isWordCharacter(characters.at(i))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < characters.count() && isWordCharacter(characters.at(j))) ++j;
        const std::size_t wordStart = characters.start(i);
        const std::size_t wordEnd = characters.start(j);
        if (wordEnd - wordStart >= query.size() && name.compare(wordStart, query.size(), query) == 0 &&
            characters.isBoundary(wordStart + query.size()))
            return Match{2, 0};
        i = j;
    }

    if (const std::size_t at = characters.find(query); at != std::string_view::npos)
        return Match{3, characters.indexAt(at)};

    const auto words = splitAtSpaces(query);
    if (words.size() >= 2 &&
        std::all_of(words.begin(), words.end(),
                    [&](std::string_view word) { return characters.find(word) != std::string_view::npos; }))
        return Match{4, 0};

    const Characters queryCharacters(query);
    std::size_t next = 0;
    std::int64_t first = -1;
    std::int64_t last = -1;
    for (std::size_t q = 0; q < queryCharacters.count(); ++q) {
        const std::string_view wanted = queryCharacters.at(q);
        while (next < characters.count() && characters.at(next) != wanted) ++next;
        if (next == characters.count()) return std::nullopt;
        if (first < 0) first = static_cast<std::int64_t>(next);
        last = static_cast<std::int64_t>(next);
        ++next;
    }
    return Match{5, (last - first + 1) - static_cast<std::int64_t>(queryCharacters.count())};
}

}  // namespace detail

std::vector<ApplicationID> rankedIDs(std::string_view query, const std::vector<Candidate>& candidates,
                                     const std::vector<ApplicationID>& recentApplicationIDs) {
    const std::string normalizedQuery = detail::normalized(query);
    if (normalizedQuery.empty()) return {};

    std::unordered_map<ApplicationID, std::size_t> recentPositions;
    recentPositions.reserve(recentApplicationIDs.size());
    for (std::size_t i = 0; i < recentApplicationIDs.size(); ++i) recentPositions.emplace(recentApplicationIDs[i], i);

    struct Hit {
        const Candidate* candidate;
        detail::Match match;
        std::size_t recentPosition;
    };
    std::vector<Hit> hits;
    for (const Candidate& candidate : candidates) {
        const auto found = detail::match(detail::normalized(candidate.name), normalizedQuery);
        if (!found) continue;
        const auto recent = recentPositions.find(candidate.id);
        hits.push_back({&candidate, *found,
                        recent == recentPositions.end() ? std::numeric_limits<std::size_t>::max() : recent->second});
    }

    // Names order as the catalog lists them, in the user's collation.
    const std::string language = CollationLanguage::current();
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.match.kind != b.match.kind) return a.match.kind < b.match.kind;
        if (a.match.distance != b.match.distance) return a.match.distance < b.match.distance;
        if (a.recentPosition != b.recentPosition) return a.recentPosition < b.recentPosition;
        const auto byName = TextServices::localizedStandardCompare(a.candidate->name, b.candidate->name, language);
        if (byName != 0) return byName < 0;
        return TextServices::canonicalCompare(a.candidate->path, b.candidate->path) < 0;
    });

    std::vector<ApplicationID> ids;
    ids.reserve(hits.size());
    for (const Hit& hit : hits) ids.push_back(hit.candidate->id);
    return ids;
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
