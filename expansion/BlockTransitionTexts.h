#pragma once
#include <memory>
#include <optional>
#include <string>

#include "document/ExpandedBlockStyle.h"
#include "expansion/BlockExpansionElementID.h"
#include "expansion/TransitionCanvas.h"
#include "pager/BlockExpansionSource.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Layer.h"
#include "store/DashboardBlockSnapshot.h"

// The texts that travel while a block opens or closes. Each is a small layer tree built once
// from everything but the progress, its bitmaps made (or found in the shared caches) when it
// is built; a progress step only moves, scales, fades and masks those layers, never lays a
// text out again, makes no bitmap and builds no layer. Steps open no transaction: the caller
// runs them inside its own transaction without actions. Nothing non-finite reaches a layer: a
// step whose numbers are not finite hides the text. Main thread only.
//
// Rectangles are in the flight's canvas: points from its top-left corner, y downward. The
// layers stand bottom-up in a parent layer whose bounds are the canvas (origin at the bottom
// left), so every text is told the canvas height to turn one into the other.

namespace vintrel {

// One line of text rendered once at a reference size, then only scaled and moved. Its bitmap
// is the shared block-text raster of its text, size, weight, box and the screen's scale (at
// least 2), so the compact renderers and the list captions hand it over without drawing it
// again. Optionally one run of it (a number, wherever the language puts it) is fully opaque
// and the rest faded.
class StableBlockTransitionText {
public:
    struct Options {
        std::string text;
        double referenceFontSize = 13;
        // The bitmap's line height in points; the font's rounded-up line height when absent.
        std::optional<double> referenceHeight;
        graphics::FontWeight weight = graphics::FontWeight::medium();
        // The bitmap's width in points: the text is truncated at the end to fit it.
        double referenceWidth = 0;
        // Tinted into the bitmap once, when the text is made.
        graphics::Color color = graphics::Color::white();
        graphics::TextAlignment alignment = graphics::TextAlignment::left;
    };

    // A stretch of the line, in points from its left edge.
    struct Run {
        double start = 0;
        double width = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };

    // Where one step shows the text.
    struct Placement {
        // The scaled text's top-left corner goes to the frame's; the frame's width bounds the
        // opaque run.
        graphics::Rect frame;
        double scale = 1;
        // Displayed points drawn at full opacity; the rest of the line at `trailingOpacity`.
        std::optional<Run> opaqueRun;
        double trailingOpacity = 1;
        double opacity = 1;
    };

    StableBlockTransitionText(Options options, TransitionCanvas canvas);
    StableBlockTransitionText(const StableBlockTransitionText&) = delete;
    StableBlockTransitionText& operator=(const StableBlockTransitionText&) = delete;

    // The text's layer; it stays empty when nothing could be rendered (a width of 0 or less).
    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }
    bool hasBitmap() const { return !image_.isNull(); }
    // The bitmap's box in points before scaling.
    graphics::Size referenceSize() const { return referenceSize_; }
    // The key of its bitmap in the shared block-text cache.
    const std::string& textKey() const { return textKey_; }
    // Where the first run of `part` standing on its own (a number not inside a longer one)
    // sits in the line at the reference size; none when the text does not hold it.
    std::optional<Run> run(const std::string& part) const;

    void place(const Placement& placement);

private:
    std::shared_ptr<layers::Layer> layer_;
    // The fade around an opaque run: the faded part before it, the run, the faded part after.
    std::shared_ptr<layers::Layer> mask_;
    std::shared_ptr<layers::Layer> leadingStrip_;
    std::shared_ptr<layers::Layer> runStrip_;
    std::shared_ptr<layers::Layer> trailingStrip_;
    graphics::Image image_;
    graphics::Size referenceSize_;
    std::string textKey_;
    std::string text_;
    graphics::Font font_;
    TransitionCanvas canvas_;
};

// The compact title growing into the 34-point header title: two renderings of the text, the
// compact one (its own truncation) and the header one, both at the current font size from the
// frame's top-left corner, cross-fading by adding their light until p = 0.25.
class SharedBlockTransitionTitle {
public:
    struct Options {
        std::string text;
        graphics::Rect sourceFrame;
        double sourceFontSize = 13;  // positive
        // The header title box's width.
        double destinationWidth = 0;
    };
    SharedBlockTransitionTitle(const Options& options, TransitionCanvas canvas);
    SharedBlockTransitionTitle(const SharedBlockTransitionTitle&) = delete;
    SharedBlockTransitionTitle& operator=(const SharedBlockTransitionTitle&) = delete;

    // One group of both renderings; the caller sets its overall opacity.
    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }
    // `frame`: the current title frame.
    void apply(const graphics::Rect& frame, double progress);

    const StableBlockTransitionText& compactText() const { return *compact_; }
    const StableBlockTransitionText& headerText() const { return *header_; }

private:
    Options options_;
    std::shared_ptr<layers::Layer> layer_;
    std::unique_ptr<StableBlockTransitionText> compact_;
    std::unique_ptr<StableBlockTransitionText> header_;
};

// A caption-style compact title (a bitmap standing on its baseline) turning into the header
// title, baseline on baseline, their common centre line moving from the compact title's
// centre to the centre of the header text's own width.
class CaptionBlockTransitionTitle {
public:
    struct Options {
        std::string text;
        graphics::Rect sourceFrame;
        double sourceFontSize = 13;  // positive
        std::optional<graphics::Image> sourceImage;
        // From the top of `sourceFrame` to the baseline.
        std::optional<double> sourceBaselineOffset;
        graphics::Rect destinationFrame;
    };
    CaptionBlockTransitionTitle(const Options& options, TransitionCanvas canvas);
    CaptionBlockTransitionTitle(const CaptionBlockTransitionTitle&) = delete;
    CaptionBlockTransitionTitle& operator=(const CaptionBlockTransitionTitle&) = delete;

