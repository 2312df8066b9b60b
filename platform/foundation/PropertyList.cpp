#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/foundation/FileSystem.h"

namespace vintrel::foundation {
namespace {

// The parser we use recurses once per nesting level, both for XML and for the binary form, and
// so does its clean-up; a file nested a hundred thousand levels deep would overflow the stack.
// These pre-checks refuse such input before the parser sees it.

// Counts open <array> and <dict> elements. Anything that only looks like a tag (inside a
// comment, say) counts too, which can only make us refuse absurd input, never accept it.
bool xmlNestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        ++i;
        bool closing = i < text.size() && text[i] == '/';
        if (closing) ++i;
        std::size_t nameEnd = i;
        while (nameEnd < text.size() && text[nameEnd] >= 'a' && text[nameEnd] <= 'z') ++nameEnd;
        std::string_view name = text.substr(i, nameEnd - i);
        if (name != "array" && name != "dict") continue;
        std::size_t tagEnd = text.find('>', nameEnd);
        if (tagEnd == std::string_view::npos) return true;  // unterminated: the parser refuses it
        bool selfClosing = tagEnd > 0 && text[tagEnd - 1] == '/';
        if (closing) {
            if (depth > 0) --depth;
        } else if (!selfClosing && ++depth > maxDepth) {
            return false;
        }
        i = tagEnd + 1;
    }
    return true;
}

std::uint64_t readBigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// Walks the object graph of a binary property list from its top object, without recursion,
// and answers whether every path stays within `maxDepth` containers and no container holds
// itself. Anything it cannot make sense of is refused.
bool binaryNestingWithin(std::string_view b, int maxDepth) {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (b.size() < kHeader + kTrailer) return false;
    const std::size_t trailer = b.size() - kTrailer;
    const std::size_t offsetSize = static_cast<unsigned char>(b[trailer + 6]);
    const std::size_t refSize = static_cast<unsigned char>(b[trailer + 7]);
    const std::uint64_t objectCount = readBigEndian(b, trailer + 8, 8);
    const std::uint64_t topObject = readBigEndian(b, trailer + 16, 8);
    const std::uint64_t tableOffset = readBigEndian(b, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
    if (objectCount == 0 || objectCount > b.size() || topObject >= objectCount) return false;
    if (tableOffset < kHeader || tableOffset > trailer || (trailer - tableOffset) / offsetSize < objectCount)
        return false;

    auto objectOffset = [&](std::uint64_t object) -> std::optional<std::size_t> {
        std::uint64_t offset = readBigEndian(b, tableOffset + object * offsetSize, offsetSize);
        if (offset < kHeader || offset >= tableOffset) return std::nullopt;
        return static_cast<std::size_t>(offset);
    };
    // The references a container holds: where they start and how many there are.
    struct Children {
        bool container = false;
        std::size_t first = 0;
        std::uint64_t count = 0;
    };
    auto childrenOf = [&](std::size_t offset) -> std::optional<Children> {
        unsigned char marker = static_cast<unsigned char>(b[offset]);
        unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) return Children{};
        std::size_t at = offset + 1;
        std::uint64_t count = marker & 0xF;
        if (count == 0xF) {
            if (at >= tableOffset) return std::nullopt;
            unsigned char intMarker = static_cast<unsigned char>(b[at]);
            std::size_t width = std::size_t{1} << (intMarker & 0xF);
            if ((intMarker >> 4) != 1 || width > 8 || tableOffset - at - 1 < width) return std::nullopt;
            count = readBigEndian(b, at + 1, width);
            at += 1 + width;
        }
        if (type == 0xD) {
            if (count > std::numeric_limits<std::uint64_t>::max() / 2) return std::nullopt;
            count *= 2;  // keys, then values
        }
        if (count > (tableOffset - at) / refSize) return std::nullopt;
        return Children{true, at, count};
    };

    // height: how many containers deep an object's contents go (0 for a scalar), once known.
    constexpr int kUnknown = -1, kOpen = -2;
    std::vector<int> height(static_cast<std::size_t>(objectCount), kUnknown);
    struct Frame {
        std::uint64_t object;
        Children children;
        std::uint64_t next;
        int deepestChild;
    };
    std::vector<Frame> stack;
    auto enter = [&](std::uint64_t object) -> bool {
        auto offset = objectOffset(object);
        if (!offset) return false;
        auto children = childrenOf(*offset);
        if (!children) return false;
        if (!children->container) {
            height[object] = 0;
            return true;
        }
        if (static_cast<int>(stack.size()) >= maxDepth) return false;
        height[object] = kOpen;
        stack.push_back({object, *children, 0, 0});
        return true;
    };
    if (!enter(topObject)) return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.count) {
            int finished = frame.deepestChild + 1;
            height[frame.object] = finished;
            stack.pop_back();
            if (!stack.empty()) stack.back().deepestChild = std::max(stack.back().deepestChild, finished);
            continue;
        }
        std::uint64_t child = readBigEndian(b, frame.children.first + frame.next * refSize, refSize);
        ++frame.next;
        if (child >= objectCount) return false;
        int known = height[child];
        if (known == kOpen) return false;  // a container that holds itself
        if (known >= 0) {
            if (static_cast<int>(stack.size()) + known > maxDepth) return false;
            frame.deepestChild = std::max(frame.deepestChild, known);
            continue;
        }
        if (!enter(child)) return false;
    }
    return true;
}

