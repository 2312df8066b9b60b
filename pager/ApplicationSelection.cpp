/*
 * Moves a keyboard selection between application tiles and draws the ring around the selected one.
 * handleKeyDown() builds a fresh list with navigationTargets(), asks destination() for the next
 * tile, stores its placement ID and calls updateRing(), which looks the tile up again. No tile or
 * list index is kept between calls, so a changed snapshot can leave behind only an ID, which
 * followUpdate() or clearOutsideCurrentPage() then drops. Changes of the selection end in
 * updateRing(), the one place that moves the ring and reports it to the host.
 */
#include "pager/ApplicationSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalog/ApplicationIconRaster.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel {

using graphics::Rect;
namespace KeyCode = ui::KeyCode;

namespace {
// Matters only when nothing is selected and the current page has no application: it decides
// whether later or earlier pages are searched.
bool isForward(std::uint16_t key) { return key == KeyCode::rightArrow || key == KeyCode::downArrow; }
}  // namespace

ApplicationSelection::ApplicationSelection(std::unique_ptr<Host> host)
    : host_(std::move(host)), ringLayer_(layers::Layer::create()) {
    ringLayer_->setName("applicationKeyboardSelection");
    ringLayer_->setBackgroundColor(graphics::Color::black(0.26));
    ringLayer_->setBorderColor(graphics::Color::white(1, 0.16));
    ringLayer_->setBorderWidth(1);
    ringLayer_->setCornerCurve(graphics::CornerStyle::continuous);
    // Below the default of 0, so the ring is drawn behind sibling layers of the page that keep
    // that default.
    ringLayer_->setZPosition(-1);
}

ApplicationSelection::~ApplicationSelection() = default;

std::vector<ApplicationSelection::NavigationTarget> ApplicationSelection::navigationTargets() const {
    std::vector<NavigationTarget> targets;
    for (std::size_t i = 0; i < host().snapshot().pages.size(); ++i) {
        std::vector<NavigationTarget> page;
        for (const auto& item : host().snapshot().pages[i].items)
            if (item.content.isApplication()) page.push_back({item, static_cast<std::int64_t>(i)});
        // Rows come before columns: origins (row 1, column 0), (row 0, column 2), (row 0, column
        // 1) end up as (0, 1), (0, 2), (1, 0). Sorting each page on its own keeps page indexes
        // ascending over the whole list, which destination() needs to find the nearest page by
        // taking the first match.
        std::stable_sort(page.begin(), page.end(), [](const NavigationTarget& a, const NavigationTarget& b) {
            const auto& p = a.item.placement.origin;
            const auto& q = b.item.placement.origin;
            return p.row != q.row ? p.row < q.row : p.column < q.column;
        });
        targets.insert(targets.end(), page.begin(), page.end());
    }
    return targets;
}

