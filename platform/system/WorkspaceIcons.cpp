#include "platform/system/WorkspaceIcons.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Places.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/Path.h"
#include "platform/system/DesktopEntries.h"

namespace vintrel::system::WorkspaceIcons {

namespace {

// The icon file a bundle names, kept inside its Contents/Resources: the name comes from
// whoever made the bundle and must not lead anywhere else.
std::vector<std::string> iconCandidates(const foundation::Bundle& bundle) {
    auto name = bundle.iconFileName();
    if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos ||
        name->find('\0') != std::string::npos)
        return {};
    const std::string resources = bundle.path() + "/Contents/Resources/";
    if (name->find('.') != std::string::npos && name->front() != '.') return {resources + *name, resources + *name + ".icns"};
    return {resources + *name + ".icns", resources + *name + ".png"};
}

graphics::Image drawGenericIcon() {
    constexpr int kSide = 512;
    graphics::BitmapContext context(kSide, kSide);
    auto& p = context.painter();
    // The body sits on the usual icon grid: 80 % of the canvas, centred.
    const graphics::Rect body(51.2, 51.2, 409.6, 409.6);
    const auto outline = graphics::Path::roundedRect(body, 92, graphics::CornerStyle::continuous);
    p.save();
    p.setShadow({graphics::Color::black(0.3), {0, -6}, 14});
    p.fill(outline, graphics::Color::white(0.95));
    p.restore();
    p.save();
    p.clip(outline);
    p.drawLinearGradient(graphics::Gradient::between(graphics::Color::sRGB(0.36, 0.55, 0.98), graphics::Color::sRGB(0.55, 0.78, 1.0)),
                         {256, body.minY()}, {256, body.maxY()});
    p.restore();
    // A stroked "A" reads as "some application" without pretending to be a particular one.
    graphics::StrokeStyle stroke;
    stroke.width = 30;
    stroke.cap = graphics::LineCap::round;
    stroke.join = graphics::LineJoin::round;
    graphics::Path letter;
    letter.moveTo({166, 146});
    letter.lineTo({256, 380});
    letter.lineTo({346, 146});
    letter.moveTo({196, 226});
    letter.lineTo({316, 226});
    p.stroke(letter, graphics::Color::white(), stroke);
    return context.makeImage();
}

// The bytes of a regular file of at most kMaxIconFileBytes; the read never blocks, so a FIFO
// named like an icon cannot stall a tile.
std::optional<QByteArray> readIconFile(const std::string& path) {
    try {
        const auto data = foundation::fs::readFile(path, graphics::kMaxIconFileBytes);
        return QByteArray(reinterpret_cast<const char*>(data.bytes().data()), qsizetype(data.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string lowercaseExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

// An icon a desktop entry names by path: SVG drawn at `pixelSize` (aspect kept), PNG and XPM
// at their own size. Null for anything else or anything broken.
graphics::Image decodeIconFile(const std::string& path, int pixelSize) {
    const std::string extension = lowercaseExtension(path);
    if (extension != "png" && extension != "xpm" && extension != "svg" && extension != "svgz") return {};
    auto bytes = readIconFile(path);
    if (!bytes) return {};
    if (extension == "png" || extension == "xpm") {
        const auto* first = reinterpret_cast<const std::uint8_t*>(bytes->constData());
        return graphics::decodeImage(foundation::Data(std::vector<std::uint8_t>(first, first + bytes->size())), pixelSize);
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray::fromStdString(extension));
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) size = QSize(pixelSize, pixelSize);
    reader.setScaledSize(size.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return {};
    return graphics::imageFromQImage(image.convertToFormat(graphics::nativeImageFormat));
}

// Qt's icon loader keeps process-wide state without locks, and tiles render on several
// threads: every QIcon call below happens under this lock.
std::mutex& iconLock() {
    static std::mutex lock;
    return lock;
}

std::optional<std::string>& themeOverride() {
    static std::optional<std::string> name;
    return name;
}

bool desktopIsKDE() {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktops == nullptr) return false;
    const std::string list = std::string(":") + desktops + ":";
    return list.find(":KDE:") != std::string::npos;
}

// The GNOME interface settings, when their schema is installed (asking for a missing schema
// aborts the process, so it is looked up first). Made once; reads stay current.
GSettings* gnomeInterfaceSettings() {
    static GSettings* settings = [] () -> GSettings* {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (source == nullptr) return nullptr;
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
        if (schema == nullptr) return nullptr;
        GSettings* result = g_settings_schema_has_key(schema, "icon-theme") ? g_settings_new_full(schema, nullptr, nullptr)
                                                                              : nullptr;
        g_settings_schema_unref(schema);
        return result;
    }();
    return settings;
}

// The theme name to hand Qt; empty means "the platform theme's own" (KDE's settings).
std::string themeNameForQt() {
    if (themeOverride()) return *themeOverride();
    if (desktopIsKDE()) return {};
    if (GSettings* settings = gnomeInterfaceSettings()) {
        gchar* value = g_settings_get_string(settings, "icon-theme");
        std::string name = value != nullptr ? value : "";
        g_free(value);
        if (!name.empty()) return name;
    }
    return "hicolor";
}

QStringList qtPaths(const std::vector<std::string>& paths) {
    QStringList list;
    for (const auto& path : paths) list << QString::fromStdString(path);
    return list;
}

// The theme folders Qt was last given; emptied to have them given again. Guarded by iconLock().
std::vector<std::string>& givenThemePaths() {
    static std::vector<std::string> paths;
    return paths;
}

// Points Qt at the desktop's icon folders and theme; Qt's own defaults are empty offscreen
// and incomplete under X. Setting the theme folders drops everything Qt learned of the themes
// and of the names looked up (the same folders again too), so they are set only when they
// changed or a reload asks for it. Called with iconLock() held.
void configureQtIconTheme() {
    graphics::ensureGuiApplication();
    const auto dataDirectories = DesktopEntries::dataDirectories();
    const std::vector<std::string> themePaths = iconThemeFolders(dataDirectories);
    std::vector<std::string> pixmapPaths;
    for (const auto& directory : dataDirectories) pixmapPaths.push_back(directory + "/pixmaps");
    static std::vector<std::string> setPixmapPaths;
    static bool fallbackSet = false;
    if (themePaths != givenThemePaths()) {
        QIcon::setThemeSearchPaths(qtPaths(themePaths));
        givenThemePaths() = themePaths;
    }
    if (pixmapPaths != setPixmapPaths) {
        QIcon::setFallbackSearchPaths(qtPaths(pixmapPaths));
        setPixmapPaths = pixmapPaths;
    }
    if (!fallbackSet) {
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        fallbackSet = true;
    }
    const QString theme = QString::fromStdString(themeNameForQt());
    if (QIcon::themeName() != theme || theme.isEmpty()) QIcon::setThemeName(theme);
}

// Called with iconLock() held.
graphics::Image lookUpThemedIcon(const std::string& name, int pixelSize) {
    configureQtIconTheme();
    const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
    if (icon.isNull()) return {};
    const QPixmap pixmap = icon.pixmap(QSize(pixelSize, pixelSize), 1.0);
    if (pixmap.isNull()) return {};
    return graphics::imageFromQImage(pixmap.toImage().convertToFormat(graphics::nativeImageFormat));
}

graphics::Image themedImage(const std::string& name, int pixelSize) {
    // A name with a slash would walk out of the theme folders.
    if (name.empty() || name.find('/') != std::string::npos || pixelSize <= 0) return {};
    std::lock_guard lock(iconLock());
    return lookUpThemedIcon(name, pixelSize);
}

WorkspaceIcon desktopEntryIcon(const std::string& path, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, graphics::kMaxDecodedIconSide);
    const auto entry = DesktopEntries::entryAt(path);
    graphics::Image image;
    if (entry && entry->iconFile)
        image = decodeIconFile(*entry->iconFile, pixelSize);
    else if (entry && entry->iconName)
        image = themedImage(*entry->iconName, pixelSize);
    if (image.isNull()) return genericApplicationIcon();
    return WorkspaceIcon(std::vector<graphics::Image>{image});
}

}  // namespace

std::optional<WorkspaceIcon> themedIcon(const std::string& name, int pixelSize) {
    graphics::Image image = themedImage(name, pixelSize);
    if (image.isNull()) return std::nullopt;
    return WorkspaceIcon(std::vector<graphics::Image>{image});
}

std::vector<std::string> iconThemeFolders(const std::vector<std::string>& dataDirectories) {
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < dataDirectories.size(); ++i) {
        folders.push_back(dataDirectories[i] + "/icons");
        if (i == 0) folders.push_back(foundation::places::homeDirectory() + "/.icons");
    }
    return folders;
}

void reloadIconThemes() {
    std::lock_guard lock(iconLock());
    givenThemePaths().clear();
}

std::string currentIconThemeName() {
    std::lock_guard lock(iconLock());
    if (std::string name = themeNameForQt(); !name.empty()) return name;
    configureQtIconTheme();
    return QIcon::themeName().toStdString();
}

void overrideIconThemeName(std::optional<std::string> name) {
    std::lock_guard lock(iconLock());
    themeOverride() = std::move(name);
}

namespace {

graphics::Image drawFolderIcon() {
    constexpr int kSide = 512;
    graphics::BitmapContext context(kSide, kSide);
    auto& p = context.painter();
    // The back with its tab, then the front panel a little lower and lighter.
    graphics::Path back;
    back.moveTo({40, 70});
    back.lineTo({40, 420});
    back.quadCurveTo({40, 440}, {60, 440});
    back.lineTo({190, 440});
    back.lineTo({225, 405});
    back.lineTo({452, 405});
    back.quadCurveTo({472, 405}, {472, 385});
    back.lineTo({472, 70});
    back.quadCurveTo({472, 50}, {452, 50});
    back.lineTo({60, 50});
    back.quadCurveTo({40, 50}, {40, 70});
    back.closeSubpath();
    p.fill(back, graphics::Color::sRGB(0.31, 0.6, 0.93));
    const auto front = graphics::Path::roundedRect({40, 50, 432, 320}, 22, graphics::CornerStyle::continuous);
    p.save();
    p.setShadow({graphics::Color::black(0.2), {0, 4}, 10});
    p.fill(front, graphics::Color::sRGB(0.45, 0.72, 0.98));
    p.restore();
    return context.makeImage();
}

graphics::Image drawDocumentIcon() {
    constexpr int kSide = 512;
    graphics::BitmapContext context(kSide, kSide);
    auto& p = context.painter();
    // A page with its top right corner folded over.
    const double left = 106, right = 406, bottom = 36, top = 476, fold = 96;
    graphics::Path page;
    page.moveTo({left, bottom});
    page.lineTo({left, top});
    page.lineTo({right - fold, top});
    page.lineTo({right, top - fold});
    page.lineTo({right, bottom});
    page.closeSubpath();
    p.save();
    p.setShadow({graphics::Color::black(0.25), {0, -4}, 10});
    p.fill(page, graphics::Color::white(0.98));
    p.restore();
    p.stroke(page, graphics::Color::black(0.18), graphics::StrokeStyle::rounded(4));
    graphics::Path corner;
    corner.moveTo({right - fold, top});
    corner.lineTo({right - fold, top - fold});
    corner.lineTo({right, top - fold});
    p.fill(corner, graphics::Color::white(0.86));
    p.stroke(corner, graphics::Color::black(0.18), graphics::StrokeStyle::rounded(4));
    // Lines of text.
    for (int i = 0; i < 6; ++i) {
        const double y = 320 - i * 44;
        graphics::Path line;
        line.moveTo({left + 44, y});
        line.lineTo({right - (i == 5 ? 120 : 44), y});
        p.stroke(line, graphics::Color::black(0.16), graphics::StrokeStyle::rounded(14));
    }
    return context.makeImage();
}

}  // namespace

WorkspaceIcon folderIcon() {
    static const WorkspaceIcon icon(std::vector<graphics::Image>{drawFolderIcon()}, true);
    return icon;
}

WorkspaceIcon documentIcon() {
    static const WorkspaceIcon icon(std::vector<graphics::Image>{drawDocumentIcon()}, true);
    return icon;
}

WorkspaceIcon genericApplicationIcon() {
    static const WorkspaceIcon icon(std::vector<graphics::Image>{drawGenericIcon()}, true);
    return icon;
}

namespace {
bool isDesktopEntryFile(const std::string& path) {
    return DesktopEntries::isEntryPath(path) && !foundation::fs::isDirectory(path);
}

template <class Decode>
WorkspaceIcon bundleIcon(const std::string& path, Decode decode) {
    if (auto bundle = foundation::Bundle::open(path)) {
        for (const auto& candidate : iconCandidates(*bundle)) {
            if (!foundation::fs::exists(candidate) || foundation::fs::isDirectory(candidate)) continue;
            WorkspaceIcon icon(decode(candidate));
            if (!icon.representations().empty()) return icon;
        }
        return genericApplicationIcon();
    }
    // Named as an application (a bundle that cannot be read, a desktop entry): still one.
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (name.ends_with(".app") || name.ends_with(".desktop")) return genericApplicationIcon();
    return foundation::fs::isDirectory(path) ? folderIcon() : documentIcon();
}
}  // namespace

WorkspaceIcon iconForFile(const std::string& path) {
    if (isDesktopEntryFile(path)) return desktopEntryIcon(path, kDefaultPixelSize);
    return bundleIcon(path, [](const std::string& file) { return graphics::decodeRepresentations(file); });
}

WorkspaceIcon iconForFile(const std::string& path, int squarePixels) {
    if (isDesktopEntryFile(path)) return desktopEntryIcon(path, squarePixels);
    return bundleIcon(path, [&](const std::string& file) {
        return std::vector<graphics::Image>{graphics::decodeImage(file, squarePixels)};
    });
}

}  // namespace vintrel::system::WorkspaceIcons
