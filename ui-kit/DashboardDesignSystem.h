#pragma once
#include <optional>
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/SystemColor.h"

namespace vintrel {

// The one look of every in-panel surface that imitates a settings window (settings, block
// sheets, rename, confirmation and notice dialogs, the deletion sheet, the update banner):
// fonts, colours and small symbol images. Colours are resolved when drawn, so light and dark
// appearances switch without rebuilding anything. Holds no state.
namespace DashboardDesignSystem {

namespace Typography {
graphics::Font windowTitle();       // 21, semibold: title of an in-panel window
graphics::Font sectionTitle();      // 15, semibold: heading above a settings section
graphics::Font sectionText();       // 14: row titles, field text, menu and segment titles
graphics::Font sectionSmallText();  // 11: row details, captions above number fields
graphics::Font buttonTitle();       // 13, medium: dialog button titles
}  // namespace Typography

namespace Palette {
ui::DynamicColor window();
ui::DynamicColor footer();  // the window's colour, under a name of its own
ui::DynamicColor section();
ui::DynamicColor primaryText();
ui::DynamicColor secondaryText();
// White 0.28 in the dark appearance, 0.89 otherwise.
ui::DynamicColor secondaryButton();
ui::DynamicColor windowBorder();  // the separator at 0.6
ui::DynamicColor itemDivider();   // the separator at 0.4
ui::DynamicColor windowShadow();  // black at 0.38
ui::DynamicColor red();
ui::DynamicColor orange();
// The application's accent colour.
graphics::Color accent();
}  // namespace Palette

namespace Icon {
// The sizes and weights symbol images are shown in.
enum class Role { glassButton, largeTab, systemButton, contextMenu };
double pointSize(Role role);
graphics::FontWeight weight(Role role);

// The two glyphs drawn here rather than taken from the symbol set: template images of
// s × s points at `scale` pixels per point.
graphics::Image editImage(double pointSize, double scale);
graphics::Image doneImage(double pointSize, double scale);

// The image of a symbol at the role's size and weight, for menus and other surfaces that
// take an image: "square.and.pencil" and "checkmark" are the drawn glyphs (names compared
// whole and exactly); any other name is looked up among the registered symbols, and a name
// without one gives no image.
std::optional<graphics::Image> nativeImage(std::string_view name, Role role, double scale = 2);
}  // namespace Icon

}  // namespace DashboardDesignSystem
}  // namespace vintrel
