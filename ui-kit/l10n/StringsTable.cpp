/*
 * Reads a strings table from text into a sorted map and looks keys up in it. parse() drops a
 * byte-order mark, checks the encoding of the whole text, then lets a Reader walk it once as key,
 * '=', value, ';' with blanks and comments between them. The Reader's position and line number
 * move together through take(), which is how errors get their line. The first fault throws, so a
 * half-read table is never returned.
 */
#include "ui-kit/l10n/StringsTable.h"

#include "platform/foundation/TextServices.h"

namespace vintrel {
namespace {

// Spreads the code point over one to four bytes: the lead byte holds the top bits and the
// following bytes six bits each. U+20AC takes the three-byte branch and becomes E2 82 AC. It does
// not check for surrogates; unicodeEscape() has already joined or refused them.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

using Entries = std::map<std::string, std::string, std::less<>>;

// A single forward pass over the text; every read checks the end first.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    Entries read() {
        Entries entries;
        skipSpaceAndComments();
        // Text with nothing but blanks and comments skips the loop and gives an empty table. The
        // last pair needs its ';' like the others.
        while (!atEnd()) {
            std::string key = quoted("a quoted key");
            skipSpaceAndComments();
            expect('=');
            skipSpaceAndComments();
            std::string value = quoted("a quoted text after '='");
            skipSpaceAndComments();
            expect(';');
            entries.insert_or_assign(std::move(key), std::move(value));
            skipSpaceAndComments();
        }
        return entries;
    }

private:
    bool atEnd() const { return i_ >= text_.size(); }
    // Past the end this gives '\0', so looking one character ahead needs no check of its own.
    char peek(std::size_t ahead = 0) const { return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0'; }

    // Does no bounds check: callers first make sure, through atEnd() or a matching peek(), that a
    // character is left. Moving i_ elsewhere would leave line_ behind.
    char take() {
        const char c = text_[i_++];
        if (c == '\n') ++line_;
        return c;
    }

    [[noreturn]] void fail(const std::string& message) const { throw StringsTableError(message, line_); }

    void expect(char c) {
        if (atEnd() || peek() != c) fail(std::string("expected '") + c + "'");
        take();
    }

    void skipSpaceAndComments() {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                take();
            } else if (c == '/' && peek(1) == '*') {
                // An unclosed comment is noticed at the end of the text, so the line where it
                // opened is kept for the message.
                const std::size_t startLine = line_;
                take();
                take();
                while (!(peek() == '*' && peek(1) == '/')) {
                    if (atEnd()) throw StringsTableError("comment not closed", startLine);
                    take();
                }
                take();
                take();
            } else if (c == '/' && peek(1) == '/') {
                while (!atEnd() && peek() != '\n') take();
            } else {
                return;
            }
        }
    }

    unsigned hexUnit() {
        unsigned unit = 0;
        for (int k = 0; k < 4; ++k) {
            if (atEnd()) fail("text ends inside a \\u escape");
            const char c = take();
            unit <<= 4;
            if (c >= '0' && c <= '9') unit |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') unit |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') unit |= static_cast<unsigned>(c - 'A' + 10);
            else fail("a \\u escape needs four hexadecimal digits");
        }
        return unit;
    }

    char32_t unicodeEscape() {
        const unsigned unit = hexUnit();
        // A low surrogate may come only as the second half of a pair, which is read further down.
        // Units outside the surrogate range are code points already and return at once.
        if (unit >= 0xDC00 && unit <= 0xDFFF) fail("a \\u escape holds a lone low surrogate");
        if (unit < 0xD800 || unit > 0xDBFF) return unit;
        if (!(peek() == '\\' && (peek(1) == 'u' || peek(1) == 'U'))) fail("a \\u escape holds a lone high surrogate");
        take();
        take();
        const unsigned low = hexUnit();
        if (low < 0xDC00 || low > 0xDFFF) fail("a \\u escape holds a lone high surrogate");
        // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    std::string quoted(const char* what) {
        if (atEnd() || peek() != '"') fail(std::string("expected ") + what);
        const std::size_t startLine = line_;
        take();
        std::string out;
        while (true) {
            if (atEnd()) throw StringsTableError("quoted text not closed", startLine);
            const char c = take();
            if (c == '"') return out;
            // Other bytes are copied as they are, line breaks included. The bytes of a multi-byte
            // UTF-8 character are all 0x80 or above, so none can be taken for a quote or a
            // backslash.
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (atEnd()) throw StringsTableError("quoted text not closed", startLine);
            const char e = take();
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '\'': out.push_back('\''); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u':
                case 'U': {
                    const char32_t cp = unicodeEscape();
                    if (cp == 0) fail("a \\u escape names the null character");
                    appendUtf8(out, cp);
                    break;
                }
                default: fail(std::string("unknown escape \\") + e);
            }
        }
    }

    std::string_view text_;
    std::size_t i_ = 0;
    std::size_t line_ = 1;
};

}  // namespace

StringsTable StringsTable::parse(std::string_view text) {
    // The mark has to go first: the Reader would take it for the start of a key and report a
    // missing quote.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The Reader copies bytes without looking at their encoding, so this check is what keeps
    // broken UTF-8 out of the table.
    if (!foundation::TextServices::isValidUtf8(text)) throw StringsTableError("the table is not valid UTF-8", 1);
    StringsTable table;
    table.entries_ = Reader(text).read();
    return table;
}

const std::string* StringsTable::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace vintrel
