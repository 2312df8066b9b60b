/*
 * Reads JSON text into a DOM and writes it back, with strict checks in both directions. The parser
 * walks the text once, filling values in place and keeping open containers on its own stack. The
 * text writer appends to block storage and tracks the open containers to place commas and
 * indentation; writeJson() drives it from a DOM, while other callers may drive it member by
 * member. The builder takes similar calls but makes a DOM, and the json helpers check kinds when
 * values are read out. Errors are reported as JsonError.
 */
#include "platform/foundation/JsonValue.h"

#include <algorithm>
#include <cassert>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace vintrel::foundation {

namespace {

// Length of the well-formed UTF-8 sequence starting at `s[i]`, or 0 when it is ill-formed
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t utf8SequenceLength(const char* s, std::size_t size, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    auto inRange = [&](std::size_t k, unsigned char lo, unsigned char hi) {
        // The size test comes first, so a sequence cut off by the end of the text counts as
        // ill-formed and nothing past it is read.
        return k < size && byte(k) >= lo && byte(k) <= hi;
    };
    // 0xC0 and 0xC1 are left out because they could start only overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) return inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The second byte carries the limits: after 0xE0 a lower one would be overlong, and after
        // 0xED a higher one would be a surrogate. ED A0 80, which would be U+D800, gives 0.
        unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // Same idea for four bytes: 0xF0 needs at least 0x90 to avoid an overlong form, and 0xF4
        // at most 0x8F to stay within U+10FFFF.
        unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Bytes that can be copied through a string unchanged, in and out: printable ASCII other
// than the quote and the backslash. Everything else takes the slow path.
struct ByteTable {
    bool plain[256] = {};
    // `slashIsPlain` is false only for the writer that escapes slashes. Bytes from 0x80 up stay
    // false, so they reach the UTF-8 check.
    constexpr explicit ByteTable(bool slashIsPlain) {
        for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\' && (slashIsPlain || c != '/');
    }
};
constexpr ByteTable kPlainInString(true);
constexpr ByteTable kPlainEscapingSlash(false);

// A strict RFC 8259 reader that builds the DOM directly. Containers are tracked on an
// explicit stack, so hostile nesting costs a bounded vector rather than the call stack, and
// the depth limit is enforced as the text is read instead of in a separate pass.
class Parser {
public:
    explicit Parser(std::string_view text) : begin_(text.data()), p_(begin_), end_(begin_ + text.size()) {}

    Json parse() {
        // A leading byte order mark is tolerated, as readers of JSON text may do.
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
        Json root;
        skipWhitespace();
        // `opened` tells the loop what may come next: true right after a bracket opens, when a
        // close or a first element is allowed; false after a finished value, when a comma or a
        // close must follow. For "[1]" it is true at "1", then false at "]".
        bool opened = beginValue(root);
        while (!stack_.empty()) {
            // The pointers on the stack stay good because only the innermost container grows. Its
            // own elements may move, but none of them is open at that moment.
            Json& top = *stack_.back();
            const bool isObject = top.is_object();
            const char close = isObject ? '}' : ']';
            skipWhitespace();
            if (p_ == end_) fail("unexpected end of input inside an " + std::string(isObject ? "object" : "array"));
            if (opened) {
                if (*p_ == close) {
                    ++p_;
                    stack_.pop_back();
                    // The container just closed is itself a finished value of its parent, so the
                    // parent now expects a comma or its own close.
                    opened = false;
                    continue;
                }
            } else if (*p_ == ',') {
                // A close is not looked for after a comma, so "[1,]" fails in beginValue() and a
                // trailing comma in an object fails at the key check.
                ++p_;
                skipWhitespace();
            } else if (*p_ == close) {
                ++p_;
                stack_.pop_back();
                continue;
            } else {
                fail(std::string("expected ',' or '") + close + "'");
            }
            Json* slot;
            if (isObject) {
                if (p_ == end_ || *p_ != '"') fail("expected a string key");
                std::string key;
                readString(key);
                skipWhitespace();
                if (p_ == end_ || *p_ != ':') fail("expected ':' after an object key");
                ++p_;
                skipWhitespace();
                // Keys mostly arrive in sorted order (our own writer sorts them), so the end is
                // the likely place; a repeated key keeps its last value.
                auto& members = top.get_ref<Json::object_t&>();
                // A repeated key gets the existing slot back, and beginValue() then overwrites
                // what it held.
                slot = &members.emplace_hint(members.end(), std::move(key), nullptr)->second;
            } else {
                slot = &top.get_ref<Json::array_t&>().emplace_back();
            }
            opened = beginValue(*slot);
        }
        skipWhitespace();
        // Catches a second value after the root, and also leftovers such as the "1" of "01".
        if (p_ != end_) fail("unexpected text after the value");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { failAt(p_, what); }

    [[noreturn]] void failAt(const char* at, const std::string& what) const {
        std::size_t line = 1;
        const char* lineStart = begin_;
        for (const char* q = begin_; q < at; ++q) {
            if (*q == '\n') {
                ++line;
                lineStart = q + 1;
            }
        }
        throw JsonError("invalid JSON: " + what + " at line " + std::to_string(line) + ", column " +
                        std::to_string(at - lineStart + 1) + " (offset " + std::to_string(at - begin_) + ")");
    }

    void skipWhitespace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Reads a scalar into `slot`, or opens a container there and returns true.
    bool beginValue(Json& slot) {
        if (p_ == end_) fail("unexpected end of input, expected a value");
        switch (*p_) {
        case '{':
        case '[':
            // Tested before the push, so exactly kMaxJsonDepth nested containers are accepted and
            // one more is refused.
            if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
                throw JsonError("JSON nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels at offset " +
                                std::to_string(p_ - begin_));
            }
            // Assigning a kind makes an empty container of that kind. `slot` must stay where it is
            // until the container closes, since its address goes on the stack.
            slot = *p_ == '{' ? Json::value_t::object : Json::value_t::array;
            ++p_;
            stack_.push_back(&slot);
            return true;
        case '"':
            // The string is created in the DOM first and decoded straight into it, which saves a
            // copy.
            slot = Json::value_t::string;
            readString(slot.get_ref<std::string&>());
            return false;
        case 't':
            readLiteral("true");
            slot = true;
            return false;
        case 'f':
            readLiteral("false");
            slot = false;
            return false;
        case 'n':
            readLiteral("null");
            slot = nullptr;
            return false;
        default:
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
                readNumber(slot);
                return false;
            }
            fail("expected a value");
        }
    }

    // What follows the word is left to the caller: "truex" passes here and fails as unexpected
    // text after the value.
    void readLiteral(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
            fail("invalid literal");
        }
        p_ += word.size();
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void readNumber(Json& slot) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !isDigit(*p_)) fail("invalid number");
        // A leading zero ends the integer part, as JSON allows no further digits after it; "0.5"
        // goes on to the fraction.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && isDigit(*p_)) ++p_;
        }
        bool integral = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) fail("invalid number: expected a digit after '.'");
            while (p_ < end_ && isDigit(*p_)) ++p_;
            integral = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) fail("invalid number: expected a digit in the exponent");
            while (p_ < end_ && isDigit(*p_)) ++p_;
            integral = false;
        }
        // Integers keep their exact value: negative ones as signed, others as unsigned 64-bit;
        // only those too large for either become doubles.
        if (integral) {
            if (negative) {
                std::int64_t n;
                if (auto r = std::from_chars(start, p_, n); r.ec == std::errc{} && r.ptr == p_) {
                    slot = n;
                    return;
                }
            } else {
                std::uint64_t n;
                // A value beyond 64 bits makes from_chars report an error, and control falls
                // through to the double below: 18446744073709551615 stays exact, one more becomes
                // a double.
                if (auto r = std::from_chars(start, p_, n); r.ec == std::errc{} && r.ptr == p_) {
                    slot = n;
                    return;
                }
            }
        }
        double d;
        auto r = std::from_chars(start, p_, d);
        // from_chars gives this same error for too large and too small and leaves `d` unset.
        // strtod tells them apart: 1e999 becomes infinity and is refused below, while 1e-999
        // becomes zero.
        if (r.ec == std::errc::result_out_of_range) {
            // Too small reads as zero or a subnormal; only too large is an error.
            d = std::strtod(std::string(start, p_).c_str(), nullptr);
        } else if (r.ec != std::errc{} || r.ptr != p_) {
            failAt(start, "invalid number");
        }
        if (!std::isfinite(d)) failAt(start, "number out of range");
        slot = d;
    }

    unsigned readHex4() {
        if (end_ - p_ < 4) fail("truncated \\u escape");
        unsigned value = 0;
        for (int k = 0; k < 4; ++k) {
            char c = *p_++;
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                // Steps back so that the error points at the bad character rather than the one
                // after it.
                --p_;
                fail("invalid \\u escape");
            }
        }
        return value;
    }

    // Expects a valid code point: readEscape() has already refused lone surrogates and joined
    // pairs. U+20AC takes the three-byte branch and becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // `p_` is on the opening quote.
    void readString(std::string& out) {
        // Kept because an unterminated string is reported at its opening quote, which helps more
        // than the end of the text.
        const char* opening = p_++;
        // The next quote bounds the raw length from below (an escaped quote ends it early), so
        // strings with escapes are allocated once instead of regrowing at every escape.
        if (const void* quote = std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_))) {
            out.reserve(out.size() + static_cast<std::size_t>(static_cast<const char*>(quote) - p_));
        }
        for (;;) {
            // Runs of plain bytes are appended in one go; only a quote, an escape, a control
            // character or a non-ASCII byte leaves the fast loop.
            const char* run = p_;
            while (p_ < end_ && kPlainInString.plain[static_cast<unsigned char>(*p_)]) ++p_;
            out.append(run, p_);
            if (p_ == end_) failAt(opening, "unterminated string");
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return;
            }
            if (c == '\\') {
                readEscape(out);
            } else if (c < 0x20) {
                fail("control character in a string");
            } else {
                // Checked against the end of the whole text; a sequence broken by the closing
                // quote still fails, since a quote is no continuation byte.
                std::size_t length = utf8SequenceLength(begin_, static_cast<std::size_t>(end_ - begin_),
                                                        static_cast<std::size_t>(p_ - begin_));
                if (length == 0) fail("invalid UTF-8 in a string");
                out.append(p_, length);
                p_ += length;
            }
        }
    }

    void readEscape(std::string& out) {
        ++p_;  // the backslash
        if (p_ == end_) fail("unterminated string");
        switch (*p_++) {
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '/': out += '/'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default:
            // The switch has already moved past the character, so step back for the error
            // position.
            --p_;
            fail("invalid escape in a string");
        }
        unsigned cp = readHex4();
        // A low surrogate may only come second, where the branch below consumes it.
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone low surrogate in a \\u escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') fail("high surrogate without a low surrogate");
            p_ += 2;
            unsigned low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("high surrogate without a low surrogate");
            // Each half carries ten bits, counted from 0x10000: D83D and DE00 give 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::vector<Json*> stack_;  // open containers; each lives in its parent, which outlives it
};

