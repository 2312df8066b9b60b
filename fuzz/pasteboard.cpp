// The payload of an application drag as another program may offer it: read through the
// pasteboard as every drop target reads it, refused or decoded into a payload whose own bytes
// read back as the same payload.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/ui/Pasteboard.h"
#include "store/ApplicationDragPayload.h"
#include "ui-kit/ApplicationDragPasteboard.h"

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto pasteboard = ui::Pasteboard::offered({std::string(ApplicationDragPayload::pasteboardType)},
                                                    [&](const std::string&) { return std::optional<std::string>(bytes); });
    const auto payload = ApplicationDragPasteboard::payload(*pasteboard);
    fuzz::check(payload == ApplicationDragPayload::fromPasteboardData(bytes), "the pasteboard reads what the bytes say");
    if (!payload) return 0;
    fuzz::check(size <= ApplicationDragPayload::maximumPasteboardDataSize, "oversized data is refused");
    fuzz::check(ApplicationDragPayload::fromPasteboardData(payload->pasteboardData()) == payload,
                "decode, encode, decode gives the same payload");
    return 0;
}
