/*
 * Holds the data of one drag behind a single interface, whether the bytes are ours or come from
 * another program. withItems wraps items that already exist, while offered makes one item that
 * knows its type names but fetches bytes on demand. Reads of an offer, asked of the item or of the
 * pasteboard, end in readOffered, which calls the Reader and records the outcome in reads_.
 */
#include "platform/ui/Pasteboard.h"

#include <algorithm>

namespace vintrel::ui {

bool PasteboardItem::setData(std::string_view type, std::string bytes) {
    if (type.empty()) return false;
    for (auto& [t, b] : entries_)
        if (t == type) {
            b = std::move(bytes);
            return true;
        }
    entries_.emplace_back(std::string(type), std::move(bytes));
    return true;
}

std::optional<std::string> PasteboardItem::data(std::string_view type) const {
    for (const auto& [t, b] : entries_)
        if (t == type) return b;
    // Bytes written here win over an offer. npos sets no size limit, so a read made this way drops
    // nothing for being too long.
    if (reader_ && std::find(offeredTypes_.begin(), offeredTypes_.end(), type) != offeredTypes_.end())
        return reader_(type, std::string::npos);
    return std::nullopt;
}

std::vector<std::string> PasteboardItem::types() const {
    std::vector<std::string> result = offeredTypes_;
    for (const auto& entry : entries_) result.push_back(entry.first);
    return result;
}

std::shared_ptr<Pasteboard> Pasteboard::withItems(std::vector<std::shared_ptr<PasteboardItem>> items) {
    auto pasteboard = std::shared_ptr<Pasteboard>(new Pasteboard);
    // Null entries are left out because types, hasType and data dereference the items without a
    // check.
    for (auto& item : items)
        if (item) pasteboard->items_.push_back(std::move(item));
    return pasteboard;
}

std::shared_ptr<Pasteboard> Pasteboard::offered(std::vector<std::string> types, Reader reader) {
    auto pasteboard = std::shared_ptr<Pasteboard>(new Pasteboard);
    pasteboard->reader_ = std::move(reader);
    auto item = PasteboardItem::create();
    for (auto& type : types)
        if (!type.empty() && std::find(item->offeredTypes_.begin(), item->offeredTypes_.end(), type) == item->offeredTypes_.end())
            item->offeredTypes_.push_back(std::move(type));
    // The item reads through the pasteboard, so both share one transfer per type.
    std::weak_ptr<Pasteboard> weak = pasteboard;
    // The pasteboard owns the item, so a strong capture would form a cycle and neither would be
    // freed. Once the pasteboard is gone, an item still held elsewhere answers none.
    item->reader_ = [weak](std::string_view type, std::size_t maximumSize) -> std::optional<std::string> {
        if (auto p = weak.lock()) return p->readOffered(type, maximumSize);
        return std::nullopt;
    };
    pasteboard->items_.push_back(std::move(item));
    return pasteboard;
}

std::vector<std::string> Pasteboard::types() const {
    std::vector<std::string> result;
    for (const auto& item : items_)
        for (auto& type : item->types())
            if (std::find(result.begin(), result.end(), type) == result.end()) result.push_back(std::move(type));
    return result;
}

bool Pasteboard::hasType(std::string_view type) const {
    for (const auto& item : items_) {
        const auto types = item->types();
        if (std::find(types.begin(), types.end(), type) != types.end()) return true;
    }
    return false;
}

std::optional<std::string> Pasteboard::data(std::string_view type, std::size_t maximumSize) const {
    if (items_.empty()) return std::nullopt;
    const auto& item = *items_.front();
    // Only an item made by offered has a reader_. The const_cast is needed because the read adds
    // to reads_ from a const method.
    if (item.reader_) return const_cast<Pasteboard*>(this)->readOffered(type, maximumSize);
    auto bytes = item.data(type);
    if (!bytes || bytes->size() > maximumSize) return std::nullopt;
    return bytes;
}

std::optional<std::string> Pasteboard::readOffered(std::string_view type, std::size_t maximumSize) {
    const auto& offered = items_.front()->offeredTypes_;
    if (std::find(offered.begin(), offered.end(), type) == offered.end()) return std::nullopt;
    auto read = std::find_if(reads_.begin(), reads_.end(), [&](const Read& r) { return r.type == type; });
    if (read == reads_.end()) {
        // A failed or absent reader is recorded too, as an entry without bytes, so the search
        // above prevents a second transfer.
        Read fresh{std::string(type), reader_ ? reader_(std::string(type)) : std::nullopt, false};
        reads_.push_back(std::move(fresh));
        read = std::prev(reads_.end());
    }
    if (read->tooLarge || !read->bytes) return std::nullopt;
    if (read->bytes->size() > maximumSize) {
        // The mark outlasts this call's limit: 10 bytes asked for with a limit of 4 are freed, and
        // a later ask with a limit of 100 still gets none.
        read->tooLarge = true;
        read->bytes.reset();
        return std::nullopt;
    }
    return read->bytes;
}

}  // namespace vintrel::ui
