#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/layers/Animation.h"
#include "platform/layers/LayerDelegate.h"
#include "platform/layers/LayerProperties.h"
#include "platform/layers/TransactionTracking.h"

namespace vintrel::graphics {
class Painter;
}

namespace vintrel::layers {

// A rectangle of content in a tree: geometry, appearance, sublayers and explicit animations.
// Setters change the model at once; animations never change the model, they change what the
// presentation shows (see presentationProperties); a setter given the value the model already
// holds changes nothing and counts no change. Coordinates are bottom-up points, each
// layer's in the space of its bounds. Main thread only. Layers are reference objects made by
// `create()`; a superlayer owns its sublayers, a sublayer knows its superlayer weakly.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create();
    virtual ~Layer();
    Layer& operator=(const Layer&) = delete;

    // ---- Geometry
    const graphics::Rect& bounds() const { return model_.bounds; }
    void setBounds(const graphics::Rect& bounds);
    const graphics::Point& position() const { return model_.position; }
    void setPosition(graphics::Point position);
    const graphics::Point& anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(graphics::Point anchor);
    // The bounding box of the bounds in the superlayer's space, after the transform.
    graphics::Rect frame() const;
    // Sets the bounds size and the position so that, untransformed, the layer fills `frame`.
    void setFrame(const graphics::Rect& frame);
    const graphics::Transform3D& transform() const { return model_.transform; }
    void setTransform(const graphics::Transform3D& transform);
    const graphics::Transform3D& sublayerTransform() const { return model_.sublayerTransform; }
    void setSublayerTransform(const graphics::Transform3D& transform);
    // Orders this layer among its siblings only; equal values keep the sublayer order.
    double zPosition() const { return model_.zPosition; }
    void setZPosition(double z);

