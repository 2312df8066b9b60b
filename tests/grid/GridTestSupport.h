#pragma once
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "document/DashboardPage.h"
#include "document/GridPlacement.h"
#include "platform/foundation/Uuid.h"

// Small layouts written as letters on pages, and read back as one line of text, so a table
// row shows a whole layout before and after.
namespace vintrel::gridtest {

inline foundation::Uuid uuid(std::uint8_t tag, std::uint8_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = tag;
    bytes[15] = n;
    return foundation::Uuid(bytes);
}

inline PlacementID placementID(char label) { return PlacementID(uuid(0x10, static_cast<std::uint8_t>(label))); }
inline PageID pageID(int n) { return PageID(uuid(0x20, static_cast<std::uint8_t>(n))); }

// Lower-case letters are applications, upper-case letters blocks.
struct Item {
    char label;
    std::int64_t column;
    std::int64_t row;
    std::int64_t columns = 1;
    std::int64_t rows = 1;
};

inline GridPlacement placement(const Item& item) {
    const bool isBlock = item.label >= 'A' && item.label <= 'Z';
    const auto raw = uuid(0x30, static_cast<std::uint8_t>(item.label));
    return GridPlacement{placementID(item.label),
                         isBlock ? DashboardItemReference::block(BlockID(raw))
                                 : DashboardItemReference::application(ApplicationID(raw)),
                         GridPoint{item.column, item.row}, GridSpan{item.columns, item.rows}};
}

inline DashboardPage page(int n, const std::vector<Item>& items) {
    DashboardPage result{pageID(n), {}};
    for (const auto& item : items) result.placements.push_back(placement(item));
    return result;
}

// "1: a(0,0) B(1,0) | new: c(2,3)": page number (or "new" for a page made by the engine),
// then the placements in list order with their origins.
inline std::string describe(const std::vector<DashboardPage>& pages) {
    std::ostringstream out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) out << " | ";
        // A test page is known by its whole identifier: the engine's random ones may share
        // any single byte with it, never all sixteen (their version bits alone differ).
        const int n = pages[i].id.rawValue.bytes()[15];
        if (pages[i].id == pageID(n)) out << n; else out << "new";
        out << ":";
        for (const auto& p : pages[i].placements)
            out << " " << char(p.id.rawValue.bytes()[15]) << "(" << p.origin.column << "," << p.origin.row << ")";
    }
    return out.str();
}

}  // namespace vintrel::gridtest