bool ApplicationSelection::handleKeyDown(const ui::Event& event) {
    const std::uint16_t key = event.keyCode();
    const bool menuKey = event.isContextMenuKey();
    const bool handled = key == KeyCode::returnKey || key == KeyCode::keypadEnter || key == KeyCode::leftArrow ||
                         key == KeyCode::rightArrow || key == KeyCode::downArrow || key == KeyCode::upArrow;
    constexpr std::uint32_t blocking =
        ui::ModifierFlag::shift | ui::ModifierFlag::control | ui::ModifierFlag::option | ui::ModifierFlag::command;
    // The menu key skips the modifier test because Shift+F10 arrives with Shift held.
    if (!menuKey && (!handled || (event.modifierFlags() & blocking) != 0)) return false;
    if (host().isEditing() || host().snapshot().signature.document.initialSetupBlockID) return false;
    // Returning true swallows the key, whereas the checks above return false and let it travel on.
    if (host().isSearchRenderingPaused() || host().isInteractionBusy()) return true;

    const auto targets = navigationTargets();
    // Stays empty when the selected tile is on another page, so Return and the menu key cannot act
    // on a tile that is out of view.
    std::optional<NavigationTarget> selected;
    if (selectedPlacementID_)
        for (const auto& target : targets)
            if (target.item.id() == *selectedPlacementID_ && target.pageIndex == host().currentPage()) {
                selected = target;
                break;
            }

    // Without a selection the key goes on, as Return does in the main pager.
    if (menuKey) return selected && host().showMenu(selected->item.id());

    if (key == KeyCode::returnKey || key == KeyCode::keypadEnter) {
        if (!selected) return host().isSearchResultsPager();
        // Holding Return launches once; the repeats are consumed without effect.
        if (event.isARepeat()) return true;
        if (const auto* app = selected->item.content.applicationValue()) host().launch(app->application.url);
        return true;
    }

    const auto destination = this->destination(key, selected, targets);
    if (!destination) return true;
    // Left and right set a new column to aim at, while up and down only fill in a missing one.
    // Going down from column 3 to a row that ends at column 1 selects column 1 but still remembers
    // 3, so the next row that has column 3 gets it back.
    if (key == KeyCode::leftArrow || key == KeyCode::rightArrow)
        preferredColumn_ = destination->item.placement.origin.column;
    else if (!preferredColumn_)
        preferredColumn_ = (selected ? selected->item : destination->item).placement.origin.column;
    // Stored before showPage(), so whatever the page change sets off already finds the new
    // selection.
    selectedPlacementID_ = destination->item.id();
    if (destination->pageIndex != host().currentPage()) host().showPage(destination->pageIndex);
    updateRing();
    return true;
}

std::optional<ApplicationSelection::NavigationTarget> ApplicationSelection::destination(
    std::uint16_t key, const std::optional<NavigationTarget>& selected, const std::vector<NavigationTarget>& targets) const {
    std::optional<std::size_t> index;
    if (selected)
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i].item.id() == selected->item.id()) {
                index = i;
                break;
            }
    // With no selection, any arrow takes the first application of the current page. If the page
    // has none, a forward key takes the first application of the next page that has one, a
    // backward key the last of the previous such page.
    if (!index) {
        const std::int64_t current = host().currentPage();
        for (const auto& t : targets)
            if (t.pageIndex == current) return t;
        if (isForward(key)) {
            for (const auto& t : targets)
                if (t.pageIndex > current) return t;
        } else {
            for (auto it = targets.rbegin(); it != targets.rend(); ++it)
                if (it->pageIndex < current) return *it;
        }
        return std::nullopt;
    }
    const NavigationTarget& from = targets[*index];
    // Left and right walk the reading order across rows and pages. At either end the same tile
    // comes back, so the selection stays put.
    if (key == KeyCode::rightArrow) return *index + 1 < targets.size() ? targets[*index + 1] : from;
    if (key == KeyCode::leftArrow) return *index > 0 ? targets[*index - 1] : from;

    const bool down = key == KeyCode::downArrow;
    const std::int64_t row = from.item.placement.origin.row;
    std::vector<NavigationTarget> candidates;
    for (const auto& t : targets)
        if (t.pageIndex == from.pageIndex && (down ? t.item.placement.origin.row > row : t.item.placement.origin.row < row))
            candidates.push_back(t);
    // Nothing further on this page in that direction: go on to the nearest page that holds an
    // application, passing over those without.
    if (candidates.empty()) {
        std::optional<std::int64_t> page;
        if (down) {
            for (const auto& t : targets)
                if (t.pageIndex > from.pageIndex) {
                    page = t.pageIndex;
                    break;
                }
        } else {
            for (auto it = targets.rbegin(); it != targets.rend(); ++it)
                if (it->pageIndex < from.pageIndex) {
                    page = it->pageIndex;
                    break;
                }
        }
        if (!page) return from;
        for (const auto& t : targets)
            if (t.pageIndex == *page) candidates.push_back(t);
    }
    // The nearest row is the smallest one going down and the largest going up. From row 2 with
    // applications in rows 3 and 5, down gives 3; on a page just entered, the same rule gives its
    // top row going down and its bottom row going up.
    std::int64_t targetRow = candidates.front().item.placement.origin.row;
    for (const auto& t : candidates)
        targetRow = down ? std::min(targetRow, t.item.placement.origin.row) : std::max(targetRow, t.item.placement.origin.row);
    const std::int64_t wanted = preferredColumn_.value_or(from.item.placement.origin.column);
    std::optional<NavigationTarget> best;
    for (const auto& t : candidates) {
        if (t.item.placement.origin.row != targetRow) continue;
        const std::int64_t column = t.item.placement.origin.column;
        if (!best) {
            best = t;
            continue;
        }
        const std::int64_t bestColumn = best->item.placement.origin.column;
        const auto distance = std::llabs(column - wanted), bestDistance = std::llabs(bestColumn - wanted);
        // The closest column wins and a tie goes to the smaller one: aiming at 3 with columns 2
        // and 4 present, both are 1 away and 2 is taken.
        if (distance < bestDistance || (distance == bestDistance && column < bestColumn)) best = t;
    }
    return best;
}