// Collects output in fixed blocks and joins them once at the end: the result is allocated
// once, with no regrowth copies of a multi-megabyte string.
class Output {
public:
    Output() { next(0); }

    // Returns room for at least `n` bytes in one piece. The caller writes there and then passes
    // commit() the end of what it wrote; until then the bytes do not count, and another reserve()
    // would hand out the same place.
    char* reserve(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cur_) < n) next(n);
        return cur_;
    }
    void commit(char* to) { cur_ = to; }
    void put(char c) {
        reserve(1);
        *cur_++ = c;
    }
    void put(std::string_view s) {
        char* at = reserve(s.size());
        std::memcpy(at, s.data(), s.size());
        cur_ = at + s.size();
    }

    std::string take() {
        // A block's `used` is brought up to date only when the next block starts, so the last one
        // has to be settled here before adding up.
        blocks_.back().used = static_cast<std::size_t>(cur_ - blocks_.back().data.get());
        std::size_t total = 0;
        for (const auto& b : blocks_) total += b.used;
        std::string out;
        // Capacity rounded up as a growing string's would be. glibc raises its trim threshold
        // only after a block larger than any before is freed; with capacities of exactly the
        // text's size each multi-megabyte save left it low, and the heap was handed back to
        // the kernel and faulted in again on every save. Pages past the text are never touched.
        out.reserve(std::bit_ceil(total));
        for (auto& b : blocks_) out.append(b.data.get(), b.used);
        return out;
    }

