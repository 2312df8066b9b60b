#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/Identifier.h"
#include "platform/foundation/Json.h"
#include "store/ApplicationDragSource.h"

namespace vintrel {

// What every application drag carries: the application's reference in the layout and where
// the drag started. Drags inside the launcher hand it over directly; system drags carry it
// as JSON under `pasteboardType`, beside the bundle's file URL.
struct ApplicationDragPayload {
    ApplicationID applicationID;
    std::optional<ApplicationDragSource> source;  // absent when the writer did not know it

    // The private pasteboard type every writer and reader of application drags shares.
    static constexpr std::string_view pasteboardType = "tessival.vintrel.application";
    // Pasteboard data above this many bytes is refused before any parsing: destinations read
    // the payload on every drag callback, and a real one is under 160 bytes.
    static constexpr std::size_t maximumPasteboardDataSize = 4096;

    // {"applicationID":{"rawValue":U},"source":{"placement":{"_0":{"rawValue":U}}}};
    // "source" only when present, {"search":{}} for the search results.
    foundation::Json json() const;
    // Throws DocumentDecodingError; keys that are not asked for are ignored, and a source
    // must name exactly one of its three cases.
    static ApplicationDragPayload fromJson(const foundation::Json& value);

    // The compact UTF-8 bytes stored under `pasteboardType`.
    std::string pasteboardData() const;
    // The payload in bytes read from a pasteboard; none for no data, more than
    // `maximumPasteboardDataSize` bytes, or anything that does not decode. Never throws: a
    // destination that gets none simply refuses the drag.
    static std::optional<ApplicationDragPayload> fromPasteboardData(std::optional<std::string_view> data);

    friend bool operator==(const ApplicationDragPayload&, const ApplicationDragPayload&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationDragPayload> {
    std::size_t operator()(const vintrel::ApplicationDragPayload& payload) const noexcept;
};
