/*
 * Builds block snapshots in memory, so a renderer can be tested without a store or real icon
 * files. Applications are made one at a time or as a numbered list, each with a solid icon, then
 * moved into a snapshot whose record names the presentation to draw. Identifiers and cells follow
 * from the index alone, so two calls with the same arguments describe equal blocks.
 */
#pragma once
// Blocks with generated icons for the renderer tests: every metric as the document's
// defaults give it, applications named as asked, icons of solid colour.
#include <string>
#include <vector>

#include "document/BlockKinds.h"
#include "document/CompactBlockSettings.h"
#include "document/DashboardSettings.h"
#include "platform/graphics/BitmapContext.h"
#include "store/DashboardBlockSnapshot.h"
#include "support/DocumentBuilders.h"

namespace vintrel::testing {

inline graphics::Image solidIcon(graphics::Color color, int pixels = 88) {
    graphics::BitmapContext context(pixels, pixels);
    context.painter().fill({0, 0, double(pixels), double(pixels)}, color);
    return context.makeImage();
}

// The index gives both identifiers and the cell, four to a row: 5 becomes placement 505 and
// application 5 at {1, 1}.
inline ResolvedBlockApplication blockApplication(int n, std::string name,
                                                 graphics::Color color = graphics::Color::sRGB(0.2, 0.5, 0.9)) {
    AppItem item;
    // The path is built before `name` is moved from, since a moved-from string no longer holds a
    // known value.
    item.url = foundation::FileUrl::fromPath("/Applications/" + name + ".app");
    item.name = std::move(name);
    item.cachedIconImage = solidIcon(color);
    return {BlockApplicationPlacement{placementID(500 + n), appID(n), {n % 4, n / 4}},
            ResolvedDashboardApplication{appID(n), std::move(item)}};
}

inline std::vector<ResolvedBlockApplication> blockApplications(int count) {
    std::vector<ResolvedBlockApplication> list;
    // Names count from 1 and indices from 0, so "App 1" is application 0.
    for (int i = 0; i < count; ++i) list.push_back(blockApplication(i, "App " + std::to_string(i + 1)));
    return list;
}

// A manual block drawn with `presentationKind` and `settings`.
inline DashboardBlockSnapshot blockSnapshot(std::string_view presentationKind, std::vector<ResolvedBlockApplication> apps,
                                            CompactBlockSettings settings = {}, std::string title = "Work") {
    DashboardBlockSnapshot snapshot;
    snapshot.record = block(1, BlockKinds::manualGroup);
    snapshot.record.title = std::move(title);
    // The kind is stored unchecked, which lets a test pass one that no renderer is registered for.
    snapshot.record.compactPresentation.kind = std::string(presentationKind);
    snapshot.record.compactPresentation.configuration = {1, settings.payloadData()};
    snapshot.applications = std::move(apps);
    snapshot.copyMetrics(DashboardSettings{});
    return snapshot;
}

}  // namespace vintrel::testing
