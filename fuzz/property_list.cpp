// Property lists, binary and XML, as bundles hand them to us: a binary list passes the
// structural check before libplist reads it, XML its nesting check; neither may crash, hang
// or expand without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/PropertyList.h"

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto list = foundation::PropertyList::parse(bytes)) {
        // Reading a few values walks what was converted.
        (void)list->stringForKey("CFBundleName");
        (void)list->dictionaryValue();
        (void)(*list == *list);
    }
    return 0;
}
