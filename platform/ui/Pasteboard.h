#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vintrel::ui {

// Type names of pasteboard data. A file URL is stored as its absolute string and travels
// between programs as a one-line URI list; any other name travels as that MIME format.
namespace PasteboardType {
inline constexpr std::string_view fileURL = "text/uri-list";
}

// One dragged thing's data under one or more types, in the order they were written.
// Reference object; main thread only.
class PasteboardItem {
public:
    static std::shared_ptr<PasteboardItem> create() { return std::shared_ptr<PasteboardItem>(new PasteboardItem); }
    PasteboardItem(const PasteboardItem&) = delete;
    PasteboardItem& operator=(const PasteboardItem&) = delete;

    // Writing a type again replaces its bytes and keeps its place. False for an empty type.
    bool setData(std::string_view type, std::string bytes);
    // The bytes under `type`, or none.
    std::optional<std::string> data(std::string_view type) const;
    std::vector<std::string> types() const;

private:
    friend class Pasteboard;
    PasteboardItem() = default;
    std::vector<std::pair<std::string, std::string>> entries_;
    // Another program's offer: types known up front, bytes read through the pasteboard.
    std::vector<std::string> offeredTypes_;
    std::function<std::optional<std::string>(std::string_view, std::size_t)> reader_;
};

// The pasteboard of one drag: our own items, or another program's offer whose bytes are
// transferred only when a type is asked for, once per type (a failed read stays none).
class Pasteboard {
public:
    // Reads one type of another program's offer, or none when the transfer fails.
    using Reader = std::function<std::optional<std::string>(const std::string& type)>;

    static std::shared_ptr<Pasteboard> withItems(std::vector<std::shared_ptr<PasteboardItem>> items);
    static std::shared_ptr<Pasteboard> offered(std::vector<std::string> types, Reader reader);
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    // Every type of every item, first appearance first.
    std::vector<std::string> types() const;
    bool hasType(std::string_view type) const;
    const std::vector<std::shared_ptr<PasteboardItem>>& items() const { return items_; }
    // The first item's bytes under `type`; none when absent or longer than `maximumSize`.
    // Bytes over the size are dropped, not kept: a later ask answers none as well.
    std::optional<std::string> data(std::string_view type, std::size_t maximumSize) const;

private:
    Pasteboard() = default;
    std::optional<std::string> readOffered(std::string_view type, std::size_t maximumSize);

    std::vector<std::shared_ptr<PasteboardItem>> items_;
    Reader reader_;
    struct Read {
        std::string type;
        std::optional<std::string> bytes;
        bool tooLarge = false;
    };
    std::vector<Read> reads_;
};

}  // namespace vintrel::ui
