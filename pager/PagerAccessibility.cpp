/*
 * Builds the tree of accessibility elements from the pager's snapshot and hit rectangles, and
 * tells readers about the keyboard selection. Each walk in pages() asks element() for one object
 * per key, which updates the object of the previous walk or creates a new one, and ends by
 * forgetting the objects it did not meet. The other public methods lean on that walk:
 * placementElement() runs it when its lookup finds nothing hosted, and selectionShown() runs it to
 * find the selected tile. Presses and menus go back to the pager through a weak pointer.
 */
#include "pager/PagerAccessibility.h"

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSelection.h"
#include "pager/Paging.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::shared_ptr<ui::AccessibilityElement> PagerAccessibility::element(const std::string& key,
                                                                      ui::AccessibilityElement::Options options) {
    // For an unknown key the subscript inserts an empty pointer, which the else branch below fills
    // through this reference.
    auto& kept = elements_[key];
    if (kept) kept->update(std::move(options));
    else kept = ui::AccessibilityElement::create(std::move(options));
    // Also noted in met_, because pages() keeps just these entries when its walk ends.
    met_[key] = kept;
    return kept;
}

std::vector<std::shared_ptr<ui::AccessibilityElement>> PagerAccessibility::pages() {
    met_.clear();
    const auto& snapshot = pager_.snapshot();
    const auto& hitPages = pager_.pageHitRects();
    // The total read out is at least 1, so a pager without pages never yields "of 0".
    const std::int64_t count = std::max<std::int64_t>(pager_.numberOfPages(), 1);
    const double width = pager_.bounds().width();
    const double translation = pager_.paging().shownTranslation();
    const auto setupBlock = snapshot.signature.document.initialSetupBlockID;
    // The elements are shared with whoever asked for them and may outlive the pager, so their
    // closures lock this pointer and answer false once the pager is gone.
    std::weak_ptr<ApplicationPagerView> weak = std::static_pointer_cast<ApplicationPagerView>(pager_.shared_from_this());
    const bool menus = pager_.offersContextMenus();
    // What a secondary click on the placement (on the application in `cell` of the block there) opens.
    const auto showMenu = [&](std::int64_t pageIndex, const PlacementID& placement,
                              std::optional<PlacementID> cell = std::nullopt) -> std::function<bool()> {
        // An empty function, rather than one that fails, leaves the element without a menu action.
        if (!menus) return {};
        return [weak, pageIndex, placement, cell] {
            auto pager = weak.lock();
            return pager && pager->showMenu(pageIndex, placement, cell);
        };
    };

    std::vector<std::shared_ptr<ui::AccessibilityElement>> pages;
    // Snapshot pages and hit rectangles are paired by index, so the walk stops at the shorter of
    // the two lists.
    for (std::size_t p = 0; p < snapshot.pages.size() && p < hitPages.size(); ++p) {
        const auto pageIndex = static_cast<std::int64_t>(p);
        // Hit rectangles are in page coordinates; this moves them to where the strip shows the
        // page. With a width of 1000 and a translation of -1000, page 0 lies at -1000 and page 1
        // at 0.
        const double offset = width * static_cast<double>(p) + translation;
        std::vector<std::shared_ptr<ui::AccessibilityElement>> items;
        for (const auto& hit : hitPages[p]) {
            const graphics::Rect frame = hit.rect.offsetBy(offset, 0);
            const std::string key = hit.placement.id.uuidString();
            const DashboardGridItemSnapshot* item = nullptr;
            for (const auto& candidate : snapshot.pages[p].items)
                if (candidate.id() == hit.placement.id) {
                    item = &candidate;
                    break;
                }
            // A rectangle whose placement is no longer in the snapshot has no content to describe
            // and gets no element.
            if (!item) continue;
            const PlacementID placement = hit.placement.id;
            if (const auto* application = item->content.applicationValue()) {
                auto tile = element(key, {.role = "button",
                                          .label = application->application.name,
                                          .frame = frame,
                                          .press = [weak, pageIndex, placement] {
                                              auto pager = weak.lock();
                                              return pager && pager->pressPlacement(pageIndex, placement);
                                          },
                                          .showMenu = showMenu(pageIndex, placement)});
                // Set on every walk, in both directions: the element is reused, so a tile that
                // lost the selection would otherwise stay marked.
                tile->setSelected(pager_.applicationSelection().selectedPlacementID() == placement);
                items.push_back(tile);
                continue;
            }
            const auto* block = item->content.blockValue();
            // The first-launch block shows views of its own, which readers meet as they are.
            if (!block || (setupBlock && *setupBlock == block->id())) continue;
            std::vector<std::shared_ptr<ui::AccessibilityElement>> applications;
            for (const auto& target : hit.blockApplicationTargets) {
                const PlacementID cell = target.application.id();
                // The key joins block, cell and application, so it differs from the block's own
                // key, and a cell that receives another application gets a new element instead of
                // the old one renamed. While the block's applications are not interactive, both
                // actions are empty and the button can only be read.
                applications.push_back(element(key + "/" + cell.uuidString() + "/" + target.application.resolved.id.uuidString(),
                                               {.role = "button",
                                                .label = target.application.resolved.application.name,
                                                .frame = target.rect.offsetBy(offset, 0),
                                                .press = hit.blockApplicationsAreInteractive
                                                             ? std::function<bool()>([weak, pageIndex, placement, cell] {
                                                                   auto pager = weak.lock();
                                                                   return pager && pager->pressBlockApplication(pageIndex, placement, cell);
                                                               })
                                                             : std::function<bool()>(),
                                                .showMenu = hit.blockApplicationsAreInteractive ? showMenu(pageIndex, placement, cell)
                                                                                                : std::function<bool()>()}));
            }
            auto group = element(key, {.role = "group",
                                       .label = block->displayTitle(),
                                       .frame = frame,
                                       .press = [weak, pageIndex, placement] {
                                           auto pager = weak.lock();
                                           return pager && pager->pressPlacement(pageIndex, placement);
                                       },
                                       .showMenu = showMenu(pageIndex, placement)});
            // Replaces the whole list, so applications that left the block drop out although the
            // group object is reused.
            group->setChildren(std::move(applications));
            items.push_back(group);
        }
        auto page = element(snapshot.pages[p].id.uuidString(),
                            {.role = "list",
                             .help = L10n::tr("Page %@ of %@", {std::to_string(pageIndex + 1), std::to_string(count)}),
                             .frame = graphics::Rect(offset, 0, width, pager_.bounds().height())});
        page->setChildren(std::move(items));
        pages.push_back(page);
    }
    // After the swap elements_ holds exactly what this walk met, and clearing met_ releases this
    // object's hold on the rest. It has to wait until the loop is done, since element() looks up
    // earlier objects in elements_.
    elements_.swap(met_);
    met_.clear();
    return pages;
}

