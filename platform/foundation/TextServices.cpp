#include "platform/foundation/TextServices.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace vintrel::foundation::TextServices {
namespace {

// ICU counts in 32-bit lengths; a longer text is cut there rather than misread.
int32_t icuLength(std::string_view text) {
    return text.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(text.size());
}

icu::StringPiece piece(std::string_view text) { return icu::StringPiece(text.data(), icuLength(text)); }

icu::UnicodeString fromUtf8(std::string_view text) {
    // ICU reads ill-formed sequences as U+FFFD, which is what every caller here wants.
    return icu::UnicodeString::fromUTF8(piece(text));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Decodes one code point at `i`; returns -1 for a malformed sequence (which then spans one
// byte). Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    length = 1;
    if (b0 < 0x80) return b0;
    std::size_t need;
    char32_t cp;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1F; minimum = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0F; minimum = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07; minimum = 0x10000; }
    else return static_cast<char32_t>(-1);
    if (i + need >= s.size()) return static_cast<char32_t>(-1);
    for (std::size_t k = 1; k <= need; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return static_cast<char32_t>(-1);
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return static_cast<char32_t>(-1);
    length = need + 1;
    return cp;
}

const icu::Normalizer2* nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

const icu::Normalizer2* nfd() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

const icu::Normalizer2* nfkd() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFKDInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

icu::UnicodeString normalize(const icu::Normalizer2* normalizer, const icu::UnicodeString& text) {
    if (normalizer == nullptr) return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = normalizer->normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

// Collators are costly to open and not meant to be shared between threads while in use,
// so each thread keeps its own, one per language it has asked for.
icu::Collator* collatorFor(std::string_view language) {
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>, std::less<>> collators;
    if (auto it = collators.find(language); it != collators.end()) return it->second.get();
    if (collators.size() >= 16) collators.clear();  // a handful of languages at most in practice
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(std::string(language).c_str()), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !collator) return nullptr;
    }
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    collator->setStrength(icu::Collator::SECONDARY);  // tertiary differences are case and width
    icu::Collator* raw = collator.get();
    collators.emplace(std::string(language), std::move(collator));
    return raw;
}

icu::BreakIterator* characterBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    return iterator.get();
}

}  // namespace

std::size_t graphemeCount(std::string_view text) {
    if (text.empty()) return 0;
    icu::BreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (breaks == nullptr || U_FAILURE(status)) {
        if (utext) utext_close(utext);
        return static_cast<std::size_t>(fromUtf8(text).countChar32());  // degraded, never wrong by much
    }
    breaks->setText(utext, status);
    std::size_t count = 0;
    if (U_SUCCESS(status)) {
        breaks->first();
        while (breaks->next() != icu::BreakIterator::DONE) ++count;
    }
    // Detach the iterator from the text before it goes away.
    UText* empty = utext_openUTF8(nullptr, "", 0, &status);
    UErrorCode ignored = U_ZERO_ERROR;
    if (empty) breaks->setText(empty, ignored);
    utext_close(utext);
    if (empty) utext_close(empty);
    return count;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = decodeAt(text, i, length);
        const bool space = cp != static_cast<char32_t>(-1) && u_isUWhiteSpace(static_cast<UChar32>(cp));
        if (!space) {
            if (first == text.size()) first = i;
            end = i + length;
        }
        i += length;
    }
    if (first == text.size()) return {};
    return std::string(text.substr(first, end - first));
}

std::string normalizedNFC(std::string_view text) {
    return toUtf8(normalize(nfc(), fromUtf8(text)));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return normalize(nfc(), fromUtf8(a)) == normalize(nfc(), fromUtf8(b));
}

std::strong_ordering canonicalCompare(std::string_view a, std::string_view b) {
    if (a == b) return std::strong_ordering::equal;
    // UTF-8 byte order is code-point order.
    const std::string na = normalizedNFC(a);
    const std::string nb = normalizedNFC(b);
    const int c = na.compare(nb);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b, std::string_view language) {
    icu::Collator* collator = collatorFor(language);
    if (collator == nullptr) {
        const int c = a.compare(b);
        return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator->compareUTF8(piece(a), piece(b), status);
    if (U_FAILURE(status)) {
        const int c = a.compare(b);
        return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    return r == UCOL_LESS ? std::weak_ordering::less
         : r == UCOL_GREATER ? std::weak_ordering::greater
                             : std::weak_ordering::equivalent;
}

std::string folded(std::string_view text, const FoldingOptions& options) {
    icu::UnicodeString s = fromUtf8(text);
    if (options.widthInsensitive) {
        // Only the wide and narrow compatibility forms are width variants; other compatibility
        // mappings (ligatures, superscripts, …) stay as they are.
        const icu::Normalizer2* decomposer = nfkd();
        icu::UnicodeString out;
        for (int32_t i = 0; i < s.length();) {
            const UChar32 cp = s.char32At(i);
            const int type = u_getIntPropertyValue(cp, UCHAR_DECOMPOSITION_TYPE);
            icu::UnicodeString mapped;
            if (decomposer && (type == U_DT_WIDE || type == U_DT_NARROW) && decomposer->getDecomposition(cp, mapped)) {
                out.append(mapped);
            } else {
                out.append(cp);
            }
            i += U16_LENGTH(cp);
        }
        s = out;
    }
    if (options.caseInsensitive) s.foldCase();
    if (options.diacriticInsensitive) {
        const icu::UnicodeString decomposed = normalize(nfd(), s);
        icu::UnicodeString out;
        for (int32_t i = 0; i < decomposed.length();) {
            const UChar32 cp = decomposed.char32At(i);
            if (u_charType(cp) != U_NON_SPACING_MARK) out.append(cp);
            i += U16_LENGTH(cp);
        }
        s = out;
    }
    return toUtf8(normalize(nfc(), s));
}

}  // namespace vintrel::foundation::TextServices
