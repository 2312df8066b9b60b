#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "grid/GridGeometry.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel::foundation {
class FileUrl;
}

namespace vintrel::layers {
class Layer;
}

namespace vintrel::ui {
class Event;
}

namespace vintrel {

// Owns the keyboard's selection of an application: the selected tile, the column vertical moves
// keep, the owner's selection revision and the ring drawn around it. It asks the pager only through Host.
class ApplicationSelection {
public:
    // What the selection may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        virtual bool isEditing() const = 0;
        virtual bool isSearchResultsPager() const = 0;
        virtual std::int64_t currentPage() const = 0;
        // The ring never sits under a held item.
        virtual bool hasActiveItemDrag() const = 0;
        // An item held, a block resized or the pages moving: arrows and Return are swallowed.
        virtual bool isInteractionBusy() const = 0;
        // Paused search results are not the current query's: nothing of them is selected.
        virtual bool isSearchRenderingPaused() const = 0;
        virtual const std::optional<GridGeometry>& gridGeometry() const = 0;
        virtual const std::vector<std::shared_ptr<layers::Layer>>& pageLayers() const = 0;
        virtual const std::unordered_map<PlacementID, double>& captionWidths(std::int64_t page) = 0;
        virtual double displayScale() const = 0;
        // Return on the selection.
        virtual void launch(const foundation::FileUrl& url) = 0;
        // The Menu key (or Shift+F10) on the selection: its context menu at its tile, on the
        // current page; false when it has none.
        virtual bool showMenu(const PlacementID& placement) = 0;
        // The selection moved to another page: the strip stands on `page` at once.
        virtual void showPage(std::int64_t page) = 0;
        // Readers hear which tile the ring is on.
        virtual void selectionShown(const std::optional<PlacementID>& placement) = 0;
    };

    // One application the keyboard can select.
    struct NavigationTarget {
        DashboardGridItemSnapshot item;
        std::int64_t pageIndex = 0;
    };

    explicit ApplicationSelection(std::unique_ptr<Host> host);
    ~ApplicationSelection();

    // A key-down the owner routes to the pager shown; true when it was consumed. The arrows move
    // the selection, Return launches it, the Menu key and Shift+F10 open its context menu.
    bool handleKeyDown(const ui::Event& event);
    // Every application in reading order: page by page, row by row.
    std::vector<NavigationTarget> navigationTargets() const;

    // The pager took new state: editing or a held item clears the selection, a selection whose
    // tile is gone is dropped, and new search results (a new `revision` or rendering) select
    // their first application.
    void followUpdate(std::optional<std::uint64_t> revision, bool sameRendering);
    // Forgets the selection and hides the ring.
    void clear();
    // A press anywhere but on the selected tile (`pressed`, none for empty space) clears it.
    void press(const std::optional<PlacementID>& pressed);
    // The strip settled on another page: a selection left behind is dropped (search results
    // select the page's first application instead).
    void clearOutsideCurrentPage();
    // Puts the ring around the selected tile's icon on its page, or takes it away.
    void updateRing();

    const std::optional<PlacementID>& selectedPlacementID() const { return selectedPlacementID_; }
    const std::shared_ptr<layers::Layer>& ringLayer() const { return ringLayer_; }

private:
    Host& host() const { return *host_; }
    std::optional<NavigationTarget> destination(std::uint16_t keyCode, const std::optional<NavigationTarget>& selected,
                                                const std::vector<NavigationTarget>& targets) const;

    std::unique_ptr<Host> host_;
    std::optional<PlacementID> selectedPlacementID_;
    // The column up and down aim at, kept across rows that do not have it.
    std::optional<std::int64_t> preferredColumn_;
    std::optional<std::uint64_t> revision_;
    std::shared_ptr<layers::Layer> ringLayer_;
};

}  // namespace vintrel
