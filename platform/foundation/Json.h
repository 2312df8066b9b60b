#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vintrel::foundation {

// The JSON DOM. Objects keep their keys sorted; a missing key and a null value differ
// (`contains` vs `is_null`). Only declared here: the parser's header costs seconds in every
// file that includes it, so code that builds or reads values includes JsonValue.h.
using Json = nlohmann::json;

// Any failure to parse, read or write JSON. The message names what failed and where.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict RFC 8259 parsing: valid UTF-8 only, nesting at most kMaxJsonDepth, nothing after
// the value. Throws JsonError; never crashes on any input.
inline constexpr int kMaxJsonDepth = 512;
Json parseJson(std::string_view text);

struct JsonWriteOptions {
    bool prettyPrinted = true;           // two-space indent, "key" : value
    bool sortedKeys = true;              // always true in practice: kept for call-site clarity
    bool withoutEscapingSlashes = false; // false writes "/" as "\/"
};

// Deterministic writer: same value, same bytes. Doubles are written in the shortest form that
// reads back to the same double ("1", "0.5", "1e+100"); integers as integers. Throws
// JsonError for a non-finite number.
std::string writeJson(const Json& value, const JsonWriteOptions& options = {});

// Writes JSON text value by value, with the very bytes writeJson gives for the same value,
// without building the value first: a large document goes straight to text. Inside an object,
// key() precedes each member's value, and members come in the order writeJson sorts them
// (byte-wise by key; debug builds assert it). Throws JsonError as writeJson does, and for
// calls out of order. A reference type: one text per writer.
class JsonTextWriter {
public:
    explicit JsonTextWriter(const JsonWriteOptions& options = {});
    ~JsonTextWriter();
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void null();
    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    void value(double number);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(const Json& value);  // a whole value from the DOM
    // The text; the writer is spent afterwards.
    std::string finish();

private:
    struct State;
    void beforeValue();
    void newline(std::size_t depth);
    void open(bool isObject);
    void close(bool isObject);
    void appendString(std::string_view text);
    std::unique_ptr<State> state_;
};

// Strict readers: the JSON kind must match exactly. Each throws JsonError naming `context`
// (a key path such as "settings.gridSize.columns") when the kind is wrong.
namespace json {
const Json& require(const Json& object, std::string_view key, std::string_view context = {});
// The value for `key`, or nullptr when the key is missing or its value is null.
const Json* optional(const Json& object, std::string_view key);
const Json& asObject(const Json& value, std::string_view context = {});
const Json& asArray(const Json& value, std::string_view context = {});
std::string asString(const Json& value, std::string_view context = {});
bool asBool(const Json& value, std::string_view context = {});
// A number that is integral and fits a signed 64-bit integer (1.0 reads as 1; 1.5 fails).
std::int64_t asInt64(const Json& value, std::string_view context = {});
double asDouble(const Json& value, std::string_view context = {});  // any finite number
}  // namespace json

}  // namespace vintrel::foundation
