/*
 * Decides whether a binary property list can be expanded by a parser without running outside its
 * bytes or past the given limits. Table::read checks the trailer first, and its bounds are what
 * make the later unchecked reads stay inside the buffer. Then every object is decoded on its own,
 * references are checked against the object count, and the graph is walked from the top object.
 * The order matters: each pass indexes by values that the pass before has proved to be in range.
 */
#include "platform/foundation/BinaryPropertyListCheck.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace vintrel::foundation {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

// Does no bounds check, so callers prove the range first; `width` is at most 8. The bytes 01 02
// give 1 * 256 + 2 = 258. Without the cast to unsigned char, a byte of 0x80 or more could be
// sign-extended and fill the upper bits with ones.
std::uint64_t readBigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// Stops at the maximum instead of wrapping, so a huge sum cannot come out small and slip under a
// limit.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// What the later passes need to know of one object.
struct Object {
    enum class Kind { scalar, string, container };
    Kind kind = Kind::scalar;
    bool holdsNul = false;     // a string with U+0000 in it
    std::size_t firstReference = 0;  // containers: where their references start
    std::uint64_t keyCount = 0;      // dictionaries: the first keyCount references are keys
    std::uint64_t referenceCount = 0;
};

class Table {
public:
    // Reads the trailer; nullopt when it cannot describe a table inside `bytes`.
    static std::optional<Table> read(std::string_view b) {
        if (b.size() < kHeaderSize + kTrailerSize) return std::nullopt;
        Table t;
        t.bytes_ = b;
        const std::size_t trailer = b.size() - kTrailerSize;
        t.offsetSize_ = static_cast<unsigned char>(b[trailer + 6]);
        t.referenceSize_ = static_cast<unsigned char>(b[trailer + 7]);
        t.objectCount_ = readBigEndian(b, trailer + 8, 8);
        t.topObject_ = readBigEndian(b, trailer + 16, 8);
        const std::uint64_t tableOffset = readBigEndian(b, trailer + 24, 8);
        // Sizes are checked before the division below, which a zero offset size would break, and
        // before any read wider than 64 bits can happen.
        if (t.offsetSize_ < 1 || t.offsetSize_ > 8 || t.referenceSize_ < 1 || t.referenceSize_ > 8) return std::nullopt;
        if (tableOffset < kHeaderSize || tableOffset > trailer) return std::nullopt;
        t.tableOffset_ = static_cast<std::size_t>(tableOffset);
        // Dividing the room avoids a product that could overflow. In a 100-byte file the trailer
        // starts at 68; with the table at 60 and 1-byte offsets, at most 8 objects are accepted.
        if (t.objectCount_ == 0 || t.objectCount_ > (trailer - t.tableOffset_) / t.offsetSize_) return std::nullopt;
        if (t.topObject_ >= t.objectCount_) return std::nullopt;
        return t;
    }

    std::uint64_t objectCount() const { return objectCount_; }
    std::uint64_t topObject() const { return topObject_; }

    // The object at `index` of the offset table, checked on its own (its references are
    // checked against the other objects later).
    std::optional<Object> object(std::uint64_t index) const {
        // `index` must be below objectCount(); read() has made sure that so many entries fit
        // before the trailer.
        const std::uint64_t offset = readBigEndian(bytes_, tableOffset_ + index * offsetSize_, offsetSize_);
        // Objects lie between the header and the offset table.
        if (offset < kHeaderSize || offset >= tableOffset_) return std::nullopt;
        std::size_t at = static_cast<std::size_t>(offset);
        const unsigned char marker = byte(at++);
        // The high nibble is the type and the low one a size or count: 0xD3 is a dictionary with
        // three entries.
        const unsigned type = marker >> 4, size = marker & 0xF;
        switch (type) {
        case 0x0:  // only false and true: the parser has no value for null or fill
            if (marker != 0x08 && marker != 0x09) return std::nullopt;
            return Object{};
        case 0x1:  // integers of 1, 2, 4, 8 or 16 bytes
            // The nibble is a power of two, so 4 means 16 bytes and anything above is refused.
            return size <= 4 && fits(at, std::uint64_t{1} << size) ? std::optional(Object{}) : std::nullopt;
        case 0x2:  // reals of 4 or 8 bytes
            return (size == 2 || size == 3) && fits(at, std::uint64_t{1} << size) ? std::optional(Object{}) : std::nullopt;
        case 0x3:  // dates: one 8-byte real
            return marker == 0x33 && fits(at, 8) ? std::optional(Object{}) : std::nullopt;
        case 0x8:  // keyed-archive identifiers of 1, 2, 4 or 8 bytes
            return (size == 0 || size == 1 || size == 3 || size == 7) && fits(at, size + 1) ? std::optional(Object{})
                                                                                           : std::nullopt;
        case 0x4:
        case 0x5:
        case 0x6:
        case 0xA:
        case 0xC:
        case 0xD:
            break;
        default:
            return std::nullopt;
        }

        // The remaining types carry a count, and this call moves `at` past an extended one, so the
        // contents start at `at` from here on.
        auto count = length(size, at);
        if (!count) return std::nullopt;
        switch (type) {
        case 0x4:
            return fits(at, *count) ? std::optional(Object{}) : std::nullopt;
        case 0x5:
            return asciiString(at, *count);
        case 0x6:
            return utf16String(at, *count);
        default: {
            // A dictionary stores all its keys and then all its values, so three entries make six
            // references, the first three being keys. A count too large to double becomes the
            // maximum, which the next check always refuses.
            const std::uint64_t references = type == 0xD ? (*count > UINT64_MAX / 2 ? UINT64_MAX : *count * 2) : *count;
            // Proves the whole reference array lies before the offset table, which reference()
            // relies on when it reads without a check.
            if (references > (tableOffset_ - at) / referenceSize_) return std::nullopt;
            Object container;
            container.kind = Object::Kind::container;
            container.firstReference = at;
            container.referenceCount = references;
            container.keyCount = type == 0xD ? *count : 0;
            return container;
        }
        }
    }

