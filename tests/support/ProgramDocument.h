#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vintrel::test_support {

// The identifier of the catalogue's application named `name` in a saved document; null if none.
inline nlohmann::json applicationNamed(const nlohmann::json& document, const std::string& name) {
    for (const auto& application : document["applications"])
        if (application.value("lastKnownName", "") == name) return application["id"];
    return nullptr;
}

// What a program test starts from: a first launch's document with its setup ended, one page
// holding only its manual block (3 x 2 at the page's origin) whose cells hold the applications
// `names`, side by side in the first row (cell i "0A1B2C3D-0000-4000-8000-00000000010i"), and
// Ctrl+Alt+Space as the shortcut. `error` says what the document lacked.
struct OneBlockDocument {
    nlohmann::json document;
    std::string error;
};
inline OneBlockDocument oneManualBlockDocument(nlohmann::json document, const std::vector<std::string>& names) {
    if (!document.is_object()) return {{}, "the document is unreadable"};
    document.erase("initialSetupBlockID");
    nlohmann::json cells = nlohmann::json::array();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const nlohmann::json application = applicationNamed(document, names[i]);
        if (application.is_null()) return {{}, "the catalogue has no " + names[i]};
        nlohmann::json cell;
        cell["applicationID"] = application;
        cell["id"]["rawValue"] = "0A1B2C3D-0000-4000-8000-00000000010" + std::to_string(i);
        cell["origin"] = {{"column", i}, {"row", 0}};
        cells.push_back(cell);
    }
    std::optional<nlohmann::json> block;
    for (const auto& candidate : document["blocks"])
        if (candidate["kind"] == "builtin.manual-group" && candidate["content"]["source"]["kind"] == "builtin.manual")
            block = candidate;
    if (!block) return {{}, "the starting layout has no manual block"};
    (*block)["content"]["placements"] = cells;
    document["blocks"] = nlohmann::json::array({*block});
    nlohmann::json placement;
    placement["id"]["rawValue"] = "0A1B2C3D-0000-4000-8000-000000000002";
    placement["item"]["block"]["_0"] = (*block)["id"];
    placement["origin"] = {{"column", 0}, {"row", 0}};
    placement["span"] = {{"columns", 3}, {"rows", 2}};
    nlohmann::json page;
    page["id"] = document["pages"][0]["id"];
    page["placements"] = nlohmann::json::array({placement});
    document["pages"] = nlohmann::json::array({page});
    document["settings"]["shortcut"] = {{"keyCode", 49}, {"modifiers", 3}, {"key", " "}};
    return {document, {}};
}

}  // namespace vintrel::test_support
