#pragma once
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace vintrel::foundation {

// Unicode text operations on UTF-8 strings, built on ICU. Every routine accepts any bytes:
// malformed UTF-8 is read as U+FFFD where a routine has to decode it, and nothing throws.
// All routines are safe to call from any thread.
namespace TextServices {

// The number of user-perceived characters (extended grapheme clusters): "é" written as
// e + combining acute counts 1, a flag emoji counts 1.
std::size_t graphemeCount(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` without leading and trailing Unicode white space and line breaks (the White_Space
// property: spaces, tabs, U+00A0, U+2028, U+3000, …). Bytes in between are kept exactly,
// malformed ones included.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The canonical composition (NFC) of `text`.
std::string normalizedNFC(std::string_view text);

// True when both texts are canonically equivalent (equal after NFC).
bool canonicallyEqual(std::string_view a, std::string_view b);

// Code-point order of the NFC forms: plain string order that ignores how accents are encoded.
std::strong_ordering canonicalCompare(std::string_view a, std::string_view b);

// The ordering people expect from a file browser: a collator for `language` ("" for the
// root collation) that compares digit runs by numeric value and ignores case ("File 2"
// before "file 10"). Diacritics still order texts apart. Texts the collator finds equal
// compare `equivalent`, even when their bytes differ.
std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b,
                                            std::string_view language = {});
// A key whose plain byte order is localizedStandardCompare's order for the same language
// (equal keys for texts it finds equivalent): for sorting many texts, each key made once.
std::string localizedStandardSortKey(std::string_view text, std::string_view language = {});

struct FoldingOptions {
    bool caseInsensitive = true;
    bool diacriticInsensitive = true;
    bool widthInsensitive = true;
};

// A form of `text` in which the chosen differences no longer count: case is folded,
// combining marks are removed after canonical decomposition ("Café" → "cafe"), and the
// full-width and half-width forms become their ordinary forms ("ＡＢＣ" → "abc").
// The result is in NFC.
std::string folded(std::string_view text, const FoldingOptions& options = {});

}  // namespace TextServices
}  // namespace vintrel::foundation
