#include "platform/foundation/Json.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vintrel::foundation {

namespace {

// nlohmann's parser is iterative, but everything that walks the DOM afterwards (our writer,
// the readers of callers) recurses; a cheap scan first keeps hostile nesting out entirely.
void checkNestingDepth(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character can never close the string
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > kMaxJsonDepth) {
                throw JsonError("JSON nesting deeper than " + std::to_string(kMaxJsonDepth) +
                                " levels at offset " + std::to_string(i));
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
}

// Length of the well-formed UTF-8 sequence starting at `i`, or 0 when it is ill-formed
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    auto inRange = [&](std::size_t k, unsigned char lo, unsigned char hi) {
        return k < s.size() && byte(k) >= lo && byte(k) <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) return inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

class Writer {
public:
    explicit Writer(const JsonWriteOptions& options) : options_(options) {}

    std::string finish(const Json& value) {
        write(value, 0);
        return std::move(out_);
    }

private:
    void write(const Json& value, int depth) {
        using T = Json::value_t;
        switch (value.type()) {
        case T::null:
            out_ += "null";
            return;
        case T::boolean:
            out_ += value.get<bool>() ? "true" : "false";
            return;
        case T::number_integer:
            appendNumber(value.get<std::int64_t>());
            return;
        case T::number_unsigned:
            appendNumber(value.get<std::uint64_t>());
            return;
        case T::number_float:
            appendDouble(value.get<double>());
            return;
        case T::string:
            appendString(value.get_ref<const std::string&>());
            return;
        case T::array:
            writeArray(value, depth + 1);
            return;
        case T::object:
            writeObject(value, depth + 1);
            return;
        case T::binary:
        case T::discarded:
            break;
        }
        throw JsonError("JSON writer: value of kind " + std::string(value.type_name()) + " has no JSON form");
    }

    void checkDepth(int depth) {
        // Anything we write must read back through parseJson.
        if (depth > kMaxJsonDepth) {
            throw JsonError("JSON writer: nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
    }

    void writeArray(const Json& array, int depth) {
        checkDepth(depth);
        if (array.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const Json& element : array) {
            if (!first) out_ += ',';
            first = false;
            newline(depth);
            write(element, depth);
        }
        newline(depth - 1);
        out_ += ']';
    }

    void writeObject(const Json& object, int depth) {
        checkDepth(depth);
        if (object.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        // The DOM's object map is ordered by byte-wise key comparison, which for UTF-8 is
        // code-point order: the sorted, deterministic order we want.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first) out_ += ',';
            first = false;
            newline(depth);
            appendString(it.key());
            out_ += options_.prettyPrinted ? " : " : ":";
            write(it.value(), depth);
        }
        newline(depth - 1);
        out_ += '}';
    }

    void newline(int depth) {
        if (!options_.prettyPrinted) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    template <class Integer>
    void appendNumber(Integer n) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
        out_.append(buffer, result.ptr);
    }

    void appendDouble(double d) {
        if (!std::isfinite(d)) {
            throw JsonError("JSON writer: non-finite number (NaN or infinity) has no JSON form");
        }
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        out_.append(buffer, result.ptr);
    }

    void appendString(const std::string& s) {
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        for (std::size_t i = 0; i < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80) {
                std::size_t length = utf8SequenceLength(s, i);
                if (length == 0) {
                    throw JsonError("JSON writer: string holds invalid UTF-8 at byte " + std::to_string(i));
                }
                out_.append(s, i, length);
                i += length;
                continue;
            }
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '/': out_ += options_.withoutEscapingSlashes ? "/" : "\\/"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (c < 0x20) {
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 0xF];
                } else {
                    out_ += static_cast<char>(c);
                }
            }
            ++i;
        }
        out_ += '"';
    }

    const JsonWriteOptions& options_;
    std::string out_;
};

std::string where(std::string_view context) {
    return context.empty() ? std::string("JSON value") : "\"" + std::string(context) + "\"";
}

[[noreturn]] void wrongKind(const Json& value, std::string_view context, std::string_view expected) {
    throw JsonError(where(context) + ": expected " + std::string(expected) + ", found " +
                    std::string(value.type_name()));
}

}  // namespace

Json parseJson(std::string_view text) {
    checkNestingDepth(text);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw JsonError(std::string("invalid JSON: ") + e.what());
    }
}

std::string writeJson(const Json& value, const JsonWriteOptions& options) {
    return Writer(options).finish(value);
}

namespace json {

const Json& require(const Json& object, std::string_view key, std::string_view context) {
    const Json& checked = asObject(object, context);
    auto it = checked.find(key);
    if (it == checked.end()) {
        throw JsonError(where(context) + ": missing key \"" + std::string(key) + "\"");
    }
    return *it;
}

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

std::int64_t asInt64(const Json& value, std::string_view context) {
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
        if (d < -limit || d >= limit) {
            throw JsonError(where(context) + ": integer does not fit 64 bits");
        }
        return static_cast<std::int64_t>(d);
    }
    wrongKind(value, context, "an integer");
}

double asDouble(const Json& value, std::string_view context) {
    if (!value.is_number()) wrongKind(value, context, "a number");
    double d = value.get<double>();
    if (!std::isfinite(d)) wrongKind(value, context, "a finite number");
    return d;
}

}  // namespace json
}  // namespace vintrel::foundation
