#include "platform/system/WorkspaceIcons.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/graphics/Path.h"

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

graphics::StrokeStyle roundedStroke(double width) {
    graphics::StrokeStyle stroke;
    stroke.width = width;
    stroke.cap = graphics::LineCap::round;
    stroke.join = graphics::LineJoin::round;
    return stroke;
}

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
    p.stroke(page, graphics::Color::black(0.18), roundedStroke(4));
    graphics::Path corner;
    corner.moveTo({right - fold, top});
    corner.lineTo({right - fold, top - fold});
    corner.lineTo({right, top - fold});
    p.fill(corner, graphics::Color::white(0.86));
    p.stroke(corner, graphics::Color::black(0.18), roundedStroke(4));
    // Lines of text.
    for (int i = 0; i < 6; ++i) {
        const double y = 320 - i * 44;
        graphics::Path line;
        line.moveTo({left + 44, y});
        line.lineTo({right - (i == 5 ? 120 : 44), y});
        p.stroke(line, graphics::Color::black(0.16), roundedStroke(14));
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

WorkspaceIcon iconForFile(const std::string& path) {
    if (auto bundle = foundation::Bundle::open(path)) {
        for (const auto& candidate : iconCandidates(*bundle)) {
            if (!foundation::fs::exists(candidate) || foundation::fs::isDirectory(candidate)) continue;
            WorkspaceIcon icon(graphics::decodeRepresentations(candidate));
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

}  // namespace vintrel::system::WorkspaceIcons
