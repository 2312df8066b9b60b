#pragma once
#include <cstdint>
#include <string_view>

#include "document/DashboardDocument.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileUrl.h"

namespace vintrel {

// The backup archive: {"document": …, "format": "tessival.vintrel.backup", "version": 1},
// pretty-printed with sorted keys and plain slashes, each payload written as its own JSON
// text rather than Base64. A copy of the document file imports too.
namespace DashboardBackupCodec {

inline constexpr std::string_view format = "tessival.vintrel.backup";
inline constexpr std::int64_t version = 1;
// Bounds the memory an import can take; checked on the output, on a file's size before it
// is read and on the bytes handed to decode.
inline constexpr std::uint64_t maximumSize = 16'777'216;

// Throws DashboardDocumentValidationError, DashboardBackupError (invalidConfiguration,
// invalidBlockCoordinate, tooLarge) or foundation::JsonError.
foundation::Data encode(const DashboardDocument& document);

// The validated document of an archive or of a bare document file. Throws
// DashboardBackupError or DashboardDocumentValidationError.
DashboardDocument decode(const foundation::Data& bytes);

// Reads at most maximumSize + 1 bytes of the file and decodes them. Throws tooLarge for a
// larger file, foundation::FileError when the file cannot be read, and what decode throws.
DashboardDocument read(const foundation::FileUrl& url);

// The document's own validation, then the archive's checks: application cells inside a
// block's four columns and 10,000 rows, and every payload valid JSON text.
void validate(const DashboardDocument& document);

}  // namespace DashboardBackupCodec
}  // namespace vintrel
