#pragma once
#include <cstdint>
#include <string_view>

#include "document/DashboardDocument.h"
#include "platform/foundation/FileUrl.h"

namespace vintrel {

// Where the layout document lives, and its validated, atomic save. An immutable value; it
// keeps no state between saves.
struct DashboardPersistence {
    static constexpr std::string_view defaultFolderName = "tessival.vintrel";
    static constexpr std::string_view fileName = "Dashboard.json";
    // A larger file is not read: it is damaged or not ours, and would only fill memory.
    static constexpr std::uint64_t maximumFileSize = 16'777'216;

    foundation::FileUrl fileURL;

    // "<Application Support>/tessival.vintrel/Dashboard.json", where Application Support is
    // $XDG_DATA_HOME (default ~/.local/share). Creates nothing on disk.
    static DashboardPersistence applicationSupport();

    // Validates, creates the folder, encodes and replaces the file in one step. Throws
    // DashboardDocumentValidationError, foundation::FileError or foundation::JsonError; on
    // any failure an existing file stays byte for byte as it was.
    void save(const DashboardDocument& document) const;

    friend bool operator==(const DashboardPersistence&, const DashboardPersistence&) = default;
};

}  // namespace vintrel
