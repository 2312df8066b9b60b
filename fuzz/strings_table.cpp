// ".strings" tables: anything outside the form is refused with the table's error; what is
// read holds valid UTF-8 only.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/foundation/TextServices.h"
#include "ui-kit/l10n/StringsTable.h"

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const StringsTable table = StringsTable::parse(text);
        for (const auto& [key, value] : table.entries()) {
            fuzz::check(foundation::TextServices::isValidUtf8(key), "keys are valid UTF-8");
            fuzz::check(foundation::TextServices::isValidUtf8(value), "texts are valid UTF-8");
            fuzz::check(table.find(key) == &value, "every key finds its own text");
        }
    } catch (const StringsTableError&) {
    }
    return 0;
}
