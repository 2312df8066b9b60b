#include "platform/graphics/ImageDecoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/foundation/FileSystem.h"
#include "platform/graphics/IcnsEntries.h"
#include "platform/graphics/ImagePrivate.h"

namespace vintrel::graphics {

namespace {

using Bytes = std::span<const std::uint8_t>;
using detail::IcnsImageEntry;

enum class Format { png, jpeg, icns, svg, xpm };

bool startsWith(Bytes bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// The format the bytes are in, among those we read; nullopt for anything else, whatever a
// decoder plugin would make of it.
std::optional<Format> formatOf(Bytes bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return Format::png;
    if (startsWith(bytes, "\xff\xd8\xff")) return Format::jpeg;
    if (detail::looksLikeIcns(bytes)) return Format::icns;
    // Text formats: XPM opens with its comment; SVG is XML whose root is <svg> (a prolog,
    // comments or a doctype may come first).
    std::size_t start = 0;
    if (startsWith(bytes, "\xef\xbb\xbf")) start = 3;
    while (start < bytes.size() && std::isspace(bytes[start])) ++start;
    const Bytes text = bytes.subspan(start);
    if (startsWith(text, "/* XPM */")) return Format::xpm;
    if (startsWith(text, "<")) {
        const std::string_view head(reinterpret_cast<const char*>(text.data()), std::min<std::size_t>(text.size(), 4096));
        if (head.find("<svg") != std::string_view::npos) return Format::svg;
    }
    return std::nullopt;
}

const char* qtFormatName(Format format) {
    switch (format) {
        case Format::png: return "png";
        case Format::jpeg: return "jpeg";
        case Format::icns: return "icns";
        case Format::svg: return "svg";
        case Format::xpm: return "xpm";
    }
    return "";
}

bool withinIconCap(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxDecodedIconSide && height <= kMaxDecodedIconSide;
}

// A reader bound to one format's decoder over bytes that stay alive while it reads.
class Reader {
public:
    Reader(Bytes bytes, Format format)
        : data_(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))),
          buffer_(&data_) {
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat(qtFormatName(format));
        reader_.setAutoDetectImageFormat(false);
        reader_.setAutoTransform(true);
    }
    QImageReader& operator*() { return reader_; }
    QImageReader* operator->() { return &reader_; }

private:
    QByteArray data_;
    QBuffer buffer_;
    QImageReader reader_;
};

// A single-image file (PNG, JPEG, SVG, XPM) within the icon cap: the header's size decides
// before any pixel is decoded; a vector image is drawn no larger than the cap.
QImage decodeSingleIcon(Bytes bytes, Format format) {
    Reader reader(bytes, format);
    if (!reader->canRead()) return {};
    QSize size = reader->size();
    if (!size.isValid() || size.isEmpty()) return {};
    if (format == Format::svg) {
        if (!withinIconCap(size.width(), size.height()))
            reader->setScaledSize(size.scaled(kMaxDecodedIconSide, kMaxDecodedIconSide, Qt::KeepAspectRatio));
    } else if (!withinIconCap(size.width(), size.height())) {
        return {};
    }
    return reader->read();
}

QImage decodeIcnsEntry(const IcnsImageEntry& entry) {
    if (entry.encoding == IcnsImageEntry::Encoding::jpeg2000 || !withinIconCap(entry.pixelWidth, entry.pixelHeight))
        return {};
    if (entry.encoding == IcnsImageEntry::Encoding::png) return decodeSingleIcon(entry.data, Format::png);
    // RLE and ARGB pixels: the ICNS decoder reads them from a file holding just this entry.
    const std::vector<std::uint8_t> single = detail::icnsFileHolding(entry);
    Reader reader(single, Format::icns);
    QImage image = reader->read();
    if (image.isNull() || !withinIconCap(image.width(), image.height())) return {};
    return image;
}

// The entries worth trying: decodable and within the cap.
std::vector<IcnsImageEntry> candidates(Bytes bytes) {
    auto entries = detail::icnsImageEntries(bytes);
    std::vector<IcnsImageEntry> usable;
    if (!entries) return usable;
    for (auto& entry : *entries)
        if (entry.encoding != IcnsImageEntry::Encoding::jpeg2000 && withinIconCap(entry.pixelWidth, entry.pixelHeight))
            usable.push_back(std::move(entry));
    return usable;
}

int shorterSide(const IcnsImageEntry& entry) { return std::min(entry.pixelWidth, entry.pixelHeight); }

// Index of the entry that best serves `target` (see decodeImage); the earlier one on ties.
std::size_t bestEntry(const std::vector<IcnsImageEntry>& entries, std::optional<int> target) {
    std::size_t largest = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (shorterSide(entries[i]) > shorterSide(entries[largest])) largest = i;
    if (!target) return largest;
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (shorterSide(entries[i]) >= *target && (!best || shorterSide(entries[i]) < shorterSide(entries[*best]))) best = i;
    return best.value_or(largest);
}

QImage decodeBestIcnsEntry(Bytes bytes, std::optional<int> target) {
    std::vector<IcnsImageEntry> entries = candidates(bytes);
    while (!entries.empty()) {
        const std::size_t index = bestEntry(entries, target);
        QImage image = decodeIcnsEntry(entries[index]);
        if (!image.isNull()) return image;
        entries.erase(entries.begin() + std::ptrdiff_t(index));
    }
    return {};
}

QImage decodeBytes(Bytes bytes, std::optional<int> target) {
    const auto format = formatOf(bytes);
    if (!format) return {};
    if (*format == Format::icns) return decodeBestIcnsEntry(bytes, target);
    return decodeSingleIcon(bytes, *format);
}

// The icon file's bytes, or nothing when it cannot be read or is too large to be an icon.
std::optional<foundation::Data> iconFileBytes(const std::string& path) {
    try {
        return foundation::fs::readFile(path, kMaxIconFileBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Bytes bytesOf(const foundation::Data& data) { return {data.bytes().data(), data.size()}; }

}  // namespace

Image decodeImage(const std::string& path, std::optional<int> targetPixelSize) {
    const auto data = iconFileBytes(path);
    if (!data) return {};
    return imageFromQImage(decodeBytes(bytesOf(*data), targetPixelSize));
}

Image decodeImage(const foundation::Data& data, std::optional<int> targetPixelSize) {
    return imageFromQImage(decodeBytes(bytesOf(data), targetPixelSize));
}

std::vector<Image> decodeRepresentations(const std::string& path) {
    std::vector<Image> result;
    const auto data = iconFileBytes(path);
    if (!data) return result;
    const Bytes bytes = bytesOf(*data);
    const auto format = formatOf(bytes);
    if (!format) return result;
    if (*format != Format::icns) {
        if (Image image = imageFromQImage(decodeSingleIcon(bytes, *format)); !image.isNull()) result.push_back(std::move(image));
        return result;
    }
    for (const auto& entry : candidates(bytes))
        if (Image image = imageFromQImage(decodeIcnsEntry(entry)); !image.isNull()) result.push_back(std::move(image));
    return result;
}

Image decodeThumbnail(const std::string& path, int maxPixelSize) {
    if (maxPixelSize <= 0) return {};
    // Opened without blocking and checked to be a regular file on the same handle the reader
    // uses: a FIFO named as a picture would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const QByteArray head = file.peek(4096);
    const auto format = formatOf(Bytes(reinterpret_cast<const std::uint8_t*>(head.data()), std::size_t(head.size())));
    if (!format) return {};
    QImage image;
    if (*format == Format::icns) {
        const auto data = iconFileBytes(path);
        if (!data) return {};
        image = decodeBestIcnsEntry(bytesOf(*data), maxPixelSize);
    } else {
        QImageReader reader(&file, qtFormatName(*format));
        reader.setAutoDetectImageFormat(false);
        reader.setAutoTransform(true);
        if (!reader.canRead()) return {};
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty()) return {};
        QSize decoded = size;
        if (std::max(size.width(), size.height()) > maxPixelSize) {
            // Lets JPEG decode at a reduced scale (down to an eighth) instead of decoding
            // everything first; SVG draws straight at the wanted size.
            const QSize scaled = size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
            reader.setScaledSize(scaled);
            if (*format == Format::svg) decoded = scaled;
            else if (*format == Format::jpeg) decoded = QSize(std::max(scaled.width(), (size.width() + 7) / 8),
                                                              std::max(scaled.height(), (size.height() + 7) / 8));
        }
        if (double(decoded.width()) * decoded.height() > double(kMaxThumbnailDecodePixels)) return {};
        image = reader.read();
    }
    if (image.isNull()) return {};
    if (std::max(image.width(), image.height()) > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(std::move(image));
}

foundation::Data encodePNG(const Image& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(qImageOf(image))) return {};
    return foundation::Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace vintrel::graphics
