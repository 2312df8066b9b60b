#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocks/BlockPaletteTemplate.h"
#include "blocks/BlockSurface.h"
#include "document/BlockCreationContentChoice.h"
#include "document/GridSize.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace vintrel {

// What the block picker shows and whom it tells.
struct BlockCreationOverlayInputs {
    // A template, the content chosen at that moment, and a point in the canvas (top-down).
    using Report = std::function<void(const BlockPaletteTemplate&, BlockCreationContentChoice, graphics::Point)>;
    GridSize gridSize;
    graphics::Image frostedWallpaper;  // null: none
    std::optional<BlockLiveBackdropConfiguration> liveBackdrop;
    std::optional<std::string> errorMessage;
    double glassButtonIconSize = 16;
    double applicationTitleFontSize = 12;
    std::function<void()> onCancel;
    Report onSelect, onDragChanged, onDragEnded;
    // The panel's canvas ("dashboard-root") the points are given in; the picker's superview
    // when none is named.
    std::weak_ptr<ui::View> canvas;
};

// The block picker: a glass window centred in the space it is given, with a header, the three
// content choices and a grid of the sizes that fit the page grid. A click on a size reports
// it with the centre of its tile; a press that moves 5 points or more is a drag only (its
// moves and its end are reported, never a click as well). It never closes itself. Drawn in
// the dark appearance.
class BlockCreationOverlay : public ui::View {
public:
    static constexpr double tileHeight = 145;
    static constexpr double tileSpacing = 16;
    static constexpr double minimumColumnWidth = 190;
    static constexpr double dragDistance = 5;

    static std::shared_ptr<BlockCreationOverlay> create(BlockCreationOverlayInputs inputs);

    // Grid columns for a window `width` wide: max(1, ⌊(width − 60 + 16) ÷ 206⌋).
    static int columnCount(double width);
    // The height that shows `templateCount` tiles without scrolling.
    static double preferredHeight(double width, std::size_t templateCount, bool showsError);
    // The window's rectangle (top-down, in the picker's space) for a space of `space`.
    graphics::Rect windowFrame() const;
    static graphics::Size windowSize(graphics::Size space, std::size_t templateCount, bool showsError);

    BlockCreationContentChoice selectedContentChoice() const { return choice_; }
    void setErrorMessage(std::optional<std::string> message);
    const std::vector<BlockPaletteTemplate>& templates() const { return templates_; }
    // The tile of the i-th offered template.
    std::shared_ptr<ui::View> tile(std::size_t index) const;
    std::shared_ptr<ui::Button> contentButton(BlockCreationContentChoice choice) const;
    const std::shared_ptr<ui::Button>& closeButton() const { return close_; }
    // The close button's clear glass circle, behind it.
    const std::shared_ptr<ui::View>& closeFace() const { return closeFace_; }
    const std::shared_ptr<BlockSurface>& surface() const { return surface_; }
    // While it presents (fades in or out) the picker is drawn as one picture of it at rest, its
    // glass over the backdrop as it is then, which a step of the fade only draws again; a change
    // inside makes the picture again. At rest it is drawn live.
    void setPresenting(bool presenting);
    bool isPresenting() const { return presenting_; }

    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;
    void viewDidChangeBackingProperties() override { updatePicture(); }

    // For the tiles.
    void reportClick(std::size_t index);
    void reportDrag(std::size_t index, graphics::Point windowPoint, bool ended);

protected:
    explicit BlockCreationOverlay(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    void build();
    void refreshChoices();
    graphics::Point canvasPoint(graphics::Point windowPoint) const;
    void updatePicture();

    BlockCreationOverlayInputs inputs_;
    std::vector<BlockPaletteTemplate> templates_;
    BlockCreationContentChoice choice_ = BlockCreationContentChoice::manual;
    bool presenting_ = false;
    std::shared_ptr<BlockSurface> surface_;
    std::shared_ptr<ui::View> window_, header_, choicesRow_, gridDocument_;
    std::shared_ptr<ui::ScrollView> scroll_;
    std::shared_ptr<ui::Label> error_;
    std::shared_ptr<ui::Button> close_;
    std::shared_ptr<ui::View> closeFace_;  // the close button on its glass circle
    std::vector<std::pair<BlockCreationContentChoice, std::shared_ptr<ui::Button>>> choiceButtons_;
    std::vector<std::shared_ptr<ui::View>> tiles_;
};

}  // namespace vintrel
