/*
 * Computes the order a drop would give by treating the block as one list: sort by cell, take the
 * dragged application out, insert it at the target's index and number the cells anew. It works on
 * copies, so the caller's list stays unchanged.
 */
#include "block-drag/BlockApplicationReorder.h"

#include <algorithm>

#include "store/DocumentEditing.h"

namespace vintrel::BlockApplicationReorder {

std::vector<ResolvedBlockApplication> readingOrder(std::vector<ResolvedBlockApplication> applications) {
    std::stable_sort(applications.begin(), applications.end(),
                     [](const ResolvedBlockApplication& a, const ResolvedBlockApplication& b) {
                         return DocumentEditing::inCellOrder(a.placement, b.placement);
                     });
    return applications;
}

std::int64_t clampedIndex(const GridPoint& origin, std::int64_t count) {
    // In rows of four, row 1, column 2 is index 6; with a count of 4 it becomes 4, and a negative
    // index becomes 0.
    return std::clamp<std::int64_t>(origin.row * DocumentEditing::kBlockColumns + origin.column, 0, std::max<std::int64_t>(count, 0));
}

GridPoint originAt(std::int64_t index) { return DocumentEditing::blockCell(static_cast<std::size_t>(index)); }

std::optional<Preview> preview(const std::vector<ResolvedBlockApplication>& applications, const PlacementID& dragged,
                               const GridPoint& target) {
    auto ordered = readingOrder(applications);
    const auto found = std::find_if(ordered.begin(), ordered.end(),
                                    [&](const ResolvedBlockApplication& application) { return application.id() == dragged; });
    if (found == ordered.end()) return std::nullopt;
    ResolvedBlockApplication moving = *found;
    ordered.erase(found);
    // The count is taken after the removal, so the largest index means the end. With A B C D E and
    // B dragged to the third cell, A C D E takes B at index 2 and gives A C B D E.
    const std::int64_t index = clampedIndex(target, std::int64_t(ordered.size()));
    ordered.insert(ordered.begin() + index, std::move(moving));
    // Numbering from zero closes gaps the original origins had.
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i].placement.origin = originAt(std::int64_t(i));
    return Preview{std::move(ordered), originAt(index)};
}

}  // namespace vintrel::BlockApplicationReorder
