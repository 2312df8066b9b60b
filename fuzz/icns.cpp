// The ICNS entry table and PNG headers, read without decoding: every entry lies inside the
// file, and a legacy entry's mask too.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "platform/graphics/IcnsEntries.h"

using namespace vintrel::graphics::detail;
using vintrel::fuzz::check;

namespace {
// An empty part passes wherever it points, since an empty span need not point into the file. The
// ends are compared inclusively, so a part that finishes on the file's last byte passes.
bool inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)pngHeaderSize(bytes);
    // Refused bytes leave nothing to check; from here on the spans in each entry must be views
    // into `bytes`, which the pointer comparison in `inside` relies on.
    const auto entries = icnsImageEntries(bytes);
    if (!entries) return 0;
    check(looksLikeIcns(bytes), "only an ICNS file has entries");
    for (const auto& entry : *entries) {
        check(inside(entry.data, bytes), "an entry's bytes lie inside the file");
        if (entry.mask) check(inside(*entry.mask, bytes), "a mask's bytes lie inside the file");
        check(entry.pixelWidth >= 0 && entry.pixelHeight >= 0, "sizes are not negative");
        // Wraps each entry, with or without a mask, and puts the result through the same signature
        // test as the input.
        const auto file = icnsFileHolding(entry);
        check(looksLikeIcns(file), "a one-entry file is an ICNS file");
    }
    return 0;
}
