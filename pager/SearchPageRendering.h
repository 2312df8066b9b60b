#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "store/DashboardRenderSnapshot.h"

namespace vintrel::ui {
class Timer;
}

namespace vintrel {

// Owns the search results drawn a few tiles per frame: the pages drawn or waiting, how far each
// waiting page has come, the frame timer and its pause. It asks the pager only through Host.
class SearchPageRendering : public std::enable_shared_from_this<SearchPageRendering> {
public:
    // What the rendering may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // Only a search-results pager draws its tiles in slices; the main grid draws them all
        // as it builds.
        virtual bool isSearchResultsPager() const = 0;
        virtual bool isEditing() const = 0;
        // A build is due: it draws its own tiles, so slices wait for it.
        virtual bool needsPageRebuild() const = 0;
        virtual bool hasGridGeometry() const = 0;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        // The page canvases the last build made.
        virtual std::int64_t pageCanvasCount() const = 0;
        // Draws `item`, the result ranked `rank` on `page`, as a tile when it is an application
        // the grid has a frame for.
        virtual void drawResultTile(const DashboardGridItemSnapshot& item, std::int64_t page, std::size_t rank) = 0;
        // The keyboard selection's ring follows what is drawn and the pause.
        virtual void updateSelectionRing() = 0;
    };

    static std::shared_ptr<SearchPageRendering> create(std::unique_ptr<Host> host);
    explicit SearchPageRendering(std::unique_ptr<Host> host) : host_(std::move(host)) {}
    ~SearchPageRendering();

    // A slice ends once this much time has passed (at least one tile is drawn).
    static constexpr double kSlice = 0.002;
    static constexpr double kInterval = 1.0 / 60;

    // Asks for `page` to be drawn before any other waiting page. A page drawn already, or one
    // the pager cannot draw now (the main grid, editing, a build due, no such page), is left alone.
    void request(std::int64_t page);
    // A paused rendering keeps its place and draws nothing until resumed (the results may be
    // for a query no longer current).
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    bool isRendering() const { return static_cast<bool>(timer_); }
    // The pages are rebuilt or leave: nothing is drawn or waiting any more.
    void stop();

private:
    Host& host() const { return *host_; }
    void scheduleTimer();
    void stopTimer();
    // One slice of the first waiting page.
    void drawNextTiles();

    std::unique_ptr<Host> host_;
    std::set<std::int64_t> renderedPages_;
    // The waiting pages, the first drawn next.
    std::vector<std::int64_t> pendingPages_;
    // The rank of the next tile to draw on each waiting page.
    std::map<std::int64_t, std::size_t> renderOffsets_;
    std::shared_ptr<ui::Timer> timer_;
    bool paused_ = false;
};

}  // namespace vintrel