private:
    // Under the allocator's threshold for mapping fresh pages, so blocks come from the heap.
    static constexpr std::size_t kBlockSize = 60 * 1024;

    // `used` may be less than the block's size: when a request does not fit, the rest of the block
    // is left unused.
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t used = 0;
    };

    // `atLeast` lets one long string have a block larger than kBlockSize, so reserve() can promise
    // contiguous room whatever the length.
    void next(std::size_t atLeast) {
        if (!blocks_.empty()) blocks_.back().used = static_cast<std::size_t>(cur_ - blocks_.back().data.get());
        // The first block is small: most values written are small.
        std::size_t size = std::max(blocks_.empty() ? std::size_t{1024} : kBlockSize, atLeast);
        // The bytes start uninitialised, which is cheaper than clearing them; take() reads no
        // further than `used`.
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size), 0});
        cur_ = blocks_.back().data.get();
        end_ = cur_ + size;
    }

    std::vector<Block> blocks_;
    char* cur_ = nullptr;
    char* end_ = nullptr;
};

// Names the place in an error message: the quoted context, or "JSON value" when none was given.
std::string where(std::string_view context) {
    return context.empty() ? std::string("JSON value") : "\"" + std::string(context) + "\"";
}

[[noreturn]] void wrongKind(const Json& value, std::string_view context, std::string_view expected) {
    throw JsonError(where(context) + ": expected " + std::string(expected) + ", found " +
                    std::string(value.type_name()));
}

}  // namespace