void ApplicationSelection::followUpdate(std::optional<std::uint64_t> revision, bool sameRendering) {
    const bool sameRevision = revision == revision_;
    if (host().isEditing() || host().hasActiveItemDrag()) {
        selectedPlacementID_.reset();
        preferredColumn_.reset();
    } else if (!host().isSearchResultsPager() || (sameRendering && sameRevision)) {
        if (selectedPlacementID_) {
            const auto targets = navigationTargets();
            // Presence on any page is enough here; leaving the current page is handled by
            // clearOutsideCurrentPage().
            const bool present = std::any_of(targets.begin(), targets.end(), [&](const NavigationTarget& t) {
                return t.item.id() == *selectedPlacementID_;
            });
            if (!present) {
                selectedPlacementID_.reset();
                preferredColumn_.reset();
            }
        }
    } else {
        const auto targets = navigationTargets();
        selectedPlacementID_ = targets.empty() ? std::nullopt : std::optional<PlacementID>(targets.front().item.id());
        preferredColumn_.reset();
    }
    // Recorded in every branch, so the next update is compared with this one even if editing or a
    // drag cleared the selection.
    revision_ = revision;
    updateRing();
}

void ApplicationSelection::clear() {
    selectedPlacementID_.reset();
    preferredColumn_.reset();
    updateRing();
}

void ApplicationSelection::press(const std::optional<PlacementID>& pressed) {
    if (selectedPlacementID_ && (!pressed || *selectedPlacementID_ != *pressed)) clear();
}

void ApplicationSelection::clearOutsideCurrentPage() {
    if (!selectedPlacementID_) return;
    const auto targets = navigationTargets();
    std::optional<PlacementID> first;
    for (const auto& t : targets) {
        if (t.pageIndex != host().currentPage()) continue;
        // Returns before the column is reset, so a vertical move onto another page keeps the
        // column it aims at.
        if (t.item.id() == *selectedPlacementID_) return;
        if (!first) first = t.item.id();
    }
    selectedPlacementID_ = host().isSearchResultsPager() ? first : std::nullopt;
    preferredColumn_.reset();
    updateRing();
}

