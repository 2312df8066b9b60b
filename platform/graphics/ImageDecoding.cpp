#include "platform/graphics/ImageDecoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "platform/graphics/ImagePrivate.h"

namespace vintrel::graphics {

namespace {
std::unique_ptr<QImageReader> readerFor(const std::string& path) {
    auto reader = std::make_unique<QImageReader>(QString::fromStdString(path));
    reader->setDecideFormatFromContent(true);
    reader->setAutoTransform(true);
    return reader;
}

std::vector<QImage> readAll(QImageReader& reader) {
    std::vector<QImage> images;
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage image = reader.read();
        if (!image.isNull()) images.push_back(std::move(image));
    }
    return images;
}

Image choose(QImageReader& reader, std::optional<int> target) {
    if (!reader.canRead()) return {};
    if (reader.imageCount() <= 1) return imageFromQImage(reader.read());
    // Decoding every entry is simple and the files are small (icons); entries that cannot be
    // decoded (JPEG 2000 in ICNS) drop out here.
    std::vector<QImage> images = readAll(reader);
    if (images.empty()) return {};
    auto side = [](const QImage& i) { return std::min(i.width(), i.height()); };
    const QImage* largest = &images.front();
    for (const QImage& i : images)
        if (side(i) > side(*largest)) largest = &i;
    if (!target) return imageFromQImage(*largest);
    const QImage* best = nullptr;
    for (const QImage& i : images)
        if (side(i) >= *target && (best == nullptr || side(i) < side(*best))) best = &i;
    return imageFromQImage(best ? *best : *largest);
}
}  // namespace

Image decodeImage(const std::string& path, std::optional<int> targetPixelSize) {
    auto reader = readerFor(path);
    return choose(*reader, targetPixelSize);
}

Image decodeImage(const foundation::Data& data, std::optional<int> targetPixelSize) {
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes().data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return choose(reader, targetPixelSize);
}

std::vector<Image> decodeRepresentations(const std::string& path) {
    auto reader = readerFor(path);
    std::vector<Image> result;
    if (!reader->canRead()) return result;
    for (QImage& image : readAll(*reader)) result.push_back(imageFromQImage(std::move(image)));
    return result;
}

Image decodeThumbnail(const std::string& path, int maxPixelSize) {
    if (maxPixelSize <= 0) return {};
    auto reader = readerFor(path);
    if (!reader->canRead()) return {};
    const QSize size = reader->size();
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixelSize)
        // Lets JPEG decode at a reduced scale instead of decoding everything first.
        reader->setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    QImage image = reader->read();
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
