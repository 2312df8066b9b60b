/*
 * Turns a dashboard document into backup archive text and back, with checks in both directions.
 * Encoding validates first, then writes the JSON and checks its size; decoding checks the size,
 * parses, reads the header, picks the payload coding and validates the finished document last. In
 * an archive each payload is a JSON string that itself holds JSON text, while a bare document goes
 * through the Base64 coding.
 */
#include "document/DashboardBackupCodec.h"

#include <cerrno>

#include "document/DashboardBackupError.h"
#include "document/DocumentJson.h"
#include "document/JsonReading.h"
#include "platform/foundation/FileSystem.h"

namespace vintrel::DashboardBackupCodec {

using foundation::Data;
using foundation::Json;
using Error = DashboardBackupError;
using Case = DashboardBackupError::Case;

namespace {

// Payload text must be JSON of its own (a bare number, string or literal included), so the
// archive can carry it as text rather than Base64.
void validatePayload(const Data& bytes) {
    try {
        // The parsed value is thrown away: only whether the text parses matters, so the payload
        // keeps its own spacing and key order.
        foundation::parseJson(bytes.stringView());
    } catch (const foundation::JsonError&) {
        throw Error(Case::invalidConfiguration);
    }
}

const DataCoding& archiveCoding() {
    static const DataCoding coding{
        [](const Data& data) {
            validatePayload(data);
            return Json(data.toString());
        },
        [](const Json& value) {
            // The path is empty because this converter is handed the value alone, not its place in
            // the document.
            if (!value.is_string()) jsonreading::typeMismatch(jsonreading::Path{}, "a string", value);
            Data data = Data::fromString(value.get_ref<const std::string&>());
            validatePayload(data);
            return data;
        }};
    return coding;
}

}  // namespace

void validate(const DashboardDocument& document) {
    document.validate();
    for (const auto& block : document.blocks) {
        for (const auto& cell : block.content.placements) {
            // An expanded block is four columns wide; rows stay within a sane bound.
            if (cell.origin.column < 0 || cell.origin.column > 3 || cell.origin.row < 0 || cell.origin.row > 9999)
                throw Error(Case::invalidBlockCoordinate);
        }
        // For a bare document this is where its payloads are tested as JSON, since the Base64
        // coding does not go through archiveCoding.
        validatePayload(block.configuration.data);
        validatePayload(block.content.source.configuration.data);
        validatePayload(block.compactPresentation.configuration.data);
        validatePayload(block.expandedPresentation.configuration.data);
    }
}

Data encode(const DashboardDocument& document) {
    validate(document);
    foundation::JsonWriteOptions options;
    options.prettyPrinted = true;
    options.sortedKeys = true;
    options.withoutEscapingSlashes = true;
    // Straight to text, members in sorted order, as the archive's value would be written.
    foundation::JsonTextWriter writer(options);
    writer.beginObject();
    writer.key("document");
    DocumentJson::write(writer, document, archiveCoding());
    writer.key("format");
    writer.value(format);
    writer.key("version");
    writer.value(version);
    writer.endObject();
    std::string bytes = writer.finish();
    // A result of exactly 16,777,216 bytes passes; one byte more is refused here, as decode would
    // refuse it.
    if (bytes.size() > maximumSize) throw Error(Case::tooLarge);
    return Data::fromString(bytes);
}

DashboardDocument decode(const Data& bytes) {
    if (bytes.size() > maximumSize) throw Error(Case::tooLarge);

    Json root;
    try {
        root = foundation::parseJson(bytes.stringView());
    } catch (const foundation::JsonError&) {
        throw Error(Case::invalidFile);
    }
    if (!root.is_object()) throw Error(Case::invalidFile);

    // The header alone first: it tells an archive from a bare document and refuses newer
    // versions before their document is looked at.
    std::optional<std::string> headerFormat;
    std::optional<std::int64_t> headerVersion;
    try {
        jsonreading::Path base;
        jsonreading::ObjectReader header(root, base);
        if (const Json* v = header.optional("format")) headerFormat = jsonreading::asString(*v, header.path("format"));
        if (const Json* v = header.optional("version")) headerVersion = jsonreading::asInt64(*v, header.path("version"));
    } catch (const DocumentDecodingError&) {
        throw Error(Case::invalidFile);
    }

    DashboardDocument document;
    try {
        // Without a format the root is taken as a bare document; a version that was read is then
        // ignored, though it had to be an integer.
        if (!headerFormat) {
            document = DocumentJson::decode<DashboardDocument>(root, DataCoding::base64());
        } else {
            // With the right format, a missing version is invalidFile, while version 2 gives
            // unsupportedVersion(2). Neither is a DocumentDecodingError, so the catch below lets
            // both through.
            if (*headerFormat != format || !headerVersion) throw Error(Case::invalidFile);
            if (*headerVersion != version) throw Error::unsupportedVersion(*headerVersion);
            jsonreading::Path base;
            jsonreading::ObjectReader archive(root, base);
            archive.required("format");
            archive.required("version");
            document = DocumentJson::decode<DashboardDocument>(archive.required("document"), archiveCoding());
        }
    } catch (const DocumentDecodingError&) {
        throw Error(Case::invalidFile);
    }
    // Runs for both kinds of file; a broken layout rule reaches the caller as its own validation
    // error, not as invalidFile.
    validate(document);
    return document;
}

DashboardDocument read(const foundation::FileUrl& url) {
    Data bytes;
    try {
        bytes = foundation::fs::readFile(url.path(), maximumSize);
    } catch (const foundation::FileError& e) {
        // EFBIG becomes the same error that decode gives for too many bytes; other file errors go
        // on unchanged.
        if (e.errorNumber() == EFBIG) throw Error(Case::tooLarge);
        throw;
    }
    return decode(bytes);
}

}  // namespace vintrel::DashboardBackupCodec
