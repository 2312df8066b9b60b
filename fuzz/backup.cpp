// Backups as a user imports them: refused with the backup's own error, or read into a
// document that encodes into a backup reading back as the same document.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "FuzzCheck.h"
#include "document/DashboardBackupCodec.h"

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const foundation::Data bytes(std::vector<std::uint8_t>(data, data + size));
    DashboardDocument document;
    try {
        document = DashboardBackupCodec::decode(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    DashboardDocument again;
    try {
        again = DashboardBackupCodec::decode(DashboardBackupCodec::encode(document));
    } catch (const std::exception&) {
        fuzz::check(false, "an accepted backup encodes into one that is accepted");
    }
    fuzz::check(again == document, "decode, encode, decode gives the same document");
    return 0;
}
