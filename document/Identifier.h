#pragma once
#include <compare>
#include <functional>
#include <string>

#include "platform/foundation/Uuid.h"

namespace vintrel {

// A UUID with a tag, so that one kind of identifier is never accepted where another is
// expected. The four identifier types below share this shape.
template <class Tag>
struct Identifier {
    foundation::Uuid rawValue;

    Identifier() = default;  // the nil UUID; real identifiers come from random() or a stored text
    explicit Identifier(const foundation::Uuid& raw) : rawValue(raw) {}

    static Identifier random() { return Identifier(foundation::Uuid::random()); }

    // Upper-case hyphenated text: the form written to files and used to break ties.
    std::string uuidString() const { return rawValue.uuidString(); }

    friend bool operator==(const Identifier&, const Identifier&) = default;
    // Byte order of the UUID equals the order of its fixed-width upper-case text, so this is
    // the "compare the UUID texts" order that stable tie-breaks rely on.
    friend auto operator<=>(const Identifier&, const Identifier&) = default;
};

struct ApplicationIDTag {};
struct PageIDTag {};
struct PlacementIDTag {};
struct BlockIDTag {};

using ApplicationID = Identifier<ApplicationIDTag>;
using PageID = Identifier<PageIDTag>;
using PlacementID = Identifier<PlacementIDTag>;  // shared by page placements and manual-block cells
using BlockID = Identifier<BlockIDTag>;

}  // namespace vintrel

template <class Tag>
struct std::hash<vintrel::Identifier<Tag>> {
    std::size_t operator()(const vintrel::Identifier<Tag>& id) const noexcept {
        return std::hash<vintrel::foundation::Uuid>()(id.rawValue);
    }
};