    // ---- Appearance
    double opacity() const { return model_.opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return model_.hidden; }
    void setHidden(bool hidden);
    const graphics::Color& backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(const graphics::Color& color);
    double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double radius);
    graphics::CornerStyle cornerCurve() const { return model_.cornerCurve; }
    void setCornerCurve(graphics::CornerStyle curve);
    bool masksToBounds() const { return model_.masksToBounds; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(double width);
    const graphics::Color& borderColor() const { return model_.borderColor; }
    void setBorderColor(const graphics::Color& color);
    const graphics::Color& shadowColor() const { return model_.shadowColor; }
    void setShadowColor(const graphics::Color& color);
    double shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(double opacity);
    double shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(double radius);
    graphics::Size shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(graphics::Size offset);
    // Without a path the shadow follows the alpha of what the layer draws.
    const std::optional<graphics::Path>& shadowPath() const { return model_.shadowPath; }
    void setShadowPath(std::optional<graphics::Path> path);

    // ---- Contents
    const graphics::Image& contents() const { return model_.contents; }
    void setContents(graphics::Image image);
    ContentsGravity contentsGravity() const { return model_.contentsGravity; }
    void setContentsGravity(ContentsGravity gravity);
    // Pixels per point of the contents image and of what `display()` draws.
    double contentsScale() const { return model_.contentsScale; }
    void setContentsScale(double scale);
    // The part of the contents image shown, in unit coordinates of the image.
    const graphics::Rect& contentsRect() const { return model_.contentsRect; }
    void setContentsRect(const graphics::Rect& rect);
    ContentsFilter minificationFilter() const { return model_.minificationFilter; }
    void setMinificationFilter(ContentsFilter filter);
    ContentsFilter magnificationFilter() const { return model_.magnificationFilter; }
    void setMagnificationFilter(ContentsFilter filter);
    // Paints the layer and its sublayers once into an image at `rasterizationScale` and
    // reuses it while nothing inside changes.
    bool shouldRasterize() const { return model_.shouldRasterize; }
    void setShouldRasterize(bool rasterize);
    double rasterizationScale() const { return model_.rasterizationScale; }
    void setRasterizationScale(double scale);
    // Blurs what lies beneath the layer's bounds before the layer draws.
    const std::optional<BlurFilter>& backdropBlur() const { return model_.backdropBlur; }
    void setBackdropBlur(std::optional<BlurFilter> filter);
    // How the layer and its sublayers, painted as one group, combine with what lies beneath.
    CompositingMode compositingMode() const { return model_.compositingMode; }
    void setCompositingMode(CompositingMode mode);
    // Paints the layer and its sublayers into one image before it meets what lies beneath, even
    // at full opacity, so that sublayers with a compositing mode of their own combine with one
    // another only and not with what lies beneath the layer.
    bool compositesAsGroup() const { return model_.compositesAsGroup; }
    void setCompositesAsGroup(bool group);
    // Sets a filter value by key path: "filters.<name>.inputRadius" (or with the prefix
    // "backgroundFilters") changes the radius of the backdrop blur of that name. False, and
    // nothing changes, for any other key path or a non-finite value.
    bool setValue(double value, std::string_view keyPath);

    const std::string& name() const { return name_; }
    void setName(std::string name);

    // The whole model, as the compositor reads it.
    const LayerProperties& model() const { return model_; }

    // ---- Tree
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    // Each of these first takes `layer` out of its former superlayer (or mask role). A null
    // layer, the layer itself or one of its ancestors is refused: a tree stays a tree.
    void addSublayer(const std::shared_ptr<Layer>& layer);
    // An index past the end appends.
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    // A sibling that is not a sublayer of this layer appends (above) or prepends (below).
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    // Does nothing when `old` is not a sublayer; a null replacement just removes `old`.
    void replaceSublayer(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement);
    void setSublayers(const std::vector<std::shared_ptr<Layer>>& layers);
    void removeFromSuperlayer();
    // A layer whose alpha masks this layer and its sublayers, in this layer's space.
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(const std::shared_ptr<Layer>& mask);

    // Depth-first, pre-order, this layer first; null when none matches.
    std::shared_ptr<Layer> firstLayer(std::string_view name);
    std::shared_ptr<Layer> firstLayerWithNamePrefix(std::string_view prefix);

    // ---- Conversions between any two layers (of one tree, or of trees whose roots are taken
    // to share one space). A null layer stands for that root space.
    graphics::Point convertPointFrom(graphics::Point point, const Layer* layer) const;
    graphics::Point convertPointTo(graphics::Point point, const Layer* layer) const;
    graphics::Rect convertRectFrom(const graphics::Rect& rect, const Layer* layer) const;
    graphics::Rect convertRectTo(const graphics::Rect& rect, const Layer* layer) const;
    // Layers keep no timing of their own, so every layer's local time is media time.
    double convertTimeFrom(double time, const Layer* layer) const;
    double convertTimeTo(double time, const Layer* layer) const;
    // This layer's bounds space → its root's space.
    graphics::AffineTransform transformToRoot() const;
    // This layer's bounds space → its superlayer's bounds space (sublayer transform included).
    graphics::AffineTransform transformToSuperlayer() const;

    // ---- Own drawing
    const std::weak_ptr<LayerDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<LayerDelegate> delegate);
    // Asks for `display()` before the layer is next painted.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Draws through the delegate into a new backing image, which becomes the contents (or
    // takes the picture a layer drawn the same way already has; see LayerDelegate).
    void display();
    // How many times `display()` took a shared picture instead of drawing (for tests).
    static std::uint64_t sharedDrawingsTaken();
    void displayIfNeeded();

    // ---- Animations
    // Adds a copy under `key` (empty: under no key), replacing, unfinished, any animation under
    // the same key. Its begin time is resolved when the enclosing transaction commits, or now
    // outside one. A null animation is ignored.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = {});
    // The copy running under `key`, with its resolved begin time; null when none.
    std::shared_ptr<const Animation> animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // The delegate of a removed animation hears that it stopped unfinished (on the main queue).
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !animations_.empty(); }
    // True when an animation is still to run or running at `time`, so that what the layer
    // shows then depends on the time; an animation kept after it finished does not count.
    bool hasUnfinishedAnimations(double time) const;

    // ---- Presentation
    // Every property as shown at `time` (media time): the model with the animations applied.
    LayerProperties presentationProperties(double time) const;
    LayerProperties presentationProperties() const;
    // A detached copy of this layer and its sublayers holding the presentation values of now,
    // without animations; render() on it paints what is on screen.
    std::shared_ptr<Layer> presentation() const;

    // Paints this layer and its sublayers with their model values into `painter`, whose user
    // space becomes this layer's superlayer space.
    void render(graphics::Painter& painter) const;

    // Raised by every change of the model, the tree or the animations; the compositor uses it
    // to know what it may reuse.
    std::uint64_t changeCount() const { return changeCount_; }
    // Raised by every change of this layer, its mask or anything beneath it.
    std::uint64_t subtreeChangeCount() const { return subtreeChangeCount_; }

    // Subclasses draw their own content here, in bounds space, with the presentation values
    // being painted; the base layer draws nothing.
    virtual void drawOwnContent(graphics::Painter& painter, const LayerProperties& properties) const;
    // Where drawOwnContent may paint, in bounds space; the bounds unless a subclass reaches out.
    virtual graphics::Rect ownContentExtent(const LayerProperties& properties) const;

    // Unique for the life of the process (a presentation copy gets its own).
    std::uint64_t identifier() const { return identifier_; }

    // Private to platform/layers: the frame ticker's and transaction's bookkeeping.
    struct AnimationRecord {
        std::string key;
        std::shared_ptr<Animation> animation;
        bool committed = false;
        bool started = false;
        bool stopped = false;
        detail::CompletionGroups groups;
    };
    struct AnimationEvent {
        std::shared_ptr<AnimationDelegate> delegate;
        std::shared_ptr<const Animation> animation;
        bool didStart = false;
        bool finished = false;
    };
    void commitAnimations(double time);
    // Appends the delegate calls due at `time`; true while animations are still running.
    bool processAnimations(double time, std::vector<AnimationEvent>& events);

protected:
    Layer() = default;
    // Copies what a presentation copy needs: the model, name and delegate; not the tree.
    Layer(const Layer& other);
    virtual std::shared_ptr<Layer> makeCopy() const;
    // Every setter ends here.
    void didChange();

    LayerProperties model_;

private:
    std::shared_ptr<Layer> presentationAt(double time) const;
    bool canAdopt(const std::shared_ptr<Layer>& layer) const;
    void detach(const std::shared_ptr<Layer>& layer);
    void stopRecord(AnimationRecord& record);

    std::string name_;
    std::weak_ptr<Layer> superlayer_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::shared_ptr<Layer> mask_;
    std::weak_ptr<Layer> maskOwner_;
    std::weak_ptr<LayerDelegate> delegate_;
    bool needsDisplay_ = false;
    std::vector<AnimationRecord> animations_;
    std::uint64_t changeCount_ = 0;
    std::uint64_t subtreeChangeCount_ = 0;
    std::uint64_t identifier_ = nextIdentifier();
    static std::uint64_t nextIdentifier();
};

}  // namespace vintrel::layers
