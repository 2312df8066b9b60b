#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/GridPlacement.h"
#include "document/Identifier.h"
#include "grid/GridGeometry.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

class DashboardGridItemContent;
struct DashboardRenderSnapshot;

// Owns the caption widths of the pages (the widest each tile's caption may take), kept per page
// until the pages change. It asks the pager only through Host: its snapshot, grid, page and size.
class PageCaptions {
public:
    // What the caption widths may ask of the pager that keeps them.
    class Host {
    public:
        virtual ~Host() = default;
        // The pages as drawn, with the settings their captions follow.
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        virtual const std::optional<GridGeometry>& gridGeometry() const = 0;
        // Page points per reference cell point.
        virtual double layoutScale() const = 0;
        virtual std::int64_t currentPage() const = 0;
        // The pager's bounds, whose sides end a row's room.
        virtual graphics::Rect bounds() const = 0;
    };

    explicit PageCaptions(std::unique_ptr<Host> host) : host_(std::move(host)) {}

    // The caption width of every application and one-cell standard group on a page, in page
    // points: the widest each can take while keeping its neighbours' gap and clear of blocks.
    const std::unordered_map<PlacementID, double>& widths(std::int64_t pageIndex);
    // The caption width a tile at `cell` (page points) has, or would have with
    // `applicationName`, on the page `pageID` (the current one when absent; a page past the last
    // when no page has it). Without a name, only a tile that is there exactly has one. Stores
    // nothing.
    struct Query {
        graphics::Rect cell;
        std::optional<std::string> applicationName;
        std::optional<PageID> pageID;
    };
    std::optional<double> width(const Query& query) const;
    // One item of a page as the caption widths read it: where it stands and what it is.
    struct LayoutItem {
        const GridPlacement* placement;
        const DashboardGridItemContent* content;
    };
    // The caption widths of one page laid out as `items` (a drag layout's, say). Stores nothing.
    std::unordered_map<PlacementID, double> widthsOf(const std::vector<LayoutItem>& items) const {
        return widthsOf(items, std::nullopt);
    }

    // The widths kept for a page, or for every page, are measured again when next asked.
    void forget(std::int64_t pageIndex) { widths_.erase(pageIndex); }
    void forgetAll() { widths_.clear(); }

private:
    // A tile asked about, standing in for whatever covers its cell.
    struct Replacement {
        PlacementID id;
        graphics::Rect cell;
        std::string name;
    };
    std::unordered_map<PlacementID, double> measure(std::int64_t pageIndex,
                                                    const std::optional<Replacement>& replacing) const;
    std::unordered_map<PlacementID, double> widthsOf(const std::vector<LayoutItem>& items,
                                                     const std::optional<Replacement>& replacing) const;
    const Host& host() const { return *host_; }

    std::unique_ptr<Host> host_;
    std::map<std::int64_t, std::unordered_map<PlacementID, double>> widths_;
};

}  // namespace vintrel
