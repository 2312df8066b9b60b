#pragma once
// What the tests here start the program from: a first launch's document with its setup ended,
// one page holding only the application `name` as a tile at `cell`, and Ctrl+Alt+Space as the
// shortcut.
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramDocument.h"

namespace vintrel::test_support {

struct TileCell {
    int column = 0, row = 0;
};

inline OneBlockDocument oneTileDocument(nlohmann::json document, const std::string& name, TileCell cell) {
    if (!document.is_object()) return {{}, "the document is unreadable"};
    const nlohmann::json application = applicationNamed(document, name);
    if (application.is_null()) return {{}, "the catalogue has no " + name};
    document.erase("initialSetupBlockID");
    nlohmann::json placement;
    placement["id"]["rawValue"] = "0A1B2C3D-0000-4000-8000-000000000003";
    placement["item"]["application"]["_0"] = application;
    placement["origin"] = {{"column", cell.column}, {"row", cell.row}};
    placement["span"] = {{"columns", 1}, {"rows", 1}};
    nlohmann::json page;
    page["id"] = document["pages"][0]["id"];
    page["placements"] = nlohmann::json::array({placement});
    document["pages"] = nlohmann::json::array({page});
    document["blocks"] = nlohmann::json::array();
    document["settings"]["shortcut"] = {{"keyCode", 49}, {"modifiers", 3}, {"key", " "}};
    return {document, {}};
}

}  // namespace vintrel::test_support
