// The layout document as it is read from disk, through its JSON reader: any bytes are either
// refused with the document's own error or read into a document that writes out and reads
// back as the same value.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "FuzzCheck.h"
#include "document/DocumentJson.h"

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DashboardDocument document;
    try {
        document = DocumentJson::decodeFile(bytes);
    } catch (const std::exception&) {
        return 0;  // refused, as it should be
    }
    DashboardDocument again;
    try {
        again = DocumentJson::decodeFile(DocumentJson::encodeFile(document));
    } catch (const std::exception&) {
        fuzz::check(false, "a document that was read writes out as one that reads back");
    }
    fuzz::check(again == document, "decode, encode, decode gives the same document");
    return 0;
}
