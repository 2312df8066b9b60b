// Pictures as icons and desktop pictures arrive: PNG, JPEG, ICNS, SVG and XPM, each known by
// its bytes and decoded through its capped path, so nothing above 2048 × 2048 pixels is ever
// made, whatever the header claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzCheck.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/ui/Application.h"

using namespace vintrel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Drawing an SVG with text needs the fonts of a running application.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::Application::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const foundation::Data bytes(std::vector<std::uint8_t>(data, data + size));
    for (const std::optional<int> target : {std::optional<int>(), std::optional<int>(64)}) {
        const graphics::Image image = graphics::decodeImage(bytes, target);
        if (image.isNull()) continue;
        fuzz::check(image.pixelWidth() > 0 && image.pixelHeight() > 0, "a decoded picture has pixels");
        fuzz::check(image.pixelWidth() <= 2048 && image.pixelHeight() <= 2048, "nothing above 2048 × 2048 is decoded");
    }
    return 0;
}