Json parseJson(std::string_view text) { return Parser(text).parse(); }

// What the writer knows between calls. There is one Level per open container, innermost last, so
// the size of `levels` is both the nesting depth and the indentation depth.
struct JsonTextWriter::State {
    struct Level {
        bool isObject = false;
        bool empty = true;
#ifndef NDEBUG
        // Kept in debug builds alone, for the key order assertion in key().
        std::string lastKey;
#endif
    };
    explicit State(const JsonWriteOptions& o)
        : options(o), plain(o.withoutEscapingSlashes ? kPlainInString : kPlainEscapingSlash) {}

    JsonWriteOptions options;
    // Refers to one of the two constant tables, chosen once here instead of testing the slash
    // option for each byte.
    const ByteTable& plain;
    Output out;
    std::vector<Level> levels;
    bool keyPending = false;  // a key was written; its value comes next, on the same line
};

JsonTextWriter::JsonTextWriter(const JsonWriteOptions& options) : state_(std::make_unique<State>(options)) {}
JsonTextWriter::~JsonTextWriter() = default;

void JsonTextWriter::newline(std::size_t depth) {
    if (!state_->options.prettyPrinted) return;
    const std::size_t indent = depth * 2;
    char* at = state_->out.reserve(indent + 1);
    *at = '\n';
    std::memset(at + 1, ' ', indent);
    state_->out.commit(at + 1 + indent);
}

