/*
 * Reads typed values out of parsed JSON and turns each mismatch into a DocumentDecodingError that
 * names the place. parse() makes the tree, ObjectReader looks up members, and the as... functions
 * check one value and convert it. A Path travels along with each value, and its text is built only
 * when fail() throws. The checks do not return on failure, so the code after them relies on the
 * condition they tested.
 */
#include "document/JsonReading.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vintrel::jsonreading {

// Walks the raw parent pointers up to the root, so every ancestor Path must still be alive. The
// chain is collected leaf first and printed in reverse. Key "pages", index 2, key "origin" gives
// "pages[2].origin".
std::string Path::text() const {
    std::vector<const Path*> chain;
    // The root has neither key nor index and adds nothing to the text.
    for (const Path* p = this; p; p = p->parent)
        if (!p->key.empty() || p->index >= 0) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Path* p = *it;
        if (p->index >= 0) {
            out += '[';
            out += std::to_string(p->index);
            out += ']';
        } else {
            if (!out.empty()) out += '.';
            out += p->key;
        }
    }
    return out;
}

void fail(DocumentDecodingError::Kind kind, const Path& path, std::string description) {
    throw DocumentDecodingError(kind, path.text(), std::move(description));
}

Json parse(std::string_view text) {
    try {
        return foundation::parseJson(text);
    } catch (const foundation::JsonError& e) {
        // The coding path is empty because no value has been reached yet.
        throw DocumentDecodingError(DocumentDecodingError::Kind::dataCorrupted, {},
                                    std::string("The given data was not valid JSON. ") + e.what());
    }
}

namespace {
std::string_view kindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        default: return "an unsupported value";
    }
}
}  // namespace

void typeMismatch(const Path& path, std::string_view expected, const Json& found) {
    // Null is tested first so that it is reported as valueNotFound, not as a mismatch of kinds.
    if (found.is_null())
        fail(DocumentDecodingError::Kind::valueNotFound, path,
             "Expected " + std::string(expected) + " but found null instead.");
    fail(DocumentDecodingError::Kind::typeMismatch, path,
         "Expected " + std::string(expected) + " but found " + std::string(kindName(found)) + " instead.");
}

ObjectReader::ObjectReader(const Json& value, const Path& path) : object_(value), path_(path) {
    if (!value.is_object()) typeMismatch(path, "an object", value);
}

// A missing key is reported at the object itself, a null at the member: for "row" in "origin" the
// paths are "origin" and "origin.row".
const Json& ObjectReader::required(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end())
        fail(DocumentDecodingError::Kind::keyNotFound, path_,
             "No value associated with key \"" + std::string(key) + "\".");
    if (it->is_null())
        fail(DocumentDecodingError::Kind::valueNotFound, path_.child(key),
             "Expected a value for key \"" + std::string(key) + "\" but found null instead.");
    return *it;
}

// Absent and null both give nullptr; contains() tells them apart, since it is true for a null
// member.
const Json* ObjectReader::optional(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

bool ObjectReader::contains(std::string_view key) const { return object_.find(key) != object_.end(); }

const Json& asArray(const Json& value, const Path& path) {
    if (!value.is_array()) typeMismatch(path, "an array", value);
    return value;
}

std::string asString(const Json& value, const Path& path) {
    if (!value.is_string()) typeMismatch(path, "a string", value);
    return value.get_ref<const std::string&>();
}

bool asBool(const Json& value, const Path& path) {
    if (!value.is_boolean()) typeMismatch(path, "a boolean", value);
    return value.get<bool>();
}

std::int64_t asInt64(const Json& value, const Path& path) {
    switch (value.type()) {
        case Json::value_t::number_integer: return value.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            auto u = value.get<std::uint64_t>();
            // Checked before the cast: 9223372036854775808 is one too large and fails.
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                fail(DocumentDecodingError::Kind::dataCorrupted, path, "Number does not fit in a 64-bit integer.");
            return static_cast<std::int64_t>(u);
        }
        case Json::value_t::number_float: {
            double d = value.get<double>();
            // 2^63 is exactly representable; every double below it and at or above −2^63
            // converts without undefined behaviour.
            constexpr double limit = 9223372036854775808.0;
            // The bounds are uneven because −2^63 fits and 2^63 does not. This must precede the
            // cast, which is undefined for values out of range.
            if (!std::isfinite(d) || d < -limit || d >= limit)
                fail(DocumentDecodingError::Kind::dataCorrupted, path, "Number does not fit in a 64-bit integer.");
            // 3.0 and 1e2 pass as 3 and 100, while 3.5 is rejected instead of rounded.
            if (std::trunc(d) != d)
                fail(DocumentDecodingError::Kind::dataCorrupted, path, "Number is not an integer.");
            return static_cast<std::int64_t>(d);
        }
        default: typeMismatch(path, "an integer", value);
    }
}

// Takes whole floats as asInt64 does, then narrows: 4294967295 passes, −1 and 4294967296 are
// dataCorrupted.
std::uint32_t asUInt32(const Json& value, const Path& path) {
    std::int64_t n = asInt64(value, path);
    if (n < 0 || n > std::numeric_limits<std::uint32_t>::max())
        fail(DocumentDecodingError::Kind::dataCorrupted, path, "Number does not fit in an unsigned 32-bit integer.");
    return static_cast<std::uint32_t>(n);
}

// Integers are accepted too; those beyond 2^53 may lose precision.
double asDouble(const Json& value, const Path& path) {
    if (!value.is_number()) typeMismatch(path, "a number", value);
    double d = value.get<double>();
    if (!std::isfinite(d)) fail(DocumentDecodingError::Kind::dataCorrupted, path, "Number is not representable.");
    return d;
}

// Expects an object such as {"rawValue": "<UUID text>"}, not a bare string, and reports a bad text
// at the inner key.
foundation::Uuid asUuidObject(const Json& value, const Path& path) {
    ObjectReader object(value, path);
    Path rawPath = object.path("rawValue");
    const Json& raw = object.required("rawValue");
    if (!raw.is_string()) typeMismatch(rawPath, "a string", raw);
    auto uuid = foundation::Uuid::parse(raw.get_ref<const std::string&>());
    if (!uuid) fail(DocumentDecodingError::Kind::dataCorrupted, rawPath, "Attempted to decode UUID from invalid UUID string.");
    return *uuid;
}

}  // namespace vintrel::jsonreading