void ApplicationSelection::updateRing() {
    layers::ScopedTransaction transaction(true);
    std::optional<NavigationTarget> target;
    const auto& geometry = host().gridGeometry();
    const auto& pageLayers = host().pageLayers();
    if (!host().isEditing() && !host().isSearchRenderingPaused() && !host().hasActiveItemDrag() && geometry &&
        selectedPlacementID_)
        for (const auto& t : navigationTargets())
            if (t.item.id() == *selectedPlacementID_) {
                target = t;
                break;
            }
    // Sent on every call, with none when the ring is ruled out, and before it is known whether the
    // tile's page has a layer.
    host().selectionShown(target ? std::optional(target->item.id()) : std::nullopt);
    std::optional<Rect> cell;
    if (target && target->pageIndex < static_cast<std::int64_t>(pageLayers.size()))
        cell = geometry->frame(target->item.placement.origin, {1, 1});
    if (!cell) {
        ringLayer_->removeFromSuperlayer();
        return;
    }
    const DashboardSettings& s = host().snapshot().signature.document.settings;
    const AppItem& app = target->item.content.applicationValue()->application;
    const double available = s.hidesApplicationTitles ? 126 : 126 - 28 - s.tileIconTitleSpacing;
    // Sizes are in points of a 112 by 126 tile, 28 of them for the caption. With a title spacing
    // of 6 and an inset of 10, 92 points are available and h is 72; an icon scale of 100 then
    // makes C 72.
    const double h = available - 2 * std::max(0.0, s.tileContentInset);
    const double C = h > 1 ? s.applicationIconScale * h / 100 : s.applicationIconScale / 100;
    Rect square;
    // The largest tile of that shape that fits the cell, centred in it: a cell of 168 by 126 gives
    // min(1.5, 1) = 1.
    const double k = std::min(cell->width() / 112, cell->height() / 126);
    const Rect tile(cell->midX() - 56 * k, cell->midY() - 63 * k, 112 * k, 126 * k);
    // The space left over is split evenly above the icon and below the caption. In the example (92
    // - 72) / 2 = 10, and y grows upward, so the icon starts at 126 - 10 - 72 = 44.
    const double P = std::max(0.0, (126 - 28 - s.tileIconTitleSpacing - C) / 2);
    if (s.hidesApplicationTitles) {
        const double side = C * std::min(cell->width(), cell->height()) / 126;
        square = Rect(cell->midX() - side / 2, cell->midY() - side / 2, side, side);
    } else {
        square = Rect(tile.minX() + k * (112 - C) / 2, tile.minY() + k * (126 - P - C), k * C, k * C);
    }
    const Rect R = ApplicationIconRaster::fittedIconFrame(app.cachedIconImage, square, !s.hidesApplicationTitles);
    // Converts tile points to the size at which the icon is really drawn; it is 0 for an empty
    // icon, which also skips the division by q below.
    const double q = C > 0 ? R.width() / C : 0;
    double E = 8 * q;
    if (!s.hidesApplicationTitles && q > 0) {
        // The ring reaches down halfway to the caption's ink, never into it.
        const auto& widths = host().captionWidths(target->pageIndex);
        const auto found = widths.find(target->item.id());
        const double captionWidth = found == widths.end() ? cell->width() : found->second;
        graphics::ensureGuiApplication();
        const graphics::Font font = graphics::Font::system(s.applicationTitleFontSize, graphics::FontWeight::medium());
        const graphics::TextLine line(app.name, font);
        const auto truncated = line.truncated(captionWidth / q);
        double sigma = app.tileImage ? app.tileImage->pixelHeight() / 126.0 : host().displayScale();
        sigma = std::max(sigma, 1.0);
        const graphics::Rect ink = truncated ? truncated->inkBounds() : Rect::null();
        const double inkTop = ink.isNull() ? 0 : ink.maxY();
        // The descent is rounded up to whole pixels: 3.2 points at sigma 2 become ceil(6.4) / 2 =
        // 3.5. With ink reaching 9 above the baseline the height is 12.5, and it is capped at the
        // 28 points of the caption.
        const double inkHeight = std::min(28.0, inkTop + std::ceil(sigma * std::max(0.0, -font.metrics().descender)) / sigma);
        const double Y = tile.minY() + q * (P + inkHeight);
        // In the example at scale 1 the ink ends at 10 + 12.5 = 22.5 and the icon starts at 44, so
        // the margin is 10.75. Where they overlap it is 0 and the ring hugs the icon.
        E = std::max(0.0, (R.minY() - Y) / 2);
    }
    ringLayer_->setFrame(R.insetBy(-E, -E));
    // Adding the margin keeps the ring's corner parallel to an icon corner of 0.22 times the
    // width.
    ringLayer_->setCornerRadius(E + 0.22 * R.width());
    const auto& pageLayer = pageLayers[static_cast<std::size_t>(target->pageIndex)];
    // One layer serves all pages, so it is moved only when the page differs. The index is in range
    // because a cell exists only for a page that has a layer.
    if (ringLayer_->superlayer() != pageLayer) {
        ringLayer_->removeFromSuperlayer();
        pageLayer->addSublayer(ringLayer_);
    }
}

}  // namespace vintrel
