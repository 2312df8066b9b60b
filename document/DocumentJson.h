#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "document/ApplicationReference.h"
#include "document/BlockRecord.h"
#include "document/DashboardDocument.h"
#include "document/DashboardPage.h"
#include "document/DashboardSettings.h"
#include "document/DocumentDecodingError.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Json.h"

namespace vintrel {

// How payload bytes appear in JSON. The document file writes them as Base64 text; the backup
// archive brings its own rule. `decode` may throw DocumentDecodingError (its coding path is
// filled in by the reader) or an error of the caller's own, which passes through unchanged.
struct DataCoding {
    std::function<foundation::Json(const foundation::Data&)> encode;
    std::function<foundation::Data(const foundation::Json&)> decode;

    static const DataCoding& base64();
};

// The JSON forms of the document and its values. Reading is strict about kinds and lenient
// about presence; every failure is a DocumentDecodingError and fails the whole value.
namespace DocumentJson {

using foundation::Json;

Json encode(const ApplicationID& id);
Json encode(const PageID& id);
Json encode(const PlacementID& id);
Json encode(const BlockID& id);
Json encode(const GridPoint& point);
Json encode(const GridSpan& span);
Json encode(const GridSize& size);
Json encode(const DashboardItemReference& item);
Json encode(const GridPlacement& placement);
Json encode(const DashboardPage& page);
Json encode(const ApplicationReference& reference);
Json encode(const BlockConfigurationPayload& payload, const DataCoding& coding = DataCoding::base64());
Json encode(const BlockSourceDescriptor& source, const DataCoding& coding = DataCoding::base64());
Json encode(const BlockPresentationDescriptor& presentation, const DataCoding& coding = DataCoding::base64());
Json encode(const BlockApplicationPlacement& cell);
Json encode(const BlockContent& content, const DataCoding& coding = DataCoding::base64());
Json encode(const BlockRecord& block, const DataCoding& coding = DataCoding::base64());
Json encode(const DashboardShortcut& shortcut);
Json encode(const DashboardSettings& settings);
Json encode(const DashboardDocument& document, const DataCoding& coding = DataCoding::base64());

// decode<T>(json) for every type above.
template <class T>
T decode(const Json& value, const DataCoding& coding = DataCoding::base64());
template <> ApplicationID decode<ApplicationID>(const Json&, const DataCoding&);
template <> PageID decode<PageID>(const Json&, const DataCoding&);
template <> PlacementID decode<PlacementID>(const Json&, const DataCoding&);
template <> BlockID decode<BlockID>(const Json&, const DataCoding&);
template <> GridPoint decode<GridPoint>(const Json&, const DataCoding&);
template <> GridSpan decode<GridSpan>(const Json&, const DataCoding&);
template <> GridSize decode<GridSize>(const Json&, const DataCoding&);
template <> DashboardItemReference decode<DashboardItemReference>(const Json&, const DataCoding&);
template <> GridPlacement decode<GridPlacement>(const Json&, const DataCoding&);
template <> DashboardPage decode<DashboardPage>(const Json&, const DataCoding&);
template <> ApplicationReference decode<ApplicationReference>(const Json&, const DataCoding&);
template <> BlockConfigurationPayload decode<BlockConfigurationPayload>(const Json&, const DataCoding&);
template <> BlockSourceDescriptor decode<BlockSourceDescriptor>(const Json&, const DataCoding&);
template <> BlockPresentationDescriptor decode<BlockPresentationDescriptor>(const Json&, const DataCoding&);
template <> BlockApplicationPlacement decode<BlockApplicationPlacement>(const Json&, const DataCoding&);
template <> BlockContent decode<BlockContent>(const Json&, const DataCoding&);
template <> BlockRecord decode<BlockRecord>(const Json&, const DataCoding&);
template <> DashboardShortcut decode<DashboardShortcut>(const Json&, const DataCoding&);
template <> DashboardSettings decode<DashboardSettings>(const Json&, const DataCoding&);
template <> DashboardDocument decode<DashboardDocument>(const Json&, const DataCoding&);

// Writes the document as one value at the writer's place, with `coding` for the payloads:
// the bytes encode() would give, without the value built first.
void write(foundation::JsonTextWriter& writer, const DashboardDocument& document, const DataCoding& coding);

// The document file: pretty-printed, keys sorted, slashes escaped. Throws what the JSON
// writer throws (a non-finite number).
std::string encodeFile(const DashboardDocument& document);
// Parses and reads a document file; text that is not JSON (empty, truncated, invalid
// UTF-8, nested too deep) is a dataCorrupted DocumentDecodingError like any other failure.
DashboardDocument decodeFile(std::string_view bytes);

}  // namespace DocumentJson
}  // namespace vintrel
