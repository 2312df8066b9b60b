/*
 * Supplies the shared content of a manual block, built on first use.
 */
#include "document/BlockContent.h"

namespace vintrel {

const BlockContent& BlockContent::manual() {
    static const BlockContent value{BlockSourceDescriptor::manual(), {}};
    return value;
}

}  // namespace vintrel