// Separator and indentation before a value: nothing after a key, else a comma after an
// earlier element and a new line at the container's depth.
void JsonTextWriter::beforeValue() {
    // key() has already written the comma, the line break and the colon, so the value only clears
    // the flag.
    if (state_->keyPending) {
        state_->keyPending = false;
        return;
    }
    // The root value has no container and so needs neither comma nor line break.
    if (state_->levels.empty()) return;
    State::Level& level = state_->levels.back();
    if (level.isObject) throw JsonError("JSON writer: an object member needs its key first");
    if (!level.empty) state_->out.put(',');
    level.empty = false;
    newline(state_->levels.size());
}

void JsonTextWriter::open(bool isObject) {
    beforeValue();
    // Anything we write must read back through parseJson.
    if (state_->levels.size() + 1 > std::size_t(kMaxJsonDepth))
        throw JsonError("JSON writer: nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    state_->out.put(isObject ? '{' : '[');
    State::Level level;
    level.isObject = isObject;
    state_->levels.push_back(std::move(level));
}

// The kind must match the innermost open container, and a key still waiting for its value blocks
// the close.
void JsonTextWriter::close(bool isObject) {
    if (state_->levels.empty() || state_->levels.back().isObject != isObject || state_->keyPending)
        throw JsonError("JSON writer: container closed out of order");
    const bool empty = state_->levels.back().empty;
    state_->levels.pop_back();
    // The level is popped first, so the bracket lines up with the line that opened the container.
    // An empty container gets no line break and stays "{}" or "[]".
    if (!empty) newline(state_->levels.size());
    state_->out.put(isObject ? '}' : ']');
}

void JsonTextWriter::beginObject() { open(true); }
void JsonTextWriter::endObject() { close(true); }
void JsonTextWriter::beginArray() { open(false); }
void JsonTextWriter::endArray() { close(false); }

// Does for members what beforeValue() does for array elements, then sets `keyPending` so that
// exactly one value must follow. In release builds the sorted order is the caller's duty, since
// the assertion is gone.
void JsonTextWriter::key(std::string_view name) {
    if (state_->levels.empty() || !state_->levels.back().isObject || state_->keyPending)
        throw JsonError("JSON writer: a key outside an object");
    State::Level& level = state_->levels.back();
#ifndef NDEBUG
    // writeJson sorts members; text written member by member must come out the same.
    assert((level.empty || level.lastKey < name) && "JSON writer: keys out of sorted order");
    level.lastKey.assign(name);
#endif
    if (!level.empty) state_->out.put(',');
    level.empty = false;
    newline(state_->levels.size());
    appendString(name);
    state_->out.put(state_->options.prettyPrinted ? std::string_view(" : ") : std::string_view(":"));
    state_->keyPending = true;
}

void JsonTextWriter::null() {
    beforeValue();
    state_->out.put("null");
}

void JsonTextWriter::value(bool flag) {
    beforeValue();
    state_->out.put(flag ? "true" : "false");
}

void JsonTextWriter::value(std::int64_t number) {
    beforeValue();
    // The longest 64-bit integers take 20 characters, sign included, so to_chars cannot run out of
    // room.
    char* at = state_->out.reserve(24);
    state_->out.commit(std::to_chars(at, at + 24, number).ptr);
}

void JsonTextWriter::value(std::uint64_t number) {
    beforeValue();
    char* at = state_->out.reserve(24);
    state_->out.commit(std::to_chars(at, at + 24, number).ptr);
}

void JsonTextWriter::value(double number) {
    // Refused before beforeValue(), so no comma is written for a value that never comes.
    if (!std::isfinite(number)) throw JsonError("JSON writer: non-finite number (NaN or infinity) has no JSON form");
    beforeValue();
    char* at = state_->out.reserve(32);
    // to_chars gives the shortest text that reads back to the same double, at most 24 characters.
    // A whole number loses its fraction: 2.0 is written as "2" and parses as an integer, which
    // asDouble() still accepts.
    state_->out.commit(std::to_chars(at, at + 32, number).ptr);
}

void JsonTextWriter::value(std::string_view text) {
    beforeValue();
    appendString(text);
}

// Recurses through the DOM using the same public calls as any other caller, so the depth limit in
// open() also bounds the recursion. `this->` is needed because the parameter hides the method's
// name.
void JsonTextWriter::value(const Json& value) {
    using T = Json::value_t;
    switch (value.type()) {
    case T::null: null(); return;
    case T::boolean: this->value(value.get<bool>()); return;
    case T::number_integer: this->value(value.get<std::int64_t>()); return;
    case T::number_unsigned: this->value(value.get<std::uint64_t>()); return;
    case T::number_float: this->value(value.get<double>()); return;
    case T::string: this->value(std::string_view(value.get_ref<const std::string&>())); return;
    case T::array:
        beginArray();
        for (const Json& element : value.get_ref<const Json::array_t&>()) this->value(element);
        endArray();
        return;
    case T::object:
        beginObject();
        // The DOM's object map is ordered by byte-wise key comparison, which for UTF-8 is
        // code-point order: the sorted, deterministic order we want.
        for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
            key(name);
            this->value(member);
        }
        endObject();
        return;
    // Kinds that the DOM can hold but JSON text cannot express; they end in the exception below.
    case T::binary:
    case T::discarded:
        break;
    }
    throw JsonError("JSON writer: value of kind " + std::string(value.type_name()) + " has no JSON form");
}

