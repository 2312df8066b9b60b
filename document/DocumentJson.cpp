#include "document/DocumentJson.h"

#include "document/JsonReading.h"
#include "platform/foundation/FileUrl.h"

namespace vintrel {

using foundation::Data;
using foundation::Json;
using namespace jsonreading;
using Kind = DocumentDecodingError::Kind;

const DataCoding& DataCoding::base64() {
    static const DataCoding coding{
        [](const Data& data) { return Json(data.base64EncodedString()); },
        [](const Json& value) {
            if (!value.is_string()) typeMismatch(Path{}, "a Base64 string", value);
            auto data = Data::fromBase64(value.get_ref<const std::string&>());
            if (!data) fail(Kind::dataCorrupted, Path{}, "Encountered Data is not valid Base64.");
            return *data;
        }};
    return coding;
}

// Settings have their own reader with its fallbacks (DashboardSettingsJson.cpp).
DashboardSettings decodeSettings(const Json& value, const Path& path);

namespace {

template <class Tag>
Identifier<Tag> readID(const ObjectReader& object, std::string_view key) {
    return asIdentifier<Tag>(object.required(key), object.path(key));
}

template <class T, class F>
std::vector<T> readArray(const Json& value, const Path& path, F&& readElement) {
    const Json& array = asArray(value, path);
    std::vector<T> out;
    out.reserve(array.size());
    std::int64_t index = 0;
    for (const Json& element : array) {
        Path elementPath = path.element(index++);
        if (element.is_null()) typeMismatch(elementPath, "a value", element);
        out.push_back(readElement(element, elementPath));
    }
    return out;
}

GridPoint readGridPoint(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    return GridPoint{asInt64(o.required("column"), o.path("column")), asInt64(o.required("row"), o.path("row"))};
}

template <class T>
T readColumnsRows(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    return T{asInt64(o.required("columns"), o.path("columns")), asInt64(o.required("rows"), o.path("rows"))};
}

DashboardItemReference readItem(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    bool hasApplication = o.contains("application");
    bool hasBlock = o.contains("block");
    if (hasApplication == hasBlock)
        fail(Kind::typeMismatch, path, "Invalid number of keys found, expected one.");
    std::string_view key = hasApplication ? "application" : "block";
    Path casePath = o.path(key);
    const Json& caseValue = o.required(key);
    ObjectReader inner(caseValue, casePath);
    if (hasApplication) return DashboardItemReference::application(readID<ApplicationIDTag>(inner, "_0"));
    return DashboardItemReference::block(readID<BlockIDTag>(inner, "_0"));
}

GridPlacement readPlacement(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    GridPlacement p;
    p.id = readID<PlacementIDTag>(o, "id");
    p.item = readItem(o.required("item"), o.path("item"));
    p.origin = readGridPoint(o.required("origin"), o.path("origin"));
    p.span = readColumnsRows<GridSpan>(o.required("span"), o.path("span"));
    return p;
}

DashboardPage readPage(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    DashboardPage page;
    page.id = readID<PageIDTag>(o, "id");
    page.placements = readArray<GridPlacement>(o.required("placements"), o.path("placements"), readPlacement);
    return page;
}

std::optional<std::string> readOptionalString(const ObjectReader& o, std::string_view key) {
    if (const Json* v = o.optional(key)) return asString(*v, o.path(key));
    return std::nullopt;
}

std::optional<bool> readOptionalBool(const ObjectReader& o, std::string_view key) {
    if (const Json* v = o.optional(key)) return asBool(*v, o.path(key));
    return std::nullopt;
}

ApplicationReference readApplication(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    ApplicationReference a;
    a.id = readID<ApplicationIDTag>(o, "id");
    a.bundleIdentifier = readOptionalString(o, "bundleIdentifier");
    {
        Path urlPath = o.path("lastKnownURL");
        const Json& text = o.required("lastKnownURL");
        if (!text.is_string()) typeMismatch(urlPath, "a string", text);
        auto url = foundation::FileUrl::parse(text.get_ref<const std::string&>());
        if (!url) fail(Kind::dataCorrupted, urlPath, "Invalid URL string.");
        a.lastKnownURL = *url;
    }
    a.lastKnownName = asString(o.required("lastKnownName"), o.path("lastKnownName"));
    a.customName = readOptionalString(o, "customName");
    a.isHidden = readOptionalBool(o, "isHidden");
    a.isAutomaticallyPlaced = readOptionalBool(o, "isAutomaticallyPlaced");
    if (const Json* v = o.optional("firstDiscoveredAt"))
        a.firstDiscoveredAt = foundation::Date(asDouble(*v, o.path("firstDiscoveredAt")));
    a.firstDiscoveredAtIsEstimated = readOptionalBool(o, "firstDiscoveredAtIsEstimated");
    return a;
}

BlockConfigurationPayload readPayload(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    BlockConfigurationPayload p;
    p.schemaVersion = asInt64(o.required("schemaVersion"), o.path("schemaVersion"));
    Path dataPath = o.path("data");
    const Json& data = o.required("data");
    try {
        p.data = coding.decode(data);
    } catch (const DocumentDecodingError& e) {
        throw DocumentDecodingError(e.kind(), dataPath.text(), e.debugDescription());
    }
    return p;
}

template <class Descriptor>
Descriptor readDescriptor(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    Descriptor d;
    d.kind = asString(o.required("kind"), o.path("kind"));
    d.configuration = readPayload(o.required("configuration"), o.path("configuration"), coding);
    return d;
}

BlockApplicationPlacement readCell(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    BlockApplicationPlacement c;
    c.id = readID<PlacementIDTag>(o, "id");
    c.applicationID = readID<ApplicationIDTag>(o, "applicationID");
    c.origin = readGridPoint(o.required("origin"), o.path("origin"));
    return c;
}

BlockContent readContent(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    BlockContent c;
    c.source = readDescriptor<BlockSourceDescriptor>(o.required("source"), o.path("source"), coding);
    c.placements = readArray<BlockApplicationPlacement>(o.required("placements"), o.path("placements"), readCell);
    return c;
}

BlockRecord readBlock(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    BlockRecord b;
    b.id = readID<BlockIDTag>(o, "id");
    b.kind = asString(o.required("kind"), o.path("kind"));
    b.title = asString(o.required("title"), o.path("title"));
    b.content = readContent(o.required("content"), o.path("content"), coding);
    b.compactPresentation =
        readDescriptor<BlockPresentationDescriptor>(o.required("compactPresentation"), o.path("compactPresentation"), coding);
    b.expandedPresentation =
        readDescriptor<BlockPresentationDescriptor>(o.required("expandedPresentation"), o.path("expandedPresentation"), coding);
    b.configuration = readPayload(o.required("configuration"), o.path("configuration"), coding);
    return b;
}

DashboardDocument readDocument(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    DashboardDocument d;
    d.schemaVersion = asInt64(o.required("schemaVersion"), o.path("schemaVersion"));
    d.settings = decodeSettings(o.required("settings"), o.path("settings"));
    d.applications = readArray<ApplicationReference>(o.required("applications"), o.path("applications"), readApplication);
    d.pages = readArray<DashboardPage>(o.required("pages"), o.path("pages"), readPage);
    d.blocks = readArray<BlockRecord>(o.required("blocks"), o.path("blocks"),
                                      [&](const Json& v, const Path& p) { return readBlock(v, p, coding); });
    if (const Json* v = o.optional("recentApplicationIDs"))
        d.recentApplicationIDs = readArray<ApplicationID>(*v, o.path("recentApplicationIDs"),
                                                          asIdentifier<ApplicationIDTag>);
    if (const Json* v = o.optional("initialSetupBlockID"))
        d.initialSetupBlockID = asIdentifier<BlockIDTag>(*v, o.path("initialSetupBlockID"));
    if (const Json* v = o.optional("initialLayout")) {
        Path layoutPath = o.path("initialLayout");
        std::string text = asString(*v, layoutPath);
        d.initialLayout = dashboardInitialLayout(text);
        if (!d.initialLayout)
            fail(Kind::dataCorrupted, layoutPath, "Cannot initialize DashboardInitialLayout from invalid String value " + text);
    }
    return d;
}

Json twoMembers(const char* firstKey, std::int64_t first, const char* secondKey, std::int64_t second) {
    Json out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    members.emplace(firstKey, first);
    members.emplace(secondKey, second);
    return out;
}

template <class Range, class F>
Json arrayOf(const Range& values, F&& encodeElement) {
    Json out = Json::array();
    auto& elements = out.get_ref<Json::array_t&>();
    elements.reserve(values.size());
    for (const auto& v : values) elements.push_back(encodeElement(v));
    return out;
}

}  // namespace

namespace DocumentJson {

Json encode(const ApplicationID& id) { return identifierJson(id); }
Json encode(const PageID& id) { return identifierJson(id); }
Json encode(const PlacementID& id) { return identifierJson(id); }
Json encode(const BlockID& id) { return identifierJson(id); }

// Built member by member: a braced initializer list goes through a temporary array of
// pairs and copies every value, which shows on documents with thousands of placements.
Json encode(const GridPoint& point) { return twoMembers("column", point.column, "row", point.row); }
Json encode(const GridSpan& span) { return twoMembers("columns", span.columns, "rows", span.rows); }
Json encode(const GridSize& size) { return twoMembers("columns", size.columns, "rows", size.rows); }

Json encode(const DashboardItemReference& item) {
    Json inner = Json::object();
    Json out = Json::object();
    if (auto app = item.applicationID()) {
        inner["_0"] = encode(*app);
        out["application"] = std::move(inner);
    } else {
        inner["_0"] = encode(*item.blockID());
        out["block"] = std::move(inner);
    }
    return out;
}

Json encode(const GridPlacement& p) {
    Json out = Json::object();
    out["id"] = encode(p.id);
    out["item"] = encode(p.item);
    out["origin"] = encode(p.origin);
    out["span"] = encode(p.span);
    return out;
}

Json encode(const DashboardPage& page) {
    Json placements = arrayOf(page.placements, [](const auto& p) { return encode(p); });
    Json out = Json::object();
    out["id"] = encode(page.id);
    out["placements"] = std::move(placements);
    return out;
}

Json encode(const ApplicationReference& a) {
    Json out = Json::object();
    out["id"] = encode(a.id);
    if (a.bundleIdentifier) out["bundleIdentifier"] = *a.bundleIdentifier;
    out["lastKnownURL"] = a.lastKnownURL.absoluteString();
    out["lastKnownName"] = a.lastKnownName;
    if (a.customName) out["customName"] = *a.customName;
    if (a.isHidden) out["isHidden"] = *a.isHidden;
    if (a.isAutomaticallyPlaced) out["isAutomaticallyPlaced"] = *a.isAutomaticallyPlaced;
    if (a.firstDiscoveredAt) out["firstDiscoveredAt"] = a.firstDiscoveredAt->timeIntervalSinceReferenceDate();
    if (a.firstDiscoveredAtIsEstimated) out["firstDiscoveredAtIsEstimated"] = *a.firstDiscoveredAtIsEstimated;
    return out;
}

Json encode(const BlockConfigurationPayload& payload, const DataCoding& coding) {
    Json out = Json::object();
    out["schemaVersion"] = payload.schemaVersion;
    out["data"] = coding.encode(payload.data);
    return out;
}

Json encode(const BlockSourceDescriptor& source, const DataCoding& coding) {
    Json out = Json::object();
    out["kind"] = source.kind;
    out["configuration"] = encode(source.configuration, coding);
    return out;
}

Json encode(const BlockPresentationDescriptor& presentation, const DataCoding& coding) {
    Json out = Json::object();
    out["kind"] = presentation.kind;
    out["configuration"] = encode(presentation.configuration, coding);
    return out;
}

Json encode(const BlockApplicationPlacement& cell) {
    Json out = Json::object();
    out["id"] = encode(cell.id);
    out["applicationID"] = encode(cell.applicationID);
    out["origin"] = encode(cell.origin);
    return out;
}

Json encode(const BlockContent& content, const DataCoding& coding) {
    Json placements = arrayOf(content.placements, [](const auto& c) { return encode(c); });
    Json out = Json::object();
    out["source"] = encode(content.source, coding);
    out["placements"] = std::move(placements);
    return out;
}

Json encode(const BlockRecord& b, const DataCoding& coding) {
    Json out = Json::object();
    out["id"] = encode(b.id);
    out["kind"] = b.kind;
    out["title"] = b.title;
    out["content"] = encode(b.content, coding);
    out["compactPresentation"] = encode(b.compactPresentation, coding);
    out["expandedPresentation"] = encode(b.expandedPresentation, coding);
    out["configuration"] = encode(b.configuration, coding);
    return out;
}

Json encode(const DashboardDocument& d, const DataCoding& coding) {
    Json applications = arrayOf(d.applications, [](const auto& a) { return encode(a); });
    Json pages = arrayOf(d.pages, [](const auto& p) { return encode(p); });
    Json blocks = arrayOf(d.blocks, [&](const auto& b) { return encode(b, coding); });
    Json recent = arrayOf(d.recentApplicationIDs, [](const auto& id) { return encode(id); });

    Json out = Json::object();
    out["schemaVersion"] = d.schemaVersion;
    out["settings"] = encode(d.settings);
    out["applications"] = std::move(applications);
    out["pages"] = std::move(pages);
    out["blocks"] = std::move(blocks);
    out["recentApplicationIDs"] = std::move(recent);
    if (d.initialSetupBlockID) out["initialSetupBlockID"] = encode(*d.initialSetupBlockID);
    if (d.initialLayout) out["initialLayout"] = std::string(rawValue(*d.initialLayout));
    return out;
}

template <> ApplicationID decode<ApplicationID>(const Json& v, const DataCoding&) { return asIdentifier<ApplicationIDTag>(v, Path{}); }
template <> PageID decode<PageID>(const Json& v, const DataCoding&) { return asIdentifier<PageIDTag>(v, Path{}); }
template <> PlacementID decode<PlacementID>(const Json& v, const DataCoding&) { return asIdentifier<PlacementIDTag>(v, Path{}); }
template <> BlockID decode<BlockID>(const Json& v, const DataCoding&) { return asIdentifier<BlockIDTag>(v, Path{}); }
template <> GridPoint decode<GridPoint>(const Json& v, const DataCoding&) { return readGridPoint(v, Path{}); }
template <> GridSpan decode<GridSpan>(const Json& v, const DataCoding&) { return readColumnsRows<GridSpan>(v, Path{}); }
template <> GridSize decode<GridSize>(const Json& v, const DataCoding&) { return readColumnsRows<GridSize>(v, Path{}); }
template <> DashboardItemReference decode<DashboardItemReference>(const Json& v, const DataCoding&) { return readItem(v, Path{}); }
template <> GridPlacement decode<GridPlacement>(const Json& v, const DataCoding&) { return readPlacement(v, Path{}); }
template <> DashboardPage decode<DashboardPage>(const Json& v, const DataCoding&) { return readPage(v, Path{}); }
template <> ApplicationReference decode<ApplicationReference>(const Json& v, const DataCoding&) { return readApplication(v, Path{}); }
template <> BlockConfigurationPayload decode<BlockConfigurationPayload>(const Json& v, const DataCoding& c) { return readPayload(v, Path{}, c); }
template <> BlockSourceDescriptor decode<BlockSourceDescriptor>(const Json& v, const DataCoding& c) { return readDescriptor<BlockSourceDescriptor>(v, Path{}, c); }
template <> BlockPresentationDescriptor decode<BlockPresentationDescriptor>(const Json& v, const DataCoding& c) { return readDescriptor<BlockPresentationDescriptor>(v, Path{}, c); }
template <> BlockApplicationPlacement decode<BlockApplicationPlacement>(const Json& v, const DataCoding&) { return readCell(v, Path{}); }
template <> BlockContent decode<BlockContent>(const Json& v, const DataCoding& c) { return readContent(v, Path{}, c); }
template <> BlockRecord decode<BlockRecord>(const Json& v, const DataCoding& c) { return readBlock(v, Path{}, c); }
template <> DashboardSettings decode<DashboardSettings>(const Json& v, const DataCoding&) { return decodeSettings(v, Path{}); }
template <> DashboardDocument decode<DashboardDocument>(const Json& v, const DataCoding& c) { return readDocument(v, Path{}, c); }

std::string encodeFile(const DashboardDocument& document) {
    foundation::JsonWriteOptions options;
    options.prettyPrinted = true;
    options.sortedKeys = true;
    options.withoutEscapingSlashes = false;
    return foundation::writeJson(encode(document), options);
}

DashboardDocument decodeFile(std::string_view bytes) {
    return readDocument(parse(bytes), Path{}, DataCoding::base64());
}

}  // namespace DocumentJson
}  // namespace vintrel
