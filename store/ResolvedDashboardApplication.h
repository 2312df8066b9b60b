#pragma once
#include "catalog/AppItem.h"
#include "document/Identifier.h"

namespace vintrel {

// A reference of the document together with the installed application it resolved to.
struct ResolvedDashboardApplication {
    ApplicationID id;
    AppItem application;
};

}  // namespace vintrel
