#pragma once
// Strict readers for the document's JSON values, shared by the coders of this folder.
// Every failure throws DocumentDecodingError with the coding path of the value.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/DocumentDecodingError.h"
#include "document/Identifier.h"
#include "platform/foundation/JsonValue.h"

namespace vintrel::jsonreading {

using foundation::Json;

// A coding path kept on the stack while reading; its text is built only on failure.
struct Path {
    const Path* parent = nullptr;
    std::string_view key;
    std::int64_t index = -1;

    Path child(std::string_view k) const { return Path{this, k, -1}; }
    Path element(std::int64_t i) const { return Path{this, {}, i}; }
    std::string text() const;
};

[[noreturn]] void fail(DocumentDecodingError::Kind kind, const Path& path, std::string description);

// The JSON value of a text; text that is not JSON is a dataCorrupted failure at the top.
Json parse(std::string_view text);
[[noreturn]] void typeMismatch(const Path& path, std::string_view expected, const Json& found);

// An object whose members are looked up by name; keys it is not asked for are ignored.
class ObjectReader {
public:
    ObjectReader(const Json& value, const Path& path);
    // The member, which must be present and not null.
    const Json& required(std::string_view key) const;
    // The member, or nullptr when it is missing or null.
    const Json* optional(std::string_view key) const;
    bool contains(std::string_view key) const;
    Path path(std::string_view key) const { return path_.child(key); }
    const Path& basePath() const { return path_; }

private:
    const Json& object_;
    // A copy, not a reference: callers often pass a temporary such as `o.path("key")`,
    // and failures raised long after construction still need the path.
    Path path_;
};

const Json& asArray(const Json& value, const Path& path);
std::string asString(const Json& value, const Path& path);
bool asBool(const Json& value, const Path& path);
// An integral number that fits 64 signed bits; checked before any conversion.
std::int64_t asInt64(const Json& value, const Path& path);
std::uint32_t asUInt32(const Json& value, const Path& path);
double asDouble(const Json& value, const Path& path);  // finite

// {"rawValue": "UUID text"}, either case.
foundation::Uuid asUuidObject(const Json& value, const Path& path);

template <class Tag>
Identifier<Tag> asIdentifier(const Json& value, const Path& path) {
    return Identifier<Tag>(asUuidObject(value, path));
}

template <class Tag>
Json identifierJson(const Identifier<Tag>& id) {
    Json object = Json::object();
    object["rawValue"] = id.uuidString();
    return object;
}

}  // namespace vintrel::jsonreading
