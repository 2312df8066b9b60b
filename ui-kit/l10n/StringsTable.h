#pragma once
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vintrel {

// A string table that could not be read; the message names the line.
class StringsTableError : public std::runtime_error {
public:
    StringsTableError(const std::string& message, std::size_t line)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

// One language's table of texts, read from the "Localizable.strings" form:
//
//     /* A comment */  // or a line comment
//     "English key" = "Translated text";
//
// Both sides are quoted. Escapes: \" \\ \' \n \r \t and \uXXXX / \UXXXX (UTF-16 code units;
// a surrogate pair is joined into one character). A key given twice keeps its last text.
// The text must be valid UTF-8 (a leading byte-order mark is skipped).
class StringsTable {
public:
    StringsTable() = default;

    // Throws StringsTableError for anything outside that form; never reads out of bounds.
    static StringsTable parse(std::string_view text);

    // The text for `key`, or nullptr when the table has no entry.
    const std::string* find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }
    const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace vintrel