    // Needs k below the container's referenceCount.
    std::uint64_t reference(const Object& container, std::uint64_t k) const {
        return readBigEndian(bytes_, container.firstReference + k * referenceSize_, referenceSize_);
    }

private:
    unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    // Compares with the room left instead of adding, since `at + length` could wrap for a length
    // near the top of 64 bits. Zero bytes still fit right at the table.
    bool fits(std::size_t at, std::uint64_t length) const { return at <= tableOffset_ && length <= tableOffset_ - at; }

    // A length in the marker's low nibble, or (0xF) in the integer object that follows it.
    std::optional<std::uint64_t> length(unsigned size, std::size_t& at) const {
        // Counts up to 14 sit in the nibble itself and leave `at` alone. For the bytes 5F 10 14,
        // the marker 10 announces one byte, the count is 20, and `at` moves on by 2.
        if (size != 0xF) return size;
        if (!fits(at, 1)) return std::nullopt;
        const unsigned char intMarker = byte(at);
        // Integers wider than 8 bytes are refused because the count must fit in 64 bits.
        if ((intMarker >> 4) != 0x1 || (intMarker & 0xF) > 3) return std::nullopt;
        const std::size_t width = std::size_t{1} << (intMarker & 0xF);
        if (!fits(at + 1, width)) return std::nullopt;
        const std::uint64_t value = readBigEndian(bytes_, at + 1, width);
        at += 1 + width;
        return value;
    }

    std::optional<Object> asciiString(std::size_t at, std::uint64_t count) const {
        if (!fits(at, count)) return std::nullopt;
        Object string;
        string.kind = Object::Kind::string;
        for (std::size_t k = at; k < at + count; ++k) {
            if (byte(k) >= 0x80) return std::nullopt;
            if (byte(k) == 0) string.holdsNul = true;
        }
        return string;
    }

    std::optional<Object> utf16String(std::size_t at, std::uint64_t units) const {
        // The count is in 16-bit units, so the room is halved rather than the count doubled.
        if (units > (tableOffset_ - std::min(at, tableOffset_)) / 2) return std::nullopt;
        Object string;
        string.kind = Object::Kind::string;
        for (std::uint64_t k = 0; k < units; ++k) {
            const auto unit = readBigEndian(bytes_, at + 2 * k, 2);
            if (unit == 0) string.holdsNul = true;
            // A low surrogate seen here has no high one before it, because a valid pair is
            // consumed whole below.
            if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;  // a low surrogate alone
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // Steps onto the second half of the pair, so D83D DE00 uses two units; a high
                // surrogate as the last unit fails.
                if (++k == units) return std::nullopt;
                const auto low = readBigEndian(bytes_, at + 2 * k, 2);
                if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            }
        }
        return string;
    }

    std::string_view bytes_;
    std::size_t offsetSize_ = 0, referenceSize_ = 0, tableOffset_ = 0;
    std::uint64_t objectCount_ = 0, topObject_ = 0;
};

