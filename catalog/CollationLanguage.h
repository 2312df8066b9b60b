#pragma once
#include <string>

namespace vintrel::CollationLanguage {

// The language whose file-browser order sorts application names and paths: that of the
// user's locale for collation (LC_ALL, then LC_COLLATE, then LANG; the first one set decides),
// or "" for the root order when it names no language. Read afresh on every call, so the
// catalog, the search and the uninstaller agree on one order; safe on any thread.
std::string current();

}  // namespace vintrel::CollationLanguage