std::string JsonTextWriter::finish() {
    // Refuses half-written text: each begin needs its end, and the last key needs its value.
    if (!state_->levels.empty() || state_->keyPending) throw JsonError("JSON writer: text finished inside a container");
    return state_->out.take();
}

void JsonTextWriter::appendString(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    Output& out = state_->out;
    const ByteTable& plain = state_->plain;
    out.put('"');
    const char* data = s.data();
    const std::size_t size = s.size();
    for (std::size_t i = 0; i < size;) {
        // Plain runs are copied whole, so a string with nothing to escape takes one copy between
        // its quotes.
        std::size_t run = i;
        while (run < size && plain.plain[static_cast<unsigned char>(data[run])]) ++run;
        if (run > i) {
            out.put(std::string_view(data + i, run - i));
            i = run;
            if (i == size) break;
        }
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80) {
            std::size_t length = utf8SequenceLength(data, size, i);
            // The parser refuses ill-formed UTF-8, so writing it would make text that cannot be
            // read back.
            if (length == 0) throw JsonError("JSON writer: string holds invalid UTF-8 at byte " + std::to_string(i));
            out.put(std::string_view(data + i, length));
            i += length;
            continue;
        }
        switch (c) {
        case '"': out.put("\\\""); break;
        case '\\': out.put("\\\\"); break;
        case '/': out.put("\\/"); break;
        case '\b': out.put("\\b"); break;
        case '\f': out.put("\\f"); break;
        case '\n': out.put("\\n"); break;
        case '\r': out.put("\\r"); break;
        case '\t': out.put("\\t"); break;
        default: {
            // Only the remaining control characters reach here.
            char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.put(std::string_view(escape, 6));
        }
        }
        ++i;
    }
    out.put('"');
}

std::string writeJson(const Json& value, const JsonWriteOptions& options) {
    JsonTextWriter writer(options);
    writer.value(value);
    return writer.finish();
}

void JsonBuilder::beginObject() { open(Json::object()); }
void JsonBuilder::beginArray() { open(Json::array()); }
// Each end call must match an earlier begin. The kind is not checked here, unlike in the text
// writer.
void JsonBuilder::endObject() { stack_.pop_back(); }
void JsonBuilder::endArray() { stack_.pop_back(); }
void JsonBuilder::key(std::string_view name) { key_.assign(name); }

