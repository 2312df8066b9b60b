/*
 * Reads the desktop background's URI from GSettings and turns it into a local path, and finds the
 * first picture named in an XML background description. The settings come from the desktop's own
 * backend, or from an in-memory one filled with the values a Source carries. The path from the
 * settings is not checked for existence; isRegularFile does that separately. Failures come back as
 * nullopt.
 */
#include "platform/system/DesktopPicture.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <sys/stat.h>

#include <QFile>
#include <QXmlStreamReader>

#include "platform/foundation/Log.h"

namespace vintrel::system::DesktopPicture {

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

std::optional<std::string> localPath(const std::string& uri) {
    if (uri.empty()) return std::nullopt;
    GError* error = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, &error);
    if (!path) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string result(path);
    g_free(path);
    return result;
}

std::string stringKey(GSettings* settings, GSettingsSchema* schema, const char* key) {
    // GSettings aborts the process when asked for a key its schema lacks, so the schema is asked
    // first.
    if (!g_settings_schema_has_key(schema, key)) return {};
    gchar* value = g_settings_get_string(settings, key);
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

}  // namespace

std::optional<std::string> picturePath(bool dark, const Source& source) {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema = schemas ? g_settings_schema_source_lookup(schemas, source.schemaID.c_str(), TRUE) : nullptr;
    if (!schema) {
        // Logged once per process, since a missing schema would otherwise repeat the message on
        // each call.
        static bool logged = false;
        if (!logged) foundation::log("No desktop background settings (" + source.schemaID + ")");
        logged = true;
        return std::nullopt;
    }
    std::unique_ptr<GSettingsBackend, Unref> backend;
    if (source.values) backend.reset(g_memory_settings_backend_new());
    // A null backend selects the default one.
    std::unique_ptr<GSettings, Unref> settings(
        g_settings_new_full(schema, backend.get(), nullptr));
    if (source.values)
        for (const auto& [key, value] : *source.values)
            if (g_settings_schema_has_key(schema, key.c_str())) g_settings_set_string(settings.get(), key.c_str(), value.c_str());
    std::string uri;
    if (dark) uri = stringKey(settings.get(), schema, "picture-uri-dark");
    // Reached for the light picture, and for a dark one whose key is missing or empty.
    if (uri.empty()) uri = stringKey(settings.get(), schema, "picture-uri");
    g_settings_schema_unref(schema);
    return localPath(uri);
}

// stat follows links, so a link to a regular file counts, while a folder or FIFO does not.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> firstPictureInDescription(const std::string& path) {
    if (!isRegularFile(path)) return std::nullopt;
    QFile file(QString::fromStdString(path));
    if (file.size() > qint64(maximumDescriptionSize) || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte above the limit is requested, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(qint64(maximumDescriptionSize) + 1);
    if (bytes.size() > qint64(maximumDescriptionSize)) return std::nullopt;

    QXmlStreamReader xml(bytes);
    QString found;
    bool inFile = false;
    while (!xml.atEnd() && found.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"file") {
                inFile = true;
            } else if (inFile && xml.name() == u"size") {
                // An empty size element leaves `found` empty and the search goes on.
                found = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            }
        } else if (xml.isCharacters() && inFile && !xml.isWhitespace()) {
            found = xml.text().toString().trimmed();
        } else if (xml.isEndElement() && xml.name() == u"file") {
            inFile = false;
        }
    }
    if (xml.hasError() && found.isEmpty()) return std::nullopt;
    if (found.isEmpty()) return std::nullopt;
    std::string picture = found.toStdString();
    // A relative name is taken from the description's folder: "b.png" in "/x/a.xml" becomes
    // "/x/b.png". `picture` cannot be empty here, so front() is valid.
    if (picture.front() != '/') {
        const auto slash = path.rfind('/');
        picture = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + picture;
    }
    return picture;
}

}  // namespace vintrel::system::DesktopPicture
