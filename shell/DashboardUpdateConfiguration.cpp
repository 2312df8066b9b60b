/*
 * Checks the two dictionary entries an updater needs, cheapest test first, and treats a missing or
 * malformed one as not configured.
 */
#include "shell/DashboardUpdateConfiguration.h"

#include "platform/foundation/Data.h"
#include "platform/system/UpdateFeed.h"
#include "shell/DashboardInfoDictionary.h"

namespace vintrel::DashboardUpdateConfiguration {

bool isConfigured(const foundation::PropertyList& info) {
    const auto feedURL = info.stringForKey(feedURLKey);
    const auto publicKey = info.stringForKey(publicKeyKey);
    if (!feedURL || !publicKey || !system::UpdateFeed::isHttpsURL(*feedURL)) return false;
    // Decoding can fail, so the result is tested before its size; 32 bytes take 44 base64
    // characters, padding included.
    const auto key = foundation::Data::fromBase64(*publicKey);
    return key && key->size() == 32;
}

bool isConfigured() { return isConfigured(DashboardInfoDictionary::main()); }

}  // namespace vintrel::DashboardUpdateConfiguration