// Puts a value where the next one belongs: at the root, at the end of an array, or under the key
// given last. The returned reference points into the tree, which open() relies on.
Json& JsonBuilder::place(Json value) {
    if (stack_.empty()) {
        root_ = std::move(value);
        return root_;
    }
    Json& container = *stack_.back();
    if (container.is_array()) {
        auto& elements = container.get_ref<Json::array_t&>();
        elements.push_back(std::move(value));
        // Growing the array may move its elements, but those are finished values, so no address
        // held in `stack_` goes stale.
        return elements.back();
    }
    // Members come in sorted order (as the text writer takes them), so each goes at the end:
    // with that hint the map places it without a search.
    auto& members = container.get_ref<Json::object_t&>();
    // The key is moved out, so each member needs its own key() call before its value. A repeated
    // key replaces the earlier value.
    return members.insert_or_assign(members.end(), std::move(key_), std::move(value))->second;
}

// Stores the address of the placed container, not of the parameter, so later values land inside
// the tree itself.
void JsonBuilder::open(Json container) { stack_.push_back(&place(std::move(container))); }

// Call it once the outermost container is closed: moving the root out leaves the builder without
// its tree.
Json JsonBuilder::take() { return std::move(root_); }

namespace json {

// A member that is present but null counts as found and is returned; the caller's own kind check
// then decides.
const Json& require(const Json& object, std::string_view key, std::string_view context) {
    const Json& checked = asObject(object, context);
    auto it = checked.find(key);
    if (it == checked.end()) {
        throw JsonError(where(context) + ": missing key \"" + std::string(key) + "\"");
    }
    return *it;
}

// Missing, null and "not an object at all" all give nullptr, so callers handle a single absent
// case. The pointer refers into `object` and is good only while that is alive and unchanged.
const Json* optional(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& asObject(const Json& value, std::string_view context) {
    if (!value.is_object()) wrongKind(value, context, "an object");
    return value;
}

const Json& asArray(const Json& value, std::string_view context) {
    if (!value.is_array()) wrongKind(value, context, "an array");
    return value;
}

std::string asString(const Json& value, std::string_view context) {
    if (!value.is_string()) wrongKind(value, context, "a string");
    return value.get<std::string>();
}

bool asBool(const Json& value, std::string_view context) {
    if (!value.is_boolean()) wrongKind(value, context, "a boolean");
    return value.get<bool>();
}

// Takes any number that is a whole value within the signed 64-bit range, however it is stored: 3
// and 3.0 pass, 3.5 does not.
std::int64_t asInt64(const Json& value, std::string_view context) {
    // is_number_integer() is also true for unsigned values, so those are excluded here and get
    // their own range check.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw JsonError(where(context) + ": integer " + std::to_string(n) + " does not fit 64 bits");
        }
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            throw JsonError(where(context) + ": expected an integer, found a number with a fraction");
        }
        // -2^63 is exactly representable and fits; 2^63 is the first double that does not.
        constexpr double limit = 9223372036854775808.0;
        // The upper test uses >= because converting 2^63 or more to int64 is undefined; the range
        // has to be settled before the cast.
        if (d < -limit || d >= limit) {
            throw JsonError(where(context) + ": integer does not fit 64 bits");
        }
        return static_cast<std::int64_t>(d);
    }
    wrongKind(value, context, "an integer");
}

// Accepts integers as well; those beyond 2^53 may be rounded to the nearest double.
double asDouble(const Json& value, std::string_view context) {
    if (!value.is_number()) wrongKind(value, context, "a number");
    double d = value.get<double>();
    // parseJson() lets no such number through, but a value built in code can hold NaN or infinity.
    if (!std::isfinite(d)) wrongKind(value, context, "a finite number");
    return d;
}

}  // namespace json
}  // namespace vintrel::foundation
