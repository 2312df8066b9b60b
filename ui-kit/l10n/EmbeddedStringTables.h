#pragma once
#include <cstddef>

namespace vintrel::l10n_detail {

// The raw bytes of one language's "Localizable.strings" and "Localizable.stringsdict" (size 0
// where the language has none), compiled into the library at build time (see
// EmbedStringTables.cmake).
struct EmbeddedStringTable {
    const char* languageCode;
    const unsigned char* bytes;
    std::size_t size;
    const unsigned char* pluralBytes;
    std::size_t pluralSize;
};

extern const EmbeddedStringTable kEmbeddedStringTables[];
extern const std::size_t kEmbeddedStringTableCount;

}  // namespace vintrel::l10n_detail
