/*
 * Turns an application drag into a pasteboard item and reads it back, with both directions using
 * the same private type.
 */
#include "ui-kit/ApplicationDragPasteboard.h"

#include "platform/foundation/FileUrl.h"

namespace vintrel::ApplicationDragPasteboard {

std::shared_ptr<ui::PasteboardItem> pasteboardItem(const ApplicationDragPayload& payload,
                                                   std::optional<std::string_view> applicationURL) {
    auto item = ui::PasteboardItem::create();
    item->setData(ApplicationDragPayload::pasteboardType, payload.pasteboardData());
    if (applicationURL)
        if (auto url = foundation::FileUrl::parse(*applicationURL))
            item->setData(ui::PasteboardType::fileURL, url->absoluteString());
    return item;
}

std::optional<ApplicationDragPayload> payload(const ui::Pasteboard& pasteboard) {
    // The size limit is applied in the read, so oversized data never reaches the decoder.
    auto data = pasteboard.data(ApplicationDragPayload::pasteboardType, ApplicationDragPayload::maximumPasteboardDataSize);
    if (!data) return std::nullopt;
    return ApplicationDragPayload::fromPasteboardData(*data);
}

}  // namespace vintrel::ApplicationDragPasteboard
