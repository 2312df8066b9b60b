#pragma once
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/Pasteboard.h"
#include "store/ApplicationDragPayload.h"

namespace vintrel::ApplicationDragPasteboard {

// The pasteboard item of an application drag: the payload's bytes under the private type
// first, then the application's file URL, so other programs see an ordinary file drag. A URL
// that is not a file URL, or none, adds nothing.
std::shared_ptr<ui::PasteboardItem> pasteboardItem(const ApplicationDragPayload& payload,
                                                   std::optional<std::string_view> applicationURL);

// The payload a drag carries; none when absent, over 4096 bytes or not decodable.
std::optional<ApplicationDragPayload> payload(const ui::Pasteboard& pasteboard);

}  // namespace vintrel::ApplicationDragPasteboard
