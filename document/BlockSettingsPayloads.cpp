// The per-kind settings payloads. They are read tolerantly: a payload that cannot be read
// as a whole falls back to the defaults of its type, so a block with odd options still
// shows, and the document never fails to load because of one.
#include <algorithm>
#include <unordered_set>

#include "document/AllApplicationsBlockSettings.h"
#include "document/CompactBlockSettings.h"
#include "document/ExpandedBlockSettings.h"
#include "document/JsonReading.h"

namespace vintrel {

using foundation::Data;
using foundation::Json;
using namespace jsonreading;
using Kind = DocumentDecodingError::Kind;

namespace {

// Compact, as a plain writer makes it; "{}" when the value cannot be written.
Data writePayload(const Json& value) {
    try {
        foundation::JsonWriteOptions options;
        options.prettyPrinted = false;
        return Data::fromString(foundation::writeJson(value, options));
    } catch (...) {
        return Data::fromString("{}");
    }
}

// Runs a strict decoder on behalf of the tolerant readers fromPayload and resolve. T is whatever
// the decoder returns, and a default-constructed T is the fallback, so the defaults are kept in
// the settings types alone.
template <class F>
auto readOrDefault(const BlockConfigurationPayload& payload, F&& decode) -> decltype(decode(payload.data)) {
    using T = decltype(decode(payload.data));
    // Checked before decoding, so data of another version is never read by version 1 rules: a
    // version 2 payload gives the defaults even if its bytes would decode.
    if (payload.schemaVersion != 1) return T{};
    try {
        return decode(payload.data);
    } catch (const DocumentDecodingError&) {
        // Fields already read are lost too: a valid showsTitle beside an unknown verticalLayout
        // text gives the default for both. Exceptions of other types pass through to the caller.
        return T{};
    }
}

// Keeps two cases apart: when the key is not found the result is nullopt and the caller keeps its
// default, but a text that `parse` does not know is an error.
template <class E, class Parse>
std::optional<E> readChoice(const ObjectReader& o, std::string_view key, Parse parse) {
    const Json* v = o.optional(key);
    if (!v) return std::nullopt;
    std::string text = asString(*v, o.path(key));
    auto choice = parse(text);
    if (!choice) fail(Kind::dataCorrupted, o.path(key), "Cannot initialize from invalid String value " + text);
    return choice;
}

}  // namespace

// MARK: Compact

CompactBlockSettings CompactBlockSettings::decode(const Data& data) {
    Json root = parse(data.stringView());
    Path base;
    ObjectReader o(root, base);
    // Starts from the defaults and overwrites only the fields whose keys are found.
    CompactBlockSettings s;
    if (const Json* v = o.optional("showsTitle")) s.showsTitle = asBool(*v, o.path("showsTitle"));
    if (const Json* v = o.optional("showsApplicationCount"))
        s.showsApplicationCount = asBool(*v, o.path("showsApplicationCount"));
    // An out-of-range limit is pulled to the nearest bound instead of failing the payload, so -5
    // reads as 0.
    if (const Json* v = o.optional("previewLimit"))
        s.previewLimit = std::clamp<std::int64_t>(asInt64(*v, o.path("previewLimit")), 0, maximumPreviewLimit);
    if (auto layout = readChoice<CompactBlockVerticalLayout>(o, "verticalLayout", compactBlockVerticalLayout))
        s.verticalLayout = *layout;
    return s;
}

// Writes all four keys, even those at their defaults, so a stored block keeps its look if the
// defaults change later.
Data CompactBlockSettings::payloadData() const {
    Json out = Json::object();
    out["showsTitle"] = showsTitle;
    out["showsApplicationCount"] = showsApplicationCount;
    out["previewLimit"] = previewLimit;
    out["verticalLayout"] = std::string(rawValue(verticalLayout));
    return writePayload(out);
}

// The style becomes the kind and the settings become its options. The version must stay the one
// readOrDefault accepts, or the options would read back as defaults.
BlockPresentationDescriptor CompactBlockSettings::descriptor(CompactBlockStyle style) const {
    return BlockPresentationDescriptor{std::string(rawValue(style)), BlockConfigurationPayload{1, payloadData()}};
}

CompactBlockSettings CompactBlockSettings::fromPayload(const BlockConfigurationPayload& payload) {
    return readOrDefault(payload, [](const Data& d) { return decode(d); });
}

// MARK: Expanded

ExpandedBlockSettings ExpandedBlockSettings::decode(const Data& data) {
    Json root = parse(data.stringView());
    Path base;
    ObjectReader o(root, base);
    ExpandedBlockSettings s;
    // Taken as stored, without the clamping that previewLimit gets.
    if (const Json* v = o.optional("columns")) s.columns = asInt64(*v, o.path("columns"));
    return s;
}

Data ExpandedBlockSettings::payloadData() const {
    Json out = Json::object();
    // An unset column count is expressed by leaving the key out: unset writes an empty object, 5
    // writes {"columns":5}.
    if (columns) out["columns"] = *columns;
    return writePayload(out);
}

BlockPresentationDescriptor ExpandedBlockSettings::descriptor(ExpandedBlockStyle style) const {
    return BlockPresentationDescriptor{std::string(rawValue(style)), BlockConfigurationPayload{1, payloadData()}};
}

ExpandedBlockSettings ExpandedBlockSettings::fromPayload(const BlockConfigurationPayload& payload) {
    return readOrDefault(payload, [](const Data& d) { return decode(d); });
}

// MARK: All applications

std::vector<ApplicationID> AllApplicationsBlockSettings::sortedUnique(std::vector<ApplicationID> ids) {
    // Identifier order is the order of the UUIDs' upper-case texts.
    std::stable_sort(ids.begin(), ids.end());
    // unique removes only neighbouring duplicates, so the sort must come first: B, A, B becomes A,
    // B, B and then A, B.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

AllApplicationsBlockSettings AllApplicationsBlockSettings::decode(const Data& data) {
    Json root = parse(data.stringView());
    Path base;
    ObjectReader o(root, base);
    AllApplicationsBlockSettings s;
    if (const Json* v = o.optional("hidesManuallyPlacedApplications"))
        s.hidesManuallyPlacedApplications = asBool(*v, o.path("hidesManuallyPlacedApplications"));
    if (auto order = readChoice<ApplicationBlockSortOrder>(o, "sortOrder", applicationBlockSortOrder))
        s.sortOrder = *order;
    if (const Json* v = o.optional("hiddenApplicationIDs")) {
        Path listPath = o.path("hiddenApplicationIDs");
        const Json& list = asArray(*v, listPath);
        std::vector<ApplicationID> ids;
        ids.reserve(list.size());
        std::int64_t index = 0;
        // The running index goes into the path, so an error can point to the exact element.
        for (const Json& element : list) ids.push_back(asIdentifier<ApplicationIDTag>(element, listPath.element(index++)));
        // Assigning the field bypasses the constructor that sorts, and stored data may be unsorted
        // or hold duplicates, so the list is put in order here.
        s.hiddenApplicationIDs = sortedUnique(std::move(ids));
    }
    return s;
}

BlockConfigurationPayload AllApplicationsBlockSettings::configuration() const {
    Json hidden = Json::array();
    // Written in the order the vector has, without sorting again; equal bytes for equal settings
    // depend on the list being sorted already.
    for (const auto& id : hiddenApplicationIDs) hidden.push_back(identifierJson(id));
    Json out = Json::object();
    out["hidesManuallyPlacedApplications"] = hidesManuallyPlacedApplications;
    out["sortOrder"] = std::string(rawValue(sortOrder));
    out["hiddenApplicationIDs"] = std::move(hidden);
    return BlockConfigurationPayload{1, writePayload(out)};
}

AllApplicationsBlockSettings AllApplicationsBlockSettings::resolve(const BlockSourceDescriptor& source) {
    return readOrDefault(source.configuration, [](const Data& d) { return decode(d); });
}

}  // namespace vintrel
