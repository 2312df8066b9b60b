#include "platform/foundation/PropertyList.h"

#include <fcntl.h>

#include <plist/plist.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/foundation/BinaryPropertyListCheck.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"

namespace vintrel::foundation {
namespace {

// The parser we use recurses once per nesting level, both for XML and for the binary form, and
// so does its clean-up; a file nested a hundred thousand levels deep would overflow the stack.
// The XML pre-check refuses such input before the parser sees it; binary input gets a full
// structural check (BinaryPropertyListCheck), since the parser aborts on some damaged tables.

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
    const bool sound = binary ? binaryPropertyListIsSound(bytes, {.maxDepth = kMaxDepth, .maxExpandedValues = kMaxValues})
                              : xmlNestingWithin(bytes, kMaxDepth);
    if (!sound) return std::nullopt;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    else
        plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    PlistHandle owner(root);
    return convert(root, 1);
}

std::optional<PropertyList> PropertyList::read(const std::string& path) { return readAt(AT_FDCWD, path, path); }

std::optional<PropertyList> PropertyList::readAt(int folderDescriptor, const std::string& relativePath,
                                                 const std::string& path) {
    Data bytes;
    try {
        bytes = fs::readFileAt(folderDescriptor, relativePath, kMaxFileSize, path);
    } catch (const FileError& error) {
        // A missing file is common (a folder that is no bundle); anything else is worth a line.
        if (error.errorNumber() != ENOENT && error.errorNumber() != ENOTDIR) log(error.what());
        return std::nullopt;
    }
    auto value = parse(bytes.stringView());
    if (!value) log("The property list \"" + path + "\" is damaged or not supported; it is ignored");
    return value;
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
