/*
 * Converts the document and its parts to JSON and back. Reading goes top down: each reader hands
 * its children a Path extended from its own, so a failure names its place and no partial document
 * is returned. Writing uses templates over a sink, so the same code feeds the text writer for
 * files and JsonBuilder for DOM values. A DataCoding travels along in both directions and decides
 * only how payload bytes look; encodeFile and decodeFile fix it to Base64. A member added to a
 * type needs both its reader and its writer changed.
 */
#include "document/DocumentJson.h"

#include "document/JsonReading.h"
#include "platform/foundation/FileUrl.h"

namespace vintrel {

using foundation::Data;
using foundation::Json;
using namespace jsonreading;
using Kind = DocumentDecodingError::Kind;

// Pairs the two directions of one coding, so a payload written through it must be read through it
// too. Being static, it can be handed around by reference.
const DataCoding& DataCoding::base64() {
    static const DataCoding coding{
        [](const Data& data) { return Json(data.base64EncodedString()); },
        [](const Json& value) {
            // Checked before get_ref, which would otherwise throw the JSON library's own error
            // instead of a DocumentDecodingError. The path is empty because a coding does not know
            // where its value sits; readPayload puts the real place in.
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

// The tag is part of the result type, so a page ID cannot end up in a member meant for a block ID.
template <class Tag>
Identifier<Tag> readID(const ObjectReader& object, std::string_view key) {
    return asIdentifier<Tag>(object.required(key), object.path(key));
}

// Keeps the stored order and gives each element an indexed path such as pages[0]. The first
// failing element throws and the elements already read are dropped with the vector.
template <class T, class F>
std::vector<T> readArray(const Json& value, const Path& path, F&& readElement) {
    const Json& array = asArray(value, path);
    std::vector<T> out;
    out.reserve(array.size());
    std::int64_t index = 0;
    for (const Json& element : array) {
        Path elementPath = path.element(index++);
        // Nulls are refused here, so the element readers never have to deal with one.
        if (element.is_null()) typeMismatch(elementPath, "a value", element);
        out.push_back(readElement(element, elementPath));
    }
    return out;
}

GridPoint readGridPoint(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    return GridPoint{asInt64(o.required("column"), o.path("column")), asInt64(o.required("row"), o.path("row"))};
}

// Serves GridSpan and GridSize, which share the same JSON. The values are passed by position, so
// both types must declare columns before rows.
template <class T>
T readColumnsRows(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    return T{asInt64(o.required("columns"), o.path("columns")), asInt64(o.required("rows"), o.path("rows"))};
}

// Reads a choice written as an object with one key, such as {"block": {"_0": ...}}, where the key
// names the case and "_0" holds its ID.
DashboardItemReference readItem(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    bool hasApplication = o.contains("application");
    bool hasBlock = o.contains("block");
    // Equal flags mean that both keys are there or neither is, and each is an error. Other keys in
    // the object are ignored.
    if (hasApplication == hasBlock)
        fail(Kind::typeMismatch, path, "Invalid number of keys found, expected one.");
    std::string_view key = hasApplication ? "application" : "block";
    Path casePath = o.path(key);
    const Json& caseValue = o.required(key);
    ObjectReader inner(caseValue, casePath);
    if (hasApplication) return DashboardItemReference::application(readID<ApplicationIDTag>(inner, "_0"));
    return DashboardItemReference::block(readID<BlockIDTag>(inner, "_0"));
}

// Reads the shape only; whether the span fits the grid or overlaps another placement is not looked
// at here.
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

// An absent string stays distinct from an empty one, and the writer omits only the absent one.
std::optional<std::string> readOptionalString(const ObjectReader& o, std::string_view key) {
    if (const Json* v = o.optional(key)) return asString(*v, o.path(key));
    return std::nullopt;
}

// Gives three states: absent, false and true. The writer leaves the key out for absent, so an
// unknown flag does not turn into false after a save.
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
        // The explicit test must come before get_ref, which needs a string. A value of the wrong
        // type is thus a typeMismatch, while a string that does not parse as a URL is
        // dataCorrupted.
        if (!text.is_string()) typeMismatch(urlPath, "a string", text);
        auto url = foundation::FileUrl::parse(text.get_ref<const std::string&>());
        if (!url) fail(Kind::dataCorrupted, urlPath, "Invalid URL string.");
        a.lastKnownURL = *url;
    }
    a.lastKnownName = asString(o.required("lastKnownName"), o.path("lastKnownName"));
    a.customName = readOptionalString(o, "customName");
    a.isHidden = readOptionalBool(o, "isHidden");
    a.isAutomaticallyPlaced = readOptionalBool(o, "isAutomaticallyPlaced");
    // A plain number, the counterpart of timeIntervalSinceReferenceDate() in the writer; both
    // sides must keep the same reference date.
    if (const Json* v = o.optional("firstDiscoveredAt"))
        a.firstDiscoveredAt = foundation::Date(asDouble(*v, o.path("firstDiscoveredAt")));
    a.firstDiscoveredAtIsEstimated = readOptionalBool(o, "firstDiscoveredAtIsEstimated");
    return a;
}

// The bytes are decoded but not interpreted, and schemaVersion here belongs to the payload,
// separate from the document's own.
BlockConfigurationPayload readPayload(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    BlockConfigurationPayload p;
    p.schemaVersion = asInt64(o.required("schemaVersion"), o.path("schemaVersion"));
    Path dataPath = o.path("data");
    const Json& data = o.required("data");
    // The coding reports errors with an empty path, so the error is rebuilt with the same kind and
    // description and the place added, for example blocks[0].configuration.data. Other exception
    // types pass through unchanged.
    try {
        p.data = coding.decode(data);
    } catch (const DocumentDecodingError& e) {
        throw DocumentDecodingError(e.kind(), dataPath.text(), e.debugDescription());
    }
    return p;
}

// Sources and presentations have the same JSON, a kind and a payload, but remain separate C++
// types. The kind is kept as free text and not checked against a list.
template <class Descriptor>
Descriptor readDescriptor(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    Descriptor d;
    d.kind = asString(o.required("kind"), o.path("kind"));
    d.configuration = readPayload(o.required("configuration"), o.path("configuration"), coding);
    return d;
}

// A cell inside a block has an origin but no span, unlike a placement on a page.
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

// A block carries four payloads: its own, its source's and one for each of the two presentations.
// The coding has to reach all of them.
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

// Five keys are required: schemaVersion, settings, applications, pages and blocks. The version is
// stored without being compared, and links between parts, such as a placement naming a block, are
// not followed here.
DashboardDocument readDocument(const Json& value, const Path& path, const DataCoding& coding) {
    ObjectReader o(value, path);
    DashboardDocument d;
    d.schemaVersion = asInt64(o.required("schemaVersion"), o.path("schemaVersion"));
    d.settings = decodeSettings(o.required("settings"), o.path("settings"));
    d.applications = readArray<ApplicationReference>(o.required("applications"), o.path("applications"), readApplication);
    d.pages = readArray<DashboardPage>(o.required("pages"), o.path("pages"), readPage);
    // readArray calls its reader with a value and a path only, so the lambda carries the coding
    // along.
    d.blocks = readArray<BlockRecord>(o.required("blocks"), o.path("blocks"),
                                      [&](const Json& v, const Path& p) { return readBlock(v, p, coding); });
    // A missing list leaves the member at its default, although the writer puts this key into
    // every document.
    if (const Json* v = o.optional("recentApplicationIDs"))
        d.recentApplicationIDs = readArray<ApplicationID>(*v, o.path("recentApplicationIDs"),
                                                          asIdentifier<ApplicationIDTag>);
    if (const Json* v = o.optional("initialSetupBlockID"))
        d.initialSetupBlockID = asIdentifier<BlockIDTag>(*v, o.path("initialSetupBlockID"));
    if (const Json* v = o.optional("initialLayout")) {
        Path layoutPath = o.path("initialLayout");
        std::string text = asString(*v, layoutPath);
        d.initialLayout = dashboardInitialLayout(text);
        // A name that is not recognised fails the decode instead of passing for a missing layout.
        if (!d.initialLayout)
            fail(Kind::dataCorrupted, layoutPath, "Cannot initialize DashboardInitialLayout from invalid String value " + text);
    }
    return d;
}

// Each value written member by member, keys in sorted order, to either sink: text for the
// document file (no intermediate tree for thousands of placements) or a DOM value for the
// backup archive and tests. Both give the same bytes once written.
template <class Out, class Tag>
void writeIdentifier(Out& out, const Identifier<Tag>& id) {
    // An ID is an object with a single rawValue, not a bare string. The encode overloads for IDs
    // build theirs through identifierJson, so the two forms have to agree.
    out.beginObject();
    out.key("rawValue");
    out.value(id.uuidString());
    out.endObject();
}

// Writes the keys in the order given, so the caller must pass them sorted, as in "column" before
// "row".
template <class Out>
void writeTwo(Out& out, const char* firstKey, std::int64_t first, const char* secondKey, std::int64_t second) {
    out.beginObject();
    out.key(firstKey);
    out.value(first);
    out.key(secondKey);
    out.value(second);
    out.endObject();
}

// Each write overload must be declared above the templates that call it. The value types live in
// vintrel, and argument-dependent lookup does not search the unnamed namespace inside it, so an
// overload added further down would not be found.
template <class Out>
void write(Out& out, const GridPoint& point) { writeTwo(out, "column", point.column, "row", point.row); }
template <class Out>
void write(Out& out, const GridSpan& span) { writeTwo(out, "columns", span.columns, "rows", span.rows); }
template <class Out>
void write(Out& out, const GridSize& size) { writeTwo(out, "columns", size.columns, "rows", size.rows); }

template <class Out>
void write(Out& out, const DashboardItemReference& item) {
    out.beginObject();
    out.key(item.applicationID() ? "application" : "block");
    out.beginObject();
    out.key("_0");
    // Relies on the item holding exactly one case: without an application ID, the block ID is
    // dereferenced unchecked.
    if (auto app = item.applicationID()) writeIdentifier(out, *app);
    else writeIdentifier(out, *item.blockID());
    out.endObject();
    out.endObject();
}

template <class Out>
void write(Out& out, const GridPlacement& p) {
    out.beginObject();
    out.key("id");
    writeIdentifier(out, p.id);
    out.key("item");
    write(out, p.item);
    out.key("origin");
    write(out, p.origin);
    out.key("span");
    write(out, p.span);
    out.endObject();
}

// The element writer must emit one complete value per call; an empty range still gives an empty
// array.
template <class Out, class Range, class F>
void writeArray(Out& out, const Range& values, F&& writeElement) {
    out.beginArray();
    for (const auto& v : values) writeElement(v);
    out.endArray();
}

template <class Out>
void write(Out& out, const DashboardPage& page) {
    out.beginObject();
    out.key("id");
    writeIdentifier(out, page.id);
    out.key("placements");
    writeArray(out, page.placements, [&](const auto& p) { write(out, p); });
    out.endObject();
}

// Unset optional members are left out, key included, instead of being written as null. The reader
// treats a missing key as unset, so the state survives a round trip.
template <class Out>
void write(Out& out, const ApplicationReference& a) {
    out.beginObject();
    if (a.bundleIdentifier) {
        out.key("bundleIdentifier");
        out.value(*a.bundleIdentifier);
    }
    if (a.customName) {
        out.key("customName");
        out.value(*a.customName);
    }
    if (a.firstDiscoveredAt) {
        out.key("firstDiscoveredAt");
        out.value(a.firstDiscoveredAt->timeIntervalSinceReferenceDate());
    }
    if (a.firstDiscoveredAtIsEstimated) {
        out.key("firstDiscoveredAtIsEstimated");
        out.value(*a.firstDiscoveredAtIsEstimated);
    }
    out.key("id");
    writeIdentifier(out, a.id);
    if (a.isAutomaticallyPlaced) {
        out.key("isAutomaticallyPlaced");
        out.value(*a.isAutomaticallyPlaced);
    }
    if (a.isHidden) {
        out.key("isHidden");
        out.value(*a.isHidden);
    }
    out.key("lastKnownName");
    out.value(a.lastKnownName);
    out.key("lastKnownURL");
    out.value(a.lastKnownURL.absoluteString());
    out.endObject();
}

template <class Out>
void write(Out& out, const BlockConfigurationPayload& payload, const DataCoding& coding) {
    out.beginObject();
    out.key("data");
    // The coding returns a whole JSON value, so the data may take whatever form it chooses; with
    // Base64 it is a string.
    out.value(coding.encode(payload.data));
    out.key("schemaVersion");
    out.value(payload.schemaVersion);
    out.endObject();
}

template <class Out, class Descriptor>
void writeDescriptor(Out& out, const Descriptor& descriptor, const DataCoding& coding) {
    out.beginObject();
    out.key("configuration");
    write(out, descriptor.configuration, coding);
    out.key("kind");
    out.value(descriptor.kind);
    out.endObject();
}

template <class Out>
void write(Out& out, const BlockApplicationPlacement& cell) {
    out.beginObject();
    out.key("applicationID");
    writeIdentifier(out, cell.applicationID);
    out.key("id");
    writeIdentifier(out, cell.id);
    out.key("origin");
    write(out, cell.origin);
    out.endObject();
}

template <class Out>
void write(Out& out, const BlockContent& content, const DataCoding& coding) {
    out.beginObject();
    out.key("placements");
    writeArray(out, content.placements, [&](const auto& c) { write(out, c); });
    out.key("source");
    writeDescriptor(out, content.source, coding);
    out.endObject();
}

// The keys follow sorted order, not the order in which readBlock asks for them; the reader looks
// keys up by name, so the two need not match.
template <class Out>
void write(Out& out, const BlockRecord& b, const DataCoding& coding) {
    out.beginObject();
    out.key("compactPresentation");
    writeDescriptor(out, b.compactPresentation, coding);
    out.key("configuration");
    write(out, b.configuration, coding);
    out.key("content");
    write(out, b.content, coding);
    out.key("expandedPresentation");
    writeDescriptor(out, b.expandedPresentation, coding);
    out.key("id");
    writeIdentifier(out, b.id);
    out.key("kind");
    out.value(b.kind);
    out.key("title");
    out.value(b.title);
    out.endObject();
}

template <class Out>
void write(Out& out, const DashboardDocument& d, const DataCoding& coding) {
    out.beginObject();
    out.key("applications");
    writeArray(out, d.applications, [&](const auto& a) { write(out, a); });
    out.key("blocks");
    writeArray(out, d.blocks, [&](const auto& b) { write(out, b, coding); });
    // The optional members are skipped when unset, but recentApplicationIDs below is written even
    // when empty.
    if (d.initialLayout) {
        out.key("initialLayout");
        out.value(std::string(rawValue(*d.initialLayout)));
    }
    if (d.initialSetupBlockID) {
        out.key("initialSetupBlockID");
        writeIdentifier(out, *d.initialSetupBlockID);
    }
    out.key("pages");
    writeArray(out, d.pages, [&](const auto& p) { write(out, p); });
    out.key("recentApplicationIDs");
    writeArray(out, d.recentApplicationIDs, [&](const auto& id) { writeIdentifier(out, id); });
    out.key("schemaVersion");
    out.value(d.schemaVersion);
    out.key("settings");
    out.value(DocumentJson::encode(d.settings));  // a small, fixed-size value
    out.endObject();
}

// The DOM form of a value through its writer.
template <class T, class... Coding>
Json built(const T& value, const Coding&... coding) {
    // The coding pack holds nothing or one coding and so selects the write overload: a GridPoint
    // uses the one with two arguments, a BlockRecord the one with three.
    foundation::JsonBuilder builder;
    write(builder, value, coding...);
    return builder.take();
}

}  // namespace

namespace DocumentJson {

Json encode(const ApplicationID& id) { return identifierJson(id); }
Json encode(const PageID& id) { return identifierJson(id); }
Json encode(const PlacementID& id) { return identifierJson(id); }
Json encode(const BlockID& id) { return identifierJson(id); }
Json encode(const GridPoint& point) { return built(point); }
Json encode(const GridSpan& span) { return built(span); }
Json encode(const GridSize& size) { return built(size); }
Json encode(const DashboardItemReference& item) { return built(item); }
Json encode(const GridPlacement& p) { return built(p); }
Json encode(const DashboardPage& page) { return built(page); }
Json encode(const ApplicationReference& a) { return built(a); }
Json encode(const BlockConfigurationPayload& payload, const DataCoding& coding) { return built(payload, coding); }
// The descriptors are written by writeDescriptor, not by a write overload, so built() cannot serve
// them and the builder is run by hand here and in the next function.
Json encode(const BlockSourceDescriptor& source, const DataCoding& coding) {
    foundation::JsonBuilder builder;
    writeDescriptor(builder, source, coding);
    return builder.take();
}
Json encode(const BlockPresentationDescriptor& presentation, const DataCoding& coding) {
    foundation::JsonBuilder builder;
    writeDescriptor(builder, presentation, coding);
    return builder.take();
}
Json encode(const BlockApplicationPlacement& cell) { return built(cell); }
Json encode(const BlockContent& content, const DataCoding& coding) { return built(content, coding); }
Json encode(const BlockRecord& b, const DataCoding& coding) { return built(b, coding); }
Json encode(const DashboardDocument& d, const DataCoding& coding) { return built(d, coding); }

// Each decode starts from an empty path, so errors are located relative to the value passed in: a
// bad column in a lone GridPlacement is reported at origin.column, without any page index. Types
// that contain no payload ignore the coding.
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

void write(foundation::JsonTextWriter& writer, const DashboardDocument& document, const DataCoding& coding) {
    // The qualification is needed: a plain write would pick this very function and recurse without
    // end.
    vintrel::write(writer, document, coding);
}

// The options settle the file's layout, not its content; changing them alters the text of each
// saved document but not the values it holds. Nothing is validated here, so the caller does that
// first, as DashboardPersistence::save does.
std::string encodeFile(const DashboardDocument& document) {
    foundation::JsonWriteOptions options;
    options.prettyPrinted = true;
    options.sortedKeys = true;
    options.withoutEscapingSlashes = false;
    foundation::JsonTextWriter writer(options);
    write(writer, document, DataCoding::base64());
    return writer.finish();
}

DashboardDocument decodeFile(std::string_view bytes) {
    // Text that is not JSON fails in parse before any reader runs. The result has the right shape,
    // but its ranges are unchecked until validate() is called on it.
    return readDocument(parse(bytes), Path{}, DataCoding::base64());
}

}  // namespace DocumentJson
}  // namespace vintrel
