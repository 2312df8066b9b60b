/*
 * Holds three built-in looks as shared constants, each made of its kind text and the empty
 * payload, so a block that takes one starts with default options.
 */
#include "document/BlockPresentationDescriptor.h"

#include "document/BlockKinds.h"

namespace vintrel {

const BlockPresentationDescriptor& BlockPresentationDescriptor::compactGrid() {
    // Built on the first call, as empty() builds its own value, so static initialisers elsewhere
    // may call this in any order.
    static const BlockPresentationDescriptor value{std::string(BlockKinds::compactGrid), BlockConfigurationPayload::empty()};
    return value;
}

const BlockPresentationDescriptor& BlockPresentationDescriptor::compactStandardGroup() {
    static const BlockPresentationDescriptor value{std::string(BlockKinds::compactStandardGroup),
                                                   BlockConfigurationPayload::empty()};
    return value;
}

const BlockPresentationDescriptor& BlockPresentationDescriptor::expandedGrid() {
    static const BlockPresentationDescriptor value{std::string(BlockKinds::expandedGrid), BlockConfigurationPayload::empty()};
    return value;
}

}  // namespace vintrel
