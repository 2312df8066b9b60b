/*
 * Builds the shared default payload once, on the first call, and returns a reference to it.
 */
#include "document/BlockConfigurationPayload.h"

namespace vintrel {

const BlockConfigurationPayload& BlockConfigurationPayload::empty() {
    static const BlockConfigurationPayload value{1, foundation::Data::fromString("{}")};
    return value;
}

}  // namespace vintrel