std::shared_ptr<ui::AccessibilityElement> PagerAccessibility::placementElement(const PlacementID& placement) {
    // Kept by placement: a reader's walk since the pages changed made it already, most times.
    auto kept = elements_.find(placement.uuidString());
    // An element without a host view counts as missing too: pages() builds the tree but hosts
    // nothing, so the pager is set as host of each page here.
    if (kept == elements_.end() || !kept->second->hostView()) {
        for (const auto& page : pages()) page->setHostView(std::static_pointer_cast<ui::View>(pager_.shared_from_this()));
        // The walk swapped the maps and cleared the old one, so the earlier iterator is no longer
        // valid and the lookup must be repeated.
        kept = elements_.find(placement.uuidString());
    }
    return kept == elements_.end() ? nullptr : kept->second;
}

void PagerAccessibility::selectionShown(const std::optional<PlacementID>& placement) {
    if (placement == announced_) return;
    // Recorded before asking whether a reader is active, so the comparison above stays tied to the
    // last selection shown even while nobody listens.
    announced_ = placement;
    if (!ui::Accessibility::isActive()) return;
    // The search field keeps the keyboard while the arrows choose among its results: the reader
    // hears the chosen one without its focus leaving the field (no result is the results view's
    // to tell).
    if (pager_.isSearchResultsPager()) {
        if (!placement) return;
        for (const auto& page : pager_.snapshot().pages)
            for (const auto& item : page.items)
                if (item.id() == *placement)
                    if (const auto* application = item.content.applicationValue()) {
                        ui::Accessibility::setFocusedObjectNote(application->application.name);
                        return;
                    }
        // A placement that matches no application tile is passed over without a note.
        return;
    }
    if (!placement) {
        // Only the focus this pager gave goes back.
        if (auto focused = ui::Accessibility::focusedElement())
            for (const auto& [key, kept] : elements_)
                if (kept == focused) {
                    ui::Accessibility::setFocusedElement(nullptr);
                    break;
                }
        return;
    }
    // A fresh walk is needed because the selected marks are set there. They come from the pager's
    // own selection and not from the argument, so the caller must have updated that selection
    // first.
    const auto pageElements = pages();
    for (const auto& page : pageElements)
        for (const auto& item : page->children())
            if (item->isSelected()) {
                // The page gets its host before the focus moves to one of its tiles, as pages()
                // leaves new elements unhosted.
                page->setHostView(std::static_pointer_cast<ui::View>(pager_.shared_from_this()));
                ui::Accessibility::setFocusedElement(item);
                return;
            }
}

}  // namespace vintrel
