/*
 * Builds a backup file value from bytes the platform has read, accepting them only if they decode
 * as a backup.
 */
#include "document/DashboardBackupFile.h"

#include "document/DashboardBackupCodec.h"
#include "document/DashboardBackupError.h"

namespace vintrel {

const std::vector<std::string_view>& DashboardBackupFile::readableContentTypes() {
    static const std::vector<std::string_view> types{"public.json"};
    return types;
}

DashboardBackupFile DashboardBackupFile::fromFileContents(const std::optional<foundation::Data>& contents) {
    if (!contents) throw DashboardBackupError(DashboardBackupError::Case::invalidFile);
    // Called for its exceptions alone; the bytes are then kept as they came, not encoded again.
    DashboardBackupCodec::decode(*contents);
    return DashboardBackupFile{*contents};
}

}  // namespace vintrel
