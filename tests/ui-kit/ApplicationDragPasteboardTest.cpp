/*
 * Sends a dragged application through a pasteboard item and back: a payload is stored with an
 * optional URL, the item's types and bytes are inspected, and the payload is read again from a
 * pasteboard holding that item. A second test feeds the reader padded data to fix its size limit,
 * and then an empty pasteboard.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Pasteboard.h"
#include "ui-kit/ApplicationDragPasteboard.h"

namespace vintrel {
namespace {

const ApplicationDragPayload fromSearch{ApplicationID::random(), ApplicationDragSource::search()};

TEST(ApplicationDragPasteboardTest, TheItemCarriesThePayloadFirstAndAFileUrlOnlyWhenGivenOne) {
    struct Case {
        std::optional<std::string_view> url;
        std::vector<std::string> types;
    };
    const std::string privateType(ApplicationDragPayload::pasteboardType);
    // An https address gives the same single type as no address; the vectors are compared whole,
    // so order counts too.
    const std::vector<Case> cases{
        {std::nullopt, {privateType}},
        {"https://example.org/Notes.app", {privateType}},
        {"file:///Applications/Notes.app/", {privateType, "text/uri-list"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url.value_or("none")));
        auto item = ApplicationDragPasteboard::pasteboardItem(fromSearch, c.url);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->types(), c.types);
        EXPECT_EQ(item->data(privateType), fromSearch.pasteboardData());
        if (c.types.size() == 2) {
            EXPECT_EQ(item->data("text/uri-list"), std::string(*c.url));
        }
        auto read = ApplicationDragPasteboard::payload(*ui::Pasteboard::withItems({item}));
        EXPECT_EQ(read, fromSearch);
    }
}

TEST(ApplicationDragPasteboardTest, ThePayloadIsReadUpTo4096Bytes) {
    const std::string json = fromSearch.pasteboardData();
    for (std::size_t size : {std::size_t(4096), std::size_t(4097)}) {
        SCOPED_TRACE(size);
        auto item = ui::PasteboardItem::create();
        // Trailing spaces do not change what JSON means, so length alone separates the two runs.
        // The payload must be shorter than 4096 bytes, or the subtraction would wrap round.
        item->setData(ApplicationDragPayload::pasteboardType, json + std::string(size - json.size(), ' '));
        auto read = ApplicationDragPasteboard::payload(*ui::Pasteboard::withItems({item}));
        EXPECT_EQ(read.has_value(), size == 4096);
    }
    EXPECT_EQ(ApplicationDragPasteboard::payload(*ui::Pasteboard::withItems({})), std::nullopt);
}

}  // namespace
}  // namespace vintrel
