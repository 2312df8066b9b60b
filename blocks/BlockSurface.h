#pragma once
#include <memory>
#include <optional>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/VisualEffectView.h"
#include "blocks/BlockSurfaceHandoff.h"
#include "ui-kit/BlockSurfaceBackdrop.h"

namespace vintrel {

// The look of a block's glass surface; one style so far, stored by its raw value.
enum class BlockSurfaceStyle { liquidGlass };
constexpr std::string_view rawValue(BlockSurfaceStyle) { return "liquidGlass"; }
inline std::optional<BlockSurfaceStyle> blockSurfaceStyle(std::string_view raw) {
    if (raw == "liquidGlass") return BlockSurfaceStyle::liquidGlass;
    return std::nullopt;
}

// The live blur behind a surface: `blur` scales its radius (96 points per unit), `darkness`
// the black part of the tint over it.
struct BlockLiveBackdropConfiguration {
    double blur = 0;
    double darkness = 0;
    friend bool operator==(const BlockLiveBackdropConfiguration&, const BlockLiveBackdropConfiguration&) = default;
};

// Everything a surface draws from, for one step of the expansion (0 compact, 1 open).
struct BlockSurfaceConfiguration {
    BlockSurfaceStyle style = BlockSurfaceStyle::liquidGlass;
    double cornerRadius = 0;
    double expansionProgress = 0;
    std::optional<BlockSurfaceBackdrop> backdrop;
    std::optional<BlockLiveBackdropConfiguration> liveBackdrop;
    // The compact block's glass hand-over, while this surface flies from or to the page.
    std::shared_ptr<BlockSurfaceHandoff> handoff;
    bool showsWindowShadow = false;
    std::optional<graphics::Size> shadowReferenceSize;
    std::optional<double> shadowReferenceCornerRadius;
};

// The surface's glass: clear glass whose blur hides once the live blur has taken over (a
// quarter into the expansion, and only while the live blur is on). With a hand-over it takes
// the block's glass over from the page once both share a window, and is invisible outside a
// window; leaving the window or going away while the hand-over is active gives the glass back
// to the page.
class BlockGlassSurfaceView : public ui::GlassEffectView {
public:
    static std::shared_ptr<BlockGlassSurfaceView> create();
    ~BlockGlassSurfaceView() override;
    double blurProgress() const { return blurProgress_; }
    void setBlurProgress(double progress);
    // Kept (strongly) until replaced; applied at once.
    const std::shared_ptr<BlockSurfaceHandoff>& handoff() const { return handoff_; }
    void setHandoff(std::shared_ptr<BlockSurfaceHandoff> handoff);
    // Claims the moving glass when the compact glass shares this window, then sets this
    // view's alpha and visibility: the blur hiding applies only without a hand-over or while
    // the hand-over is moving.
    void updateHandoff();

protected:
    explicit BlockGlassSurfaceView(const graphics::Rect& frame) : GlassEffectView(frame) {}
    friend class ui::View;
    void viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) override;
    void viewDidMoveToWindow() override { updateHandoff(); }

private:
    double blurProgress_ = 0;
    std::shared_ptr<BlockSurfaceHandoff> handoff_;
};

// A soft window shadow cast only from an 18-point ring along the surface's edge, so the
// glass above it stays clear. With a reference size the ring keeps its shape and a scale
// follows the bounds.
class BlockWindowShadowView : public ui::View {
public:
    static constexpr double ringWidth = 18;
    static std::shared_ptr<BlockWindowShadowView> create();
    void configure(double cornerRadius, double progress, std::optional<graphics::Size> referenceSize,
                   std::optional<double> referenceCornerRadius);
    const std::shared_ptr<layers::Layer>& shadowLayer() const { return shadow_; }
    // The ring's corner radius for a reference size and radius: at most half the shorter side.
    static double ringRadius(graphics::Size reference, double radius);
    // The size the ring is drawn at: the reference size when both its sides are positive.
    graphics::Size referenceSize() const;
    void layout() override { updateShadowGeometry(); }

protected:
    explicit BlockWindowShadowView(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;
    void frameDidChange() override { updateShadowGeometry(); }

private:
    void updateShadowGeometry();
    std::shared_ptr<layers::Layer> shadow_;
    double cornerRadius_ = 0;
    std::optional<graphics::Size> referenceSize_;
    std::optional<double> referenceCornerRadius_;
    graphics::Size lastPathSize_;
    double lastPathCornerRadius_ = -1;
};

// A block's rounded glass surface, back to front: the window shadow, the live blur, the
// frosted desktop picture cut to the surface's frame, the glass, and the tint. Every part
// follows the expansion progress, so plain glass turns into an opaque frosted window as the
// block opens. Updated in place for each step.
class BlockSurface : public ui::View {
public:
    static std::shared_ptr<BlockSurface> create(BlockSurfaceConfiguration configuration);
    const BlockSurfaceConfiguration& configuration() const { return configuration_; }
    void setConfiguration(BlockSurfaceConfiguration configuration);

    // The tint over a live backdrop: white (1 − darkness) × 0.4 and black darkness, both at
    // full strength from a quarter of the expansion on; clear without a live backdrop.
    static graphics::Color materialTint(const std::optional<BlockLiveBackdropConfiguration>& live, double progress);
    static double frostedOpacity(double progress);
    static double liveBlurAlpha(double progress);

    const std::shared_ptr<BlockWindowShadowView>& shadowView() const { return shadow_; }
    const std::shared_ptr<ui::VisualEffectView>& liveBlurView() const { return liveBlur_; }
    const std::shared_ptr<ui::View>& frostedView() const { return frosted_; }
    const std::shared_ptr<BlockGlassSurfaceView>& glassView() const { return glass_; }
    const std::shared_ptr<ui::View>& tintView() const { return tint_; }

    void layout() override;

protected:
    explicit BlockSurface(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    void frameDidChange() override { setNeedsLayout(true); }

private:
    void apply();
    BlockSurfaceConfiguration configuration_;
    std::shared_ptr<BlockWindowShadowView> shadow_;
    std::shared_ptr<ui::VisualEffectView> liveBlur_;
    std::shared_ptr<ui::View> frosted_;
    std::shared_ptr<BlockGlassSurfaceView> glass_;
    std::shared_ptr<ui::View> tint_;
};

}  // namespace vintrel
