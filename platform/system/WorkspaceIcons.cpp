#include "platform/system/WorkspaceIcons.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/graphics/Path.h"

namespace vintrel::system::WorkspaceIcons {

namespace {

// An icon file is a few hundred kilobytes; anything this large is not worth decoding.
constexpr std::uint64_t kMaxIconFileSize = 32 * 1024 * 1024;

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

}  // namespace

WorkspaceIcon genericApplicationIcon() {
    static const WorkspaceIcon icon(std::vector<graphics::Image>{drawGenericIcon()}, true);
    return icon;
}

WorkspaceIcon iconForFile(const std::string& path) {
    if (auto bundle = foundation::Bundle::open(path)) {
        for (const auto& candidate : iconCandidates(*bundle)) {
            if (!foundation::fs::exists(candidate)) continue;
            // A FIFO in the icon's place would block this tile's worker, and with it the scan.
            try {
                foundation::fs::checkReadable(candidate, kMaxIconFileSize);
            } catch (const foundation::FileError& error) {
                foundation::log(std::string(error.what()) + "; the application gets the generic icon");
                continue;
            }
            WorkspaceIcon icon(graphics::decodeRepresentations(candidate));
            if (!icon.representations().empty()) return icon;
        }
    }
    return genericApplicationIcon();
}

}  // namespace vintrel::system::WorkspaceIcons
