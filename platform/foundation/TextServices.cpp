/*
 * Offers Unicode operations on UTF-8 strings through ICU: counting user-perceived characters,
 * validation, trimming, canonical and language-aware comparison, and folding for loose matching.
 * Normalizing and folding go through a UTF-16 UnicodeString and back, while validation and
 * trimming walk the bytes themselves. Comparison and sort keys draw on the same per-thread
 * collator settings, so that both follow one order. Where ICU cannot supply a service, the
 * functions give a plainer answer, such as byte order or unnormalized text, and report no error.
 */
#include "platform/foundation/TextServices.h"

#include <algorithm>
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
#include <unicode/utf8.h>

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

// One of ICU's shared normalizers, or null when its data cannot be loaded.
const icu::Normalizer2* normalizer(const icu::Normalizer2* (*instance)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = instance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

const icu::Normalizer2* nfc() { return normalizer(&icu::Normalizer2::getNFCInstance); }
const icu::Normalizer2* nfd() { return normalizer(&icu::Normalizer2::getNFDInstance); }
const icu::Normalizer2* nfkd() { return normalizer(&icu::Normalizer2::getNFKDInstance); }

std::weak_ordering byteOrder(std::string_view a, std::string_view b) {
    return a.compare(b) <=> 0;
}

// Hands back the text unchanged when the normalizer is missing or fails, so callers need no error
// path.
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
    // This frees collators handed out earlier on this thread, so callers use the pointer at once
    // and do not store it.
    if (collators.size() >= 16) collators.clear();  // a handful of languages at most in practice
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(std::string(language).c_str()), status));
    // An unusable language gets the root collator, stored under the language asked for. If that
    // fails too, nothing is stored and the next call tries again.
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !collator) return nullptr;
    }
    // Digit runs compare by value, so "file2" sorts before "file10".
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // At this strength "File" equals "file", while "resume" and "résumé" still differ.
    collator->setStrength(icu::Collator::SECONDARY);  // tertiary differences are case and width
    icu::Collator* raw = collator.get();
    collators.emplace(std::string(language), std::move(collator));
    return raw;
}

icu::BreakIterator* characterBreaks() {
    // Built once per thread; a failure is remembered as null for the thread's lifetime.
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
        // "e" followed by U+0301 counts as 2 here, but as 1 by the iterator.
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
    // setText keeps a shallow clone of the UText, so the per-thread iterator would otherwise go on
    // referring to the caller's bytes after this call. The literal it gets instead lives as long
    // as the program.
    if (empty) breaks->setText(empty, ignored);
    utext_close(utext);
    if (empty) utext_close(empty);
    return count;
}

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        UChar32 cp;
        // U8_NEXT moves i past the sequence and gives a negative value for ill-formed input,
        // overlong forms and encoded surrogates included; the bytes C0 80 are refused, for one.
        // Empty text is valid.
        U8_NEXT(bytes, i, text.size(), cp);
        if (cp < 0) return false;
    }
    return true;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // text.size() stands for "nothing to keep found yet". For "  a b\n" (6 bytes) first becomes 2
    // and end 5, so the result is "a b"; the inner space survives because end moves on with each
    // kept character.
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        UChar32 cp;
        U8_NEXT(bytes, i, text.size(), cp);  // negative for a malformed sequence, which is kept
        if (cp < 0 || !u_isUWhiteSpace(cp)) {
            if (first == text.size()) first = start;
            end = i;
        }
    }
    if (first == text.size()) return {};
    return std::string(text.substr(first, end - first));
}

std::string normalizedNFC(std::string_view text) {
    return toUtf8(normalize(nfc(), fromUtf8(text)));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Identical bytes skip normalization; otherwise U+00E9 and "e" with U+0301 meet in the same
    // NFC form.
    if (a == b) return true;
    return normalize(nfc(), fromUtf8(a)) == normalize(nfc(), fromUtf8(b));
}

std::strong_ordering canonicalCompare(std::string_view a, std::string_view b) {
    if (a == b) return std::strong_ordering::equal;
    // UTF-8 byte order is code-point order.
    return normalizedNFC(a).compare(normalizedNFC(b)) <=> 0;
}

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b, std::string_view language) {
    icu::Collator* collator = collatorFor(language);
    if (collator == nullptr) return byteOrder(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator->compareUTF8(piece(a), piece(b), status);
    if (U_FAILURE(status)) return byteOrder(a, b);
    // ICU gives -1, 0 or 1. Equal does not mean identical, since case is ignored, hence the weak
    // ordering.
    return static_cast<int>(r) <=> 0;
}

// Keys compare byte by byte, and only keys made for the same language can be compared with each
// other.
std::string localizedStandardSortKey(std::string_view text, std::string_view language) {
    icu::Collator* collator = collatorFor(language);
    if (collator == nullptr) return std::string(text);  // byte order, as the comparison falls back to
    const icu::UnicodeString unicode = fromUtf8(text);
    std::uint8_t buffer[256];
    // getSortKey returns the full length needed, terminator included, even when the buffer is too
    // small. A key of 300 bytes thus does not fit this first try and is written again into a
    // string of that size.
    int32_t length = collator->getSortKey(unicode, buffer, static_cast<int32_t>(sizeof buffer));
    std::string key;
    if (length <= static_cast<int32_t>(sizeof buffer)) {
        key.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(std::max(length, 0)));
    } else {
        key.resize(static_cast<std::size_t>(length));
        collator->getSortKey(unicode, reinterpret_cast<std::uint8_t*>(key.data()), length);
    }
    if (!key.empty() && key.back() == '\0') key.pop_back();  // the key's own terminator
    return key;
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
                // Half-width U+FF76 U+FF9E becomes U+30AB U+3099 here, and the final NFC step
                // joins the pair to U+30AC.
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
            // U+00E9 was split into "e" and U+0301, and the mark is left out. A letter without a
            // decomposition, such as "ø", stays as it is.
            if (u_charType(cp) != U_NON_SPACING_MARK) out.append(cp);
            i += U16_LENGTH(cp);
        }
        s = out;
    }
    return toUtf8(normalize(nfc(), s));
}

}  // namespace vintrel::foundation::TextServices
