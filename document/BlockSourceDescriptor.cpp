/*
 * Provides the shared descriptors of the three built-in source kinds, chooses a symbol for any
 * source, and rewrites the older recent-applications source as an all-applications one.
 */
#include "document/BlockSourceDescriptor.h"

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"

namespace vintrel {

const BlockSourceDescriptor& BlockSourceDescriptor::manual() {
    static const BlockSourceDescriptor value{std::string(BlockKinds::manualSource), BlockConfigurationPayload::empty()};
    return value;
}

const BlockSourceDescriptor& BlockSourceDescriptor::recentApplications() {
    static const BlockSourceDescriptor value{std::string(BlockKinds::recentApplicationsSource),
                                             BlockConfigurationPayload::empty()};
    return value;
}

const BlockSourceDescriptor& BlockSourceDescriptor::allApplications() {
    static const BlockSourceDescriptor value{std::string(BlockKinds::allApplicationsSource),
                                             BlockConfigurationPayload::empty()};
    return value;
}

// Looks at the kind alone, not the payload, so an all-applications source sorted by recent use
// still gets "sparkles".
std::string BlockSourceDescriptor::systemImage() const {
    if (kind == BlockKinds::manualSource) return "hand.draw";
    if (kind == BlockKinds::recentApplicationsSource) return "clock.arrow.circlepath";
    // All applications, and any kind a newer version may add, share one symbol.
    return "sparkles";
}

// Leaves this descriptor untouched and returns a copy for any other kind, so migrating twice gives
// the same result as once.
BlockSourceDescriptor BlockSourceDescriptor::migratingLegacyRecentApplications() const {
    if (kind != BlockKinds::recentApplicationsSource) return *this;
    // Recent use moves from the kind into the sort order; the old payload is not carried over.
    AllApplicationsBlockSettings settings(false, ApplicationBlockSortOrder::recentlyUsed, {});
    return BlockSourceDescriptor{std::string(BlockKinds::allApplicationsSource), settings.configuration()};
}

}  // namespace vintrel