    // The title's width in the system font at that size and weight, rounded up to a point.
    static double textWidth(const std::string& text, double fontSize, graphics::FontWeight weight);

    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }
    void apply(double progress);

    // Where the compact bitmap and the header text frame stand at `progress`, in the canvas.
    struct Geometry {
        graphics::Rect compactBitmap;
        graphics::Rect headerFrame;
        double headerScale = 1;
        double fade = 0;  // the header's opacity; the compact bitmap's is 1 − fade
    };
    Geometry geometry(double progress) const;

private:
    Options options_;
    TransitionCanvas canvas_;
    double headerWidth_ = 0;
    double compactBaseline_ = 0;
    double headerBaseline_ = 0;
    std::shared_ptr<layers::Layer> layer_;
    std::shared_ptr<layers::Layer> compactBitmap_;  // none without any compact bitmap
    std::unique_ptr<StableBlockTransitionText> header_;
};

// A compact caption bitmap cross-fading into the expanded caption bitmap along a caption
// morph geometry: both added to what lies beneath, the expanded one uncovered from its left
// edge with a soft edge that hardens as the compact one fades out.
class SharedApplicationCaptionTransition {
public:
    struct Options {
        graphics::Image sourceImage;
        graphics::Image destinationImage;
        // Multiplies the expanded caption's opacity.
        double destinationAlpha = 1;
        // Where the expanded caption's letters end, as a share of its width.
        double destinationInkEnd = 1;
    };
    SharedApplicationCaptionTransition(Options options, TransitionCanvas canvas);
    SharedApplicationCaptionTransition(const SharedApplicationCaptionTransition&) = delete;
    SharedApplicationCaptionTransition& operator=(const SharedApplicationCaptionTransition&) = delete;

    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }
    void apply(const BlockExpansionApplicationCaptionGeometry& geometry);

    // For inspection: the two bitmaps' layers and the reveal mask's parts.
    const std::shared_ptr<layers::Layer>& sourceLayer() const { return source_; }
    const std::shared_ptr<layers::Layer>& destinationLayer() const { return destination_; }
    const std::shared_ptr<layers::Layer>& revealStrip() const { return revealStrip_; }
    const std::shared_ptr<layers::Layer>& revealEdge() const { return revealEdge_; }

private:
    Options options_;
    TransitionCanvas canvas_;
    double inkReach_;  // points past the last letter's ink that its drawing can reach
    std::shared_ptr<layers::Layer> layer_;
    std::shared_ptr<layers::Layer> source_;
    std::shared_ptr<layers::Layer> destination_;
    std::shared_ptr<layers::Layer> revealMask_;
    std::shared_ptr<layers::Layer> revealStrip_;
    std::shared_ptr<layers::Layer> revealEdge_;  // a horizontal gradient from white to clear
};

// What an application caption reads of its block.
struct BlockTransitionCaptionMetrics {
    // The expanded caption's font size.
    double applicationTitleFontSize = 13;
    double compactListIconTitleSpacing = 0;
    // The expanded list icon's size in per cent of 34 points.
    double expandedListIconScale = 100;
    static BlockTransitionCaptionMetrics of(const DashboardBlockSnapshot& block);
};

// Everything an application caption reads besides the application.
struct BlockTransitionCaptionContext {
    BlockTransitionCaptionMetrics metrics;
    ExpandedBlockStyle style = ExpandedBlockStyle::grid;
    // The measured frames; read only while a caption is made.
    const BlockExpansionDestinations* destinations = nullptr;
    TransitionCanvas canvas;
};

// One travelling application caption: a morph of the compact caption into the expanded one, a
// rendering scaled between the two boxes, or a lone bitmap carried along.
class BlockTransitionApplicationCaption {
public:
    virtual ~BlockTransitionApplicationCaption() = default;
    BlockTransitionApplicationCaption(const BlockTransitionApplicationCaption&) = delete;
    BlockTransitionApplicationCaption& operator=(const BlockTransitionApplicationCaption&) = delete;

    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }
    virtual void apply(double progress) = 0;

protected:
    BlockTransitionApplicationCaption() = default;
    std::shared_ptr<layers::Layer> layer_;
};

// The caption of a compact application that has a place in the expanded block; none without
// a measured caption destination (or, in the grid style, without a caption bitmap).
std::unique_ptr<BlockTransitionApplicationCaption> applicationCaption(const BlockExpansionApplicationSource& application,
                                                                      const BlockTransitionCaptionContext& context);

// The caption of a compact application without a place in the expanded block: it travels with
// its icon toward its compact box mapped by `expandedTransform` (the inverse of the group's
// compact transform) and fades out. None when the compact block drew no caption.
std::unique_ptr<BlockTransitionApplicationCaption> hiddenSourceApplicationCaption(
    const BlockExpansionApplicationSource& application, const graphics::AffineTransform& expandedTransform,
    const BlockTransitionCaptionContext& context);

// Points a font's descender reaches below the baseline, in half points; 0 for a font whose
// descender does not go below it. Medium system font.
double blockTransitionDescenderAllowance(double fontSize);

}  // namespace vintrel
