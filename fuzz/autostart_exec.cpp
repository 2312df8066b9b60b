// The autostart entry's Exec value: whatever the launcher's path holds, the value GLib reads
// back from the entry (its string escapes, its shell quoting, its field codes) starts exactly
// that one path with no argument, or the path is refused.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "platform/system/LoginItem.h"

using namespace vintrel;
using vintrel::fuzz::check;

namespace {
// GLib's own reading of an Exec line: the key file's string, split as a shell would, then
// each argument's "%%" turned into "%" as the desktop does for field codes.
std::optional<std::vector<std::string>> argumentsGLibReads(const std::string& exec) {
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Vintrel\nExec=" + exec + "\n";
    GKeyFile* file = g_key_file_new();
    std::optional<std::vector<std::string>> result;
    if (g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr)) {
        gchar* line = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gint count = 0;
        gchar** argv = nullptr;
        if (line && g_shell_parse_argv(line, &count, &argv, nullptr)) {
            std::vector<std::string> arguments;
            for (gint i = 0; i < count; ++i) {
                std::string argument;
                for (const char* c = argv[i]; *c; ++c) {
                    if (c[0] == '%' && c[1] == '%') ++c;
                    argument += *c;
                }
                arguments.push_back(argument);
            }
            result = arguments;
            g_strfreev(argv);
        }
        g_free(line);
    }
    g_key_file_free(file);
    return result;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    if (path.find('\0') != std::string::npos) return 0;  // no file path holds one
    const auto exec = system::LoginItem::execValue(path);
    if (!exec) return 0;
    check(exec->find('\n') == std::string::npos, "the value stays on its line");
    const auto arguments = argumentsGLibReads(*exec);
    check(arguments.has_value(), "GLib reads the value");
    check(*arguments == std::vector<std::string>{path}, "the value starts exactly the one path");
    return 0;
}
