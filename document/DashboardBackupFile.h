#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/Data.h"

namespace vintrel {

// The archive bytes as the file exporter and importer hand them around.
struct DashboardBackupFile {
    static constexpr std::string_view defaultFileName = "Vintrel-backup";
    // Read and written as JSON only.
    static const std::vector<std::string_view>& readableContentTypes();
    static const std::vector<std::string_view>& writableContentTypes() { return readableContentTypes(); }

    foundation::Data data;

    // From the contents of a file the platform read: no contents is invalidFile, and the
    // bytes must decode (the decoded document is discarded). Throws what decoding throws.
    static DashboardBackupFile fromFileContents(const std::optional<foundation::Data>& contents);

    // The bytes to write, unchanged.
    const foundation::Data& fileContents() const { return data; }

    friend bool operator==(const DashboardBackupFile&, const DashboardBackupFile&) = default;
};

}  // namespace vintrel