// Every reference names an object of the table; every dictionary key is a string without U+0000.
bool referencesAreSound(const Table& table, const std::vector<Object>& objects) {
    for (const Object& object : objects) {
        for (std::uint64_t k = 0; k < object.referenceCount; ++k) {
            const std::uint64_t target = table.reference(object, k);
            if (target >= objects.size()) return false;
            if (k < object.keyCount) {
                const Object& key = objects[static_cast<std::size_t>(target)];
                if (key.kind != Object::Kind::string || key.holdsNul) return false;
            }
        }
    }
    return true;
}

// Walks the graph from the top object without recursion, as the parser will expand it: every
// path within maxDepth containers, no container inside itself, at most maxExpandedValues values.
bool expansionIsWithin(const Table& table, const std::vector<Object>& objects, const BinaryPropertyListLimits& limits) {
    constexpr int kUnknown = -1, kOpen = -2;
    // Also marks progress: kUnknown is not visited, kOpen is on the stack now, and 0 or more is
    // finished. A finished object is reused and never walked again, so the work grows with the
    // number of references, not with the expanded size.
    std::vector<int> height(objects.size(), kUnknown);  // containers deep below and including an object
    std::vector<std::uint64_t> weight(objects.size(), 0);  // values the object expands to
    struct Frame {
        std::uint64_t object;
        std::uint64_t next = 0;
        int deepestChild = 0;
        std::uint64_t weight = 1;
    };
    std::vector<Frame> stack;

    auto finishScalar = [&](std::uint64_t index) {
        height[index] = 0;
        weight[index] = 1;
    };
    auto enter = [&](std::uint64_t index) -> bool {
        if (objects[index].kind != Object::Kind::container) {
            finishScalar(index);
            return true;
        }
        // The stack holds the containers on the current path, so with a limit of 64 the 65th is
        // refused.
        if (static_cast<int>(stack.size()) >= limits.maxDepth) return false;
        height[index] = kOpen;
        stack.push_back({index});
        return true;
    };
    auto absorb = [&](Frame& frame, std::uint64_t child) -> bool {
        // A finished child may be reached again on a deeper path than before, so its height is
        // added to the current depth: 60 open containers and a child of height 5 make 65, over a
        // limit of 64.
        if (static_cast<int>(stack.size()) + height[child] > limits.maxDepth) return false;
        frame.deepestChild = std::max(frame.deepestChild, height[child]);
        // Counts a shared child once per reference. Arrays that each refer twice to the next give
        // 3, 7, 15 and so on; 19 such levels over one scalar reach 1,048,575, above the default
        // million.
        frame.weight = saturatingAdd(frame.weight, weight[child]);
        return frame.weight <= limits.maxExpandedValues;
    };

    if (!enter(table.topObject())) return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Object& container = objects[frame.object];
        if (frame.next == container.referenceCount) {
            // Copied because pop_back destroys the frame. An empty container ends with height 1
            // and weight 1.
            const Frame finished = frame;
            stack.pop_back();
            height[finished.object] = finished.deepestChild + 1;
            weight[finished.object] = finished.weight;
            if (!stack.empty() && !absorb(stack.back(), finished.object)) return false;
            continue;
        }
        const std::uint64_t child = table.reference(container, frame.next++);
        // An open child is an ancestor on the current path, so following it would never end.
        if (height[child] == kOpen) return false;  // a container that holds itself
        if (height[child] >= 0) {
            if (!absorb(frame, child)) return false;
            continue;
        }
        if (!enter(child)) return false;
        // A container is absorbed when it finishes, a scalar right away. This uses stack.back()
        // because a push inside enter may have moved the stack's storage and left `frame`
        // dangling.
        if (objects[child].kind != Object::Kind::container && !absorb(stack.back(), child)) return false;
    }
    // Covers a top object without children, whose weight never passed through absorb.
    return weight[table.topObject()] <= limits.maxExpandedValues;
}

}  // namespace

bool binaryPropertyListIsSound(std::string_view bytes, const BinaryPropertyListLimits& limits) {
    auto table = Table::read(bytes);
    if (!table) return false;
    std::vector<Object> objects;
    // The count is bounded by the file's size in Table::read, so a false count cannot ask for a
    // huge allocation.
    objects.reserve(static_cast<std::size_t>(table->objectCount()));
    for (std::uint64_t index = 0; index < table->objectCount(); ++index) {
        auto object = table->object(index);
        if (!object) return false;
        objects.push_back(*object);
    }
    return referencesAreSound(*table, objects) && expansionIsWithin(*table, objects, limits);
}

}  // namespace vintrel::foundation