// Deleter for the parser's trees.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

// `depth` counts the containers around `node`, itself included when it is one.
std::optional<PropertyList> convert(plist_t node, int depth) {
    plist_type type = plist_get_node_type(node);
    if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth > PropertyList::kMaxDepth) return std::nullopt;
    switch (type) {
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return PropertyList::string(text ? std::string(text, length) : std::string());
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The parser keeps negative integers as their two's-complement bit pattern.
        std::int64_t signedValue;
        std::memcpy(&signedValue, &value, sizeof value);
        return PropertyList::integer(signedValue);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyList::real(value);
    }
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyList::boolean(value != 0);
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);  // seconds since 2001-01-01, as our Date
        return PropertyList::date(Date(seconds + microseconds / 1e6));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        std::vector<std::uint8_t> copy;
        if (bytes) copy.assign(bytes, bytes + length);
        return PropertyList::data(Data(std::move(copy)));
    }
    case PLIST_ARRAY: {
        PropertyList::Array items;
        std::uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            plist_t item = plist_array_get_item(node, k);
            if (!item) return std::nullopt;
            auto value = convert(item, depth + 1);
            // Only a kind we do not model (a UID) comes back empty here; it is left out.
            if (!value) continue;
            items.push_back(std::move(*value));
        }
        return PropertyList::array(std::move(items));
    }
    case PLIST_DICT: {
        PropertyList::Dictionary entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator) return std::nullopt;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            std::string keyText = key ? key : "";
            std::free(key);
            auto converted = convert(value, depth + 1);
            if (converted) entries.insert_or_assign(std::move(keyText), std::move(*converted));
        }
        std::free(iterator);
        return PropertyList::dictionary(std::move(entries));
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

std::optional<PropertyList> PropertyList::parse(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxFileSize) return std::nullopt;
    const bool binary = bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00";
    if (binary ? !binaryNestingWithin(bytes, kMaxDepth) : !xmlNestingWithin(bytes, kMaxDepth)) return std::nullopt;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    else
        plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    PlistHandle owner(root);
    return convert(root, 1);
}

std::optional<PropertyList> PropertyList::read(const std::string& path) {
    // Only regular files: reading a FIFO or a device placed in a bundle would block or never end.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    try {
        Data bytes = fs::readFile(path, kMaxFileSize);
        return parse(bytes.stringView());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> PropertyList::integerValue() const {
    if (auto* v = std::get_if<std::int64_t>(&value_)) return *v;
    return std::nullopt;
}

std::optional<double> PropertyList::realValue() const {
    if (auto* v = std::get_if<double>(&value_)) return *v;
    return std::nullopt;
}

std::optional<bool> PropertyList::booleanValue() const {
    if (auto* v = std::get_if<bool>(&value_)) return *v;
    return std::nullopt;
}

std::optional<Date> PropertyList::dateValue() const {
    if (auto* v = std::get_if<Date>(&value_)) return *v;
    return std::nullopt;
}

const PropertyList::Array* PropertyList::arrayValue() const {
    auto* v = std::get_if<std::shared_ptr<const Array>>(&value_);
    return v ? v->get() : nullptr;
}

const PropertyList::Dictionary* PropertyList::dictionaryValue() const {
    auto* v = std::get_if<std::shared_ptr<const Dictionary>>(&value_);
    return v ? v->get() : nullptr;
}

const PropertyList* PropertyList::valueForKey(std::string_view key) const {
    const Dictionary* entries = dictionaryValue();
    if (!entries) return nullptr;
    auto found = entries->find(key);
    return found == entries->end() ? nullptr : &found->second;
}

std::optional<std::string> PropertyList::stringForKey(std::string_view key) const {
    const PropertyList* value = valueForKey(key);
    if (!value || !value->stringValue()) return std::nullopt;
    return *value->stringValue();
}

bool operator==(const PropertyList& a, const PropertyList& b) {
    if (a.kind() != b.kind()) return false;
    if (auto* left = a.arrayValue()) return *left == *b.arrayValue();
    if (auto* left = a.dictionaryValue()) return *left == *b.dictionaryValue();
    return a.value_ == b.value_;
}

}  // namespace vintrel::foundation
