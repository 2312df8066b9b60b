/*
 * Converts the payload of an application drag to JSON and back, and hashes the payload and its
 * source. Writing builds the JSON tree and then compact bytes; reading checks the size, parses the
 * bytes, then decodes the application identifier and the optional source. Decoding problems travel
 * upwards as exceptions, and the pasteboard entry point turns the JSON and document errors into an
 * empty result. The writing and reading halves repeat the same key names, so a key has to change
 * in both.
 */
#include "store/ApplicationDragPayload.h"

#include <array>

#include "document/DocumentDecodingError.h"
#include "document/Hashing.h"
#include "document/JsonReading.h"

namespace vintrel {

using foundation::Json;
namespace jr = jsonreading;

namespace {

// These must match the keys that json() writes and decodeSource reads; a case missing here would
// not be counted, and its objects would be refused.
constexpr std::array<std::string_view, 3> kSourceKeys = {"placement", "automaticBlock", "search"};

// Produces the {"_0": identifier} wrapper that decodeSource takes apart again for placements and
// automatic blocks.
Json caseObject(const Json& identifier) {
    Json object = Json::object();
    object["_0"] = identifier;
    return object;
}

ApplicationDragSource decodeSource(const Json& value, const jr::Path& path) {
    jr::ObjectReader object(value, path);
    int counted = 0;
    // Keys outside the list are not counted. An empty object gives 0 and one with both "placement"
    // and "search" gives 2, so both are refused.
    for (auto key : kSourceKeys)
        if (object.contains(key)) ++counted;
    if (counted != 1)
        jr::fail(DocumentDecodingError::Kind::typeMismatch, path, "Invalid number of keys found, expected one.");

    // Exactly one known key is present from here on, so once the first two are ruled out it must
    // be "search".
    if (object.contains("placement")) {
        jr::Path casePath = object.path("placement");
        jr::ObjectReader payload(object.required("placement"), casePath);
        return ApplicationDragSource::placement(
            jr::asIdentifier<PlacementIDTag>(payload.required("_0"), payload.path("_0")));
    }
    if (object.contains("automaticBlock")) {
        jr::Path casePath = object.path("automaticBlock");
        jr::ObjectReader payload(object.required("automaticBlock"), casePath);
        return ApplicationDragSource::automaticBlock(
            jr::asIdentifier<BlockIDTag>(payload.required("_0"), payload.path("_0")));
    }
    // Only the kind matters for the search results; what the object holds is ignored.
    jr::Path casePath = object.path("search");
    jr::ObjectReader payload(object.required("search"), casePath);
    (void)payload;
    return ApplicationDragSource::search();
}

}  // namespace

Json ApplicationDragPayload::json() const {
    Json object = Json::object();
    object["applicationID"] = jr::identifierJson(applicationID);
    if (source) {
        Json sourceObject = Json::object();
        // Each identifier is dereferenced only under its own case, where the matching accessor is
        // sure to hold a value.
        switch (source->kind()) {
            case ApplicationDragSource::Case::placement:
                sourceObject["placement"] = caseObject(jr::identifierJson(*source->placementID()));
                break;
            case ApplicationDragSource::Case::automaticBlock:
                sourceObject["automaticBlock"] = caseObject(jr::identifierJson(*source->blockID()));
                break;
            case ApplicationDragSource::Case::search:
                sourceObject["search"] = Json::object();
                break;
        }
        object["source"] = std::move(sourceObject);
    }
    return object;
}

ApplicationDragPayload ApplicationDragPayload::fromJson(const Json& value) {
    jr::Path root;
    jr::ObjectReader object(value, root);
    ApplicationDragPayload payload;
    payload.applicationID =
        jr::asIdentifier<ApplicationIDTag>(object.required("applicationID"), object.path("applicationID"));
    // A missing source leaves the field empty, but one that is present and names no single case
    // fails the whole payload.
    if (const Json* source = object.optional("source")) {
        jr::Path sourcePath = object.path("source");
        payload.source = decodeSource(*source, sourcePath);
    }
    return payload;
}

std::string ApplicationDragPayload::pasteboardData() const {
    foundation::JsonWriteOptions options;
    options.prettyPrinted = false;
    return foundation::writeJson(json(), options);
}

std::optional<ApplicationDragPayload> ApplicationDragPayload::fromPasteboardData(
    std::optional<std::string_view> data) {
    // Presence is tested before the size is read. Exactly 4096 bytes are still accepted.
    if (!data || data->size() > maximumPasteboardDataSize) return std::nullopt;
    try {
        return fromJson(foundation::parseJson(*data));
    } catch (const foundation::JsonError&) {
        return std::nullopt;
    } catch (const DocumentDecodingError&) {
        return std::nullopt;
    }
}

}  // namespace vintrel

std::size_t std::hash<vintrel::ApplicationDragSource>::operator()(
    const vintrel::ApplicationDragSource& source) const noexcept {
    std::size_t seed = 0;
    vintrel::hashAppend(seed, static_cast<int>(source.kind()));
    // At most one of the two identifiers exists. The kind hashed before them separates a placement
    // from an automatic block with the same UUID.
    if (auto id = source.placementID()) vintrel::hashAppend(seed, id->rawValue);
    if (auto id = source.blockID()) vintrel::hashAppend(seed, id->rawValue);
    return seed;
}

std::size_t std::hash<vintrel::ApplicationDragPayload>::operator()(
    const vintrel::ApplicationDragPayload& payload) const noexcept {
    std::size_t seed = 0;
    vintrel::hashAppend(seed, payload.applicationID);
    vintrel::hashAppend(seed, payload.source);
    return seed;
}
