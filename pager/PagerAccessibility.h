#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/DashboardDocument.h"
#include "platform/ui/Accessibility.h"

namespace vintrel {

class ApplicationPagerView;

// What a reader meets on the pager's pages, which draw their tiles and blocks on layers: each
// page a list told as "Page N of M", each tile a button named by its application, each block a
// group named by its title holding its applications as buttons. Pressing one does what a click
// does; "show menu" opens the menu a secondary click opens. Made the first time a reader asks and kept by placement, so a tile stays the same
// object across rebuilds; the keyboard selection is told as the focus. Main thread only.
class PagerAccessibility {
public:
    explicit PagerAccessibility(ApplicationPagerView& pager) : pager_(pager) {}
    PagerAccessibility(const PagerAccessibility&) = delete;
    PagerAccessibility& operator=(const PagerAccessibility&) = delete;

    // The pages as the pager shows them now.
    std::vector<std::shared_ptr<ui::AccessibilityElement>> pages();
    // The tile's or block's element at `placement`, as the pages show it now (its page's
    // element hosted by the pager); null when no page draws it.
    std::shared_ptr<ui::AccessibilityElement> placementElement(const PlacementID& placement);
    // The keyboard selection is now on `placement` (none: no selection shown). Readers hear the
    // selected tile as the focus; costs a comparison while no reader listens.
    void selectionShown(const std::optional<PlacementID>& placement);

private:
    std::shared_ptr<ui::AccessibilityElement> element(const std::string& key, ui::AccessibilityElement::Options options);

    ApplicationPagerView& pager_;
    // By placement (tiles, blocks), by placement and application (a block's applications) and
    // by page identifier (pages). Only what the last walk met is kept.
    std::unordered_map<std::string, std::shared_ptr<ui::AccessibilityElement>> elements_;
    std::unordered_map<std::string, std::shared_ptr<ui::AccessibilityElement>> met_;
    std::optional<PlacementID> announced_;
};

}  // namespace vintrel
