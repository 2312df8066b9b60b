/*
 * Keeps a tree of layers, their model values and their running animations, and works out what they
 * show at a given time. Changes to the model, tree or animations go through didChange, which
 * raises the counters up to the root and asks for a frame. An added animation is first a pending
 * record; commitAnimations fixes its begin time, processAnimations starts and ends it on later
 * ticks, and presentationProperties lays it over a copy of the model. Superlayer and mask owner
 * are weak links back up the tree, so each tree edit has to keep both directions in step.
 */
#include "platform/layers/Layer.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <typeindex>
#include <typeinfo>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/CostCache.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"

namespace vintrel::layers {

using namespace graphics;

namespace {

// Stores the value only if it differs and tells the caller whether it did, so that an equal value
// does not cost a repaint.
template <typename T>
bool replace(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace

std::shared_ptr<Layer> Layer::create() { return std::shared_ptr<Layer>(new Layer()); }

// Members left out of this list take their default initialisers: the copy gets a fresh identifier,
// zero counters, no animations and no pending display. The shared_from_this base is also built
// anew, because the copy must be owned by its own shared_ptr.
Layer::Layer(const Layer& other)
    : std::enable_shared_from_this<Layer>(),
      model_(other.model_),
      name_(other.name_),
      delegate_(other.delegate_) {}

std::shared_ptr<Layer> Layer::makeCopy() const { return std::shared_ptr<Layer>(new Layer(*this)); }

// Sublayers and the mask may be held elsewhere and live on, so their links back are cut. Stopping
// the records lets waiting transaction groups go on and tells the delegates that their animations
// did not finish.
Layer::~Layer() {
    for (auto& layer : sublayers_) layer->superlayer_.reset();
    if (mask_) mask_->maskOwner_.reset();
    for (auto& record : animations_) stopRecord(record);
}

// Raises this layer's own count once, then the subtree count of this layer and of each layer above
// it. A mask has no superlayer, so the walk goes on through its owner; without that step a change
// inside a mask would not show in the subtree count of the layer it masks.
void Layer::didChange() {
    ++changeCount_;
    std::shared_ptr<Layer> holder;
    for (Layer* layer = this; layer;) {
        ++layer->subtreeChangeCount_;
        auto next = layer->superlayer_.lock();
        if (!next) next = layer->maskOwner_.lock();
        // The holder keeps the layer being visited alive, since the links upwards are weak. The
        // next one is locked before the current one is let go.
        holder = std::move(next);
        layer = holder.get();
    }
    detail::requestFrame();
}

// Each generated setter compares with the model first and reports a change only when the field
// really took a new value.
#define VINTREL_LAYER_SETTER(Setter, Type, field) \
    void Layer::Setter(Type value) {              \
        if (replace(model_.field, std::move(value))) didChange(); \
    }

VINTREL_LAYER_SETTER(setBounds, const Rect&, bounds)
VINTREL_LAYER_SETTER(setPosition, Point, position)
VINTREL_LAYER_SETTER(setAnchorPoint, Point, anchorPoint)
VINTREL_LAYER_SETTER(setTransform, const Transform3D&, transform)
VINTREL_LAYER_SETTER(setSublayerTransform, const Transform3D&, sublayerTransform)
VINTREL_LAYER_SETTER(setZPosition, double, zPosition)
VINTREL_LAYER_SETTER(setOpacity, double, opacity)
VINTREL_LAYER_SETTER(setHidden, bool, hidden)
VINTREL_LAYER_SETTER(setBackgroundColor, const Color&, backgroundColor)
VINTREL_LAYER_SETTER(setCornerRadius, double, cornerRadius)
VINTREL_LAYER_SETTER(setCornerCurve, CornerStyle, cornerCurve)
VINTREL_LAYER_SETTER(setMasksToBounds, bool, masksToBounds)
VINTREL_LAYER_SETTER(setBorderWidth, double, borderWidth)
VINTREL_LAYER_SETTER(setBorderColor, const Color&, borderColor)
VINTREL_LAYER_SETTER(setShadowColor, const Color&, shadowColor)
VINTREL_LAYER_SETTER(setShadowOpacity, double, shadowOpacity)
VINTREL_LAYER_SETTER(setShadowRadius, double, shadowRadius)
VINTREL_LAYER_SETTER(setShadowOffset, Size, shadowOffset)
VINTREL_LAYER_SETTER(setShadowPath, std::optional<Path>, shadowPath)
VINTREL_LAYER_SETTER(setContents, Image, contents)
VINTREL_LAYER_SETTER(setContentsGravity, ContentsGravity, contentsGravity)
VINTREL_LAYER_SETTER(setContentsScale, double, contentsScale)
VINTREL_LAYER_SETTER(setContentsRect, const Rect&, contentsRect)
VINTREL_LAYER_SETTER(setMinificationFilter, ContentsFilter, minificationFilter)
VINTREL_LAYER_SETTER(setMagnificationFilter, ContentsFilter, magnificationFilter)
VINTREL_LAYER_SETTER(setShouldRasterize, bool, shouldRasterize)
VINTREL_LAYER_SETTER(setRasterizationScale, double, rasterizationScale)
VINTREL_LAYER_SETTER(setBackdropBlur, std::optional<BlurFilter>, backdropBlur)
VINTREL_LAYER_SETTER(setCompositingMode, CompositingMode, compositingMode)
VINTREL_LAYER_SETTER(setCompositesAsGroup, bool, compositesAsGroup)

#undef VINTREL_LAYER_SETTER

void Layer::setName(std::string name) {
    if (replace(name_, std::move(name))) didChange();
}

Rect Layer::frame() const { return model_.ownTransform().apply(model_.bounds); }

// Only the size of the bounds is replaced; their origin stays. With an anchor of (0.5, 0.5), the
// frame (10, 20, 100, 50) gives the position (60, 45). A null rectangle is ignored.
void Layer::setFrame(const Rect& frame) {
    Rect standard = frame.standardized();
    if (standard.isNull()) return;
    const Point position{standard.origin.x + model_.anchorPoint.x * standard.size.width,
                         standard.origin.y + model_.anchorPoint.y * standard.size.height};
    // Views set their layers' frames on every layout pass; the same frame again must not
    // count as a change, or the compositor paints and rasterises again what did not move.
    const bool resized = replace(model_.bounds.size, standard.size);
    // Both replacements run before the test; joined directly by ||, a new size would skip storing
    // the new position.
    const bool moved = replace(model_.position, position);
    if (resized || moved) didChange();
}

bool Layer::setValue(double value, std::string_view keyPath) {
    if (!std::isfinite(value) || !model_.backdropBlur) return false;
    for (std::string_view prefix : {std::string_view("filters."), std::string_view("backgroundFilters.")}) {
        if (!keyPath.starts_with(prefix)) continue;
        // For "filters.blur.inputRadius" this leaves "blur.inputRadius", and cutting the suffix
        // leaves "blur", which must equal the name of the blur.
        std::string_view rest = keyPath.substr(prefix.size());
        std::string_view suffix = ".inputRadius";
        if (!rest.ends_with(suffix)) return false;
        if (rest.substr(0, rest.size() - suffix.size()) != model_.backdropBlur->name) return false;
        // An equal radius still returns true, because the key path was understood, but counts no
        // change.
        if (model_.backdropBlur->inputRadius != value) {
            model_.backdropBlur->inputRadius = value;
            didChange();
        }
        return true;
    }
    return false;
}

// ---- Tree

bool Layer::canAdopt(const std::shared_ptr<Layer>& layer) const {
    if (!layer) return false;
    std::shared_ptr<const Layer> holder;
    // Starts at this layer, so adopting itself is refused too. The walk follows mask owners as
    // well as superlayers; otherwise a layer could be put inside its own mask and the two would
    // own each other.
    for (const Layer* ancestor = this; ancestor;) {
        if (ancestor == layer.get()) return false;
        std::shared_ptr<const Layer> next = ancestor->superlayer_.lock();
        if (!next) next = ancestor->maskOwner_.lock();
        holder = std::move(next);
        ancestor = holder.get();
    }
    return true;
}

// Ends whichever role the layer has, sublayer or mask, so that it has one parent at a time. For a
// layer that is free already both steps do nothing.
void Layer::detach(const std::shared_ptr<Layer>& layer) {
    layer->removeFromSuperlayer();
    if (auto owner = layer->maskOwner_.lock()) owner->setMask(nullptr);
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    if (!canAdopt(layer)) return;
    detach(layer);
    // The index counts in the list after the layer has left it. Adding the first of three
    // sublayers again passes index 3; the list then holds two, so the index is cut to 2 and the
    // layer ends up last.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = weak_from_this();
    didChange();
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
    if (!canAdopt(layer) || layer == sibling) return;
    // The layer leaves before the sibling is looked up, so that the position found is still right
    // at the insertion. To move a above b in a, b, c: the list becomes b, c, b is at 0, and a goes
    // in at 1, giving b, a, c. Looking first would give index 2 and put a last.
    detach(layer);
    auto found = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    insertSublayer(layer, found == sublayers_.end() ? sublayers_.size() : std::size_t(found - sublayers_.begin()) + 1);
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
    if (!canAdopt(layer) || layer == sibling) return;
    detach(layer);
    auto found = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    insertSublayer(layer, found == sublayers_.end() ? 0 : std::size_t(found - sublayers_.begin()));
}

void Layer::replaceSublayer(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement) {
    if (!old || old == replacement) return;
    if (std::find(sublayers_.begin(), sublayers_.end(), old) == sublayers_.end()) return;
    // Refusal comes before the first edit, so a replacement that cannot be adopted leaves the tree
    // as it was.
    if (replacement && !canAdopt(replacement)) return;
    if (replacement) detach(replacement);
    // Looked up again because detaching the replacement may have erased it from this same list,
    // which moves the elements and invalidates iterators. Writing into the slot then keeps the old
    // layer's place in the order.
    auto found = std::find(sublayers_.begin(), sublayers_.end(), old);
    old->superlayer_.reset();
    if (replacement) {
        *found = replacement;
        replacement->superlayer_ = weak_from_this();
    } else {
        sublayers_.erase(found);
    }
    didChange();
}

void Layer::setSublayers(const std::vector<std::shared_ptr<Layer>>& layers) {
    if (layers == sublayers_) return;
    auto keep = layers;  // `layers` may be our own list
    // The links back are cut before the list is cleared, so that a layer kept from the old list
    // counts as free when it is inserted again. Null layers and ancestors are passed over by
    // insertSublayer.
    for (auto& layer : sublayers_) layer->superlayer_.reset();
    sublayers_.clear();
    for (auto& layer : keep) insertSublayer(layer, sublayers_.size());
    // Needed for an empty new list, where no insertion has reported the change.
    didChange();
}

void Layer::removeFromSuperlayer() {
    auto superlayer = superlayer_.lock();
    if (!superlayer) return;
    // The superlayer may hold the last owning reference; this one keeps the layer alive past the
    // erase, as its own link is still to be reset.
    auto self = shared_from_this();
    auto& siblings = superlayer->sublayers_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    superlayer_.reset();
    superlayer->didChange();
}

// The new mask is checked and taken from its former place before the old one is let go. It may
// have been a sublayer of this very layer, in which case it leaves that list.
void Layer::setMask(const std::shared_ptr<Layer>& mask) {
    if (mask == mask_) return;
    if (mask && !canAdopt(mask)) return;
    if (mask) detach(mask);
    if (mask_) mask_->maskOwner_.reset();
    mask_ = mask;
    if (mask_) mask_->maskOwner_ = weak_from_this();
    didChange();
}

// Searches sublayers only; a mask and what lies beneath it are not found.
std::shared_ptr<Layer> Layer::firstLayer(std::string_view name) {
    if (name_ == name) return shared_from_this();
    for (auto& layer : sublayers_)
        if (auto found = layer->firstLayer(name)) return found;
    return nullptr;
}

std::shared_ptr<Layer> Layer::firstLayerWithNamePrefix(std::string_view prefix) {
    if (std::string_view(name_).starts_with(prefix)) return shared_from_this();
    for (auto& layer : sublayers_)
        if (auto found = layer->firstLayerWithNamePrefix(prefix)) return found;
    return nullptr;
}

// ---- Conversions

AffineTransform Layer::transformToSuperlayer() const {
    // The layer's own transform applies first, then the superlayer's sublayer transform.
    AffineTransform result = model_.ownTransform();
    auto superlayer = superlayer_.lock();
    if (superlayer && !superlayer->model_.sublayerTransform.isIdentity())
        result = result.concatenating(superlayer->model_.sublayerTransformAboutAnchor());
    return result;
}

// Follows superlayers only, not mask owners, so a layer inside a mask is measured up to the top of
// the mask's own tree. A layer without a superlayer gives the identity.
AffineTransform Layer::transformToRoot() const {
    AffineTransform result;
    std::shared_ptr<const Layer> holder;
    for (const Layer* layer = this; layer;) {
        std::shared_ptr<const Layer> superlayer = layer->superlayer_.lock();
        if (!superlayer) break;  // the root's own geometry places it in nothing
        result = result.concatenating(layer->transformToSuperlayer());
        holder = std::move(superlayer);
        layer = holder.get();
    }
    return result;
}

// Every conversion goes through the root space: up from the one layer, then down by the inverse of
// the other's transform.
Point Layer::convertPointFrom(Point point, const Layer* layer) const {
    Point inRoot = layer ? layer->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(inRoot);
}

Point Layer::convertPointTo(Point point, const Layer* layer) const {
    Point inRoot = transformToRoot().apply(point);
    return layer ? layer->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Rect Layer::convertRectFrom(const Rect& rect, const Layer* layer) const {
    AffineTransform fromLayer = layer ? layer->transformToRoot() : AffineTransform();
    // The two transforms are joined before the rectangle is touched. Applying them one by one
    // would take a bounding box twice, and the result would grow when, for example, two rotations
    // cancel out.
    return fromLayer.concatenating(transformToRoot().inverted()).apply(rect);
}

Rect Layer::convertRectTo(const Rect& rect, const Layer* layer) const {
    AffineTransform toLayer = layer ? layer->transformToRoot().inverted() : AffineTransform();
    return transformToRoot().concatenating(toLayer).apply(rect);
}

double Layer::convertTimeFrom(double time, const Layer*) const { return time; }
double Layer::convertTimeTo(double time, const Layer*) const { return time; }

// ---- Own drawing

void Layer::setDelegate(std::weak_ptr<LayerDelegate> delegate) { delegate_ = std::move(delegate); }

void Layer::setNeedsDisplay() {
    needsDisplay_ = true;
    didChange();
}

namespace {

// Pictures of delegates that draw the same for the same key, bounds and scale (a dialog's
// card opened again). Few and bounded in bytes: a layer showing one holds it anyway, this
// only spares the next one drawing it again.
class SharedDrawings {
public:
    // The delegate's class is part of the key, so two classes that return the same number do not
    // share a picture. Bounds include the origin, since it decides which part of the drawing is
    // seen.
    struct Key {
        std::type_index type = typeid(void);
        std::uint64_t value = 0;
        Rect bounds;
        double scale = 1;
        friend bool operator==(const Key&, const Key&) = default;
    };

    static SharedDrawings& shared() {
        static SharedDrawings drawings;
        return drawings;
    }
    // A miss gives a null image, which display() takes as the sign to draw; only hits are counted.
    Image find(const Key& key) {
        auto found = pictures_.object(key);
        if (!found) return {};
        ++taken_;
        return *found;
    }
    // The cost is four bytes a pixel: a 512 by 512 picture counts as 1,048,576 bytes.
    void keep(const Key& key, const Image& image) {
        pictures_.setObject(key, image, std::size_t(image.pixelWidth()) * std::size_t(image.pixelHeight()) * 4);
    }
    std::uint64_t taken() const { return taken_; }

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            using graphics::detail::hashCombine;
            const std::size_t h = key.type.hash_code() ^ std::hash<std::uint64_t>{}(key.value);
            return hashCombine(hashCombine(h, double(std::hash<Rect>{}(key.bounds))), key.scale);
        }
    };
    CostCache<Key, Image, KeyHash> pictures_{16u << 20, 8};
    std::atomic<std::uint64_t> taken_{0};
};

}  // namespace

void Layer::display() {
    // Cleared before drawing, so that a delegate calling setNeedsDisplay from within drawLayer
    // gets another pass later. Without a delegate the request is dropped and the contents stay as
    // they are.
    needsDisplay_ = false;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    Image image;
    // A scale that is zero, negative or not finite falls back to one pixel per point.
    double scale = std::isfinite(model_.contentsScale) && model_.contentsScale > 0 ? model_.contentsScale : 1;
    Rect bounds = model_.bounds.standardized();
    if (!bounds.isEmpty()) {
        std::optional<SharedDrawings::Key> shared;
        if (const auto value = delegate->sharedDrawingKey(*this)) {
            // typeid on a reference to a polymorphic object names its concrete class, not the
            // interface.
            const LayerDelegate& drawer = *delegate;
            shared = SharedDrawings::Key{typeid(drawer), *value, bounds, scale};
            image = SharedDrawings::shared().find(*shared);
        }
        if (image.isNull()) {
            auto context = BitmapContext::forSize(bounds.size, scale);
            if (context && context->isValid()) {
                Painter& painter = context->painter();
                // Moves the corner of the bounds to the corner of the bitmap: with an origin of
                // (10, 20), a point drawn there lands at (0, 0).
                painter.translate(-bounds.origin.x, -bounds.origin.y);
                delegate->drawLayer(*this, painter);
                image = context->takeImage();
                if (shared) SharedDrawings::shared().keep(*shared, image);
            }
        }
    }
    // Written straight to the model, so a redraw counts as a change without comparing images.
    // Empty bounds or a failed bitmap context leave the contents null.
    model_.contents = image;
    didChange();
}

std::uint64_t Layer::sharedDrawingsTaken() { return SharedDrawings::shared().taken(); }

void Layer::displayIfNeeded() {
    if (needsDisplay_) display();
}

void Layer::drawOwnContent(Painter&, const LayerProperties&) const {}

Rect Layer::ownContentExtent(const LayerProperties& properties) const { return properties.bounds.standardized(); }

std::uint64_t Layer::nextIdentifier() {
    static std::uint64_t next = 1;
    return next++;
}

void Layer::render(Painter& painter) const { Compositor::renderTree(*this, painter); }

// ---- Animations

void Layer::stopRecord(AnimationRecord& record) {
    // The flag makes stopping happen once: a record that has already ended neither leaves its
    // groups again nor sends its delegate a second message.
    if (record.stopped) return;
    record.stopped = true;
    detail::leaveGroups(record.groups);
    if (auto delegate = record.animation->delegate()) {
        std::shared_ptr<const Animation> animation = record.animation;
        // Posted rather than called, so the delegate does not run in the middle of an edit or a
        // destructor. The captured pointers keep delegate and animation alive until then.
        foundation::MainQueue::post([delegate, animation] { delegate->animationDidStop(*animation, false); });
    }
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation) return;
    if (!key.empty()) removeAnimation(key);
    AnimationRecord record;
    record.key = key;
    // The record holds its own copy, so later changes to the caller's animation do not reach it
    // and the begin time can be set here without touching the original.
    record.animation = animation->copy();
    record.groups = detail::joinOpenTransactions(shared_from_this());
    animations_.push_back(std::move(record));
    // With a transaction open the record stays pending until the commit; otherwise it starts from
    // the present media time.
    if (!Transaction::isOpen()) commitAnimations(currentMediaTime());
    didChange();
}

std::shared_ptr<const Animation> Layer::animation(const std::string& key) const {
    if (key.empty()) return nullptr;
    for (const auto& record : animations_)
        if (record.key == key) return record.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& record : animations_)
        if (!record.key.empty()) keys.push_back(record.key);
    return keys;
}

void Layer::removeAnimation(const std::string& key) {
    if (key.empty()) return;
    auto found = std::find_if(animations_.begin(), animations_.end(), [&](const auto& r) { return r.key == key; });
    if (found == animations_.end()) return;
    // Taken out of the list before it is stopped, so whatever the stop sets off finds the
    // animation already gone.
    AnimationRecord record = std::move(*found);
    animations_.erase(found);
    stopRecord(record);
    didChange();
}

void Layer::removeAllAnimations() {
    if (animations_.empty()) return;
    auto records = std::move(animations_);
    animations_.clear();
    for (auto& record : records) stopRecord(record);
    didChange();
}

void Layer::commitAnimations(double time) {
    bool any = false;
    for (auto& record : animations_) {
        if (record.committed) continue;
        // A begin time of 0 means none was chosen. Committed at 12.5, such an animation begins at
        // 12.5, while one set to 14 keeps its 14.
        if (record.animation->beginTime() == 0) record.animation->setBeginTime(time);
        record.committed = true;
        any = true;
    }
    if (any) detail::registerAnimatingLayer(shared_from_this());
}

// One pass can both start and end an animation: with begin 10, duration 0.5 and a first tick at
// 10.6, the start event is appended and then the finish event. The events are only collected here;
// the caller delivers them.
bool Layer::processAnimations(double time, std::vector<AnimationEvent>& events) {
    bool running = false;
    bool removed = false;
    for (std::size_t i = 0; i < animations_.size();) {
        AnimationRecord& record = animations_[i];
        // A pending record has no settled begin time yet, so it is not judged by the clock but
        // keeps the layer counted as running.
        if (!record.committed) {
            running = true;
            ++i;
            continue;
        }
        // Finished but kept: it goes on affecting the presentation, yet sends no more events.
        if (record.stopped) {
            ++i;
            continue;
        }
        const auto& animation = record.animation;
        double begin = animation->beginTime();
        double end = begin + animation->effectiveDuration();
        if (!record.started && time >= begin) {
            record.started = true;
            if (animation->delegate()) events.push_back({animation->delegate(), animation, true, false});
        }
        // The end itself is already over: at time == end the animation finishes.
        if (time < end) {
            running = true;
            ++i;
            continue;
        }
        record.stopped = true;
        if (animation->delegate()) events.push_back({animation->delegate(), animation, false, true});
        detail::leaveGroups(record.groups);
        if (animation->isRemovedOnCompletion()) {
            // The next record slides into this index, so i does not advance here.
            animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    // While something runs, each pass counts as a change, which asks for the next frame and so
    // keeps the ticks coming.
    if (removed || running) didChange();
    return running;
}

bool Layer::hasUnfinishedAnimations(double time) const {
    for (const auto& record : animations_) {
        if (!record.committed) return true;
        if (record.stopped) continue;
        const Animation& animation = *record.animation;
        if (time < animation.beginTime() + animation.effectiveDuration()) return true;
    }
    return false;
}

// ---- Presentation

LayerProperties Layer::presentationProperties(double time) const {
    LayerProperties properties = model_;
    // Animations apply in the order they were added, each on the result of those before it.
    for (const auto& record : animations_) {
        if (!record.committed) continue;
        const Animation& animation = *record.animation;
        // Already over but not yet taken off by the ticker: it shows nothing any more.
        if (animation.isRemovedOnCompletion() && time >= animation.beginTime() + animation.effectiveDuration())
            continue;
        animation.apply(properties, time);
    }
    return properties;
}

LayerProperties Layer::presentationProperties() const { return presentationProperties(currentMediaTime()); }

std::shared_ptr<Layer> Layer::presentation() const { return presentationAt(currentMediaTime()); }

// Every layer is sampled at the one time passed down, so the copied tree shows a single moment.
// makeCopy is virtual, which brings along the fields of subclasses. The links are set directly
// instead of through insertSublayer, so building the copy counts no changes and asks for no frame;
// the top copy has no superlayer.
std::shared_ptr<Layer> Layer::presentationAt(double time) const {
    auto copy = makeCopy();
    copy->model_ = presentationProperties(time);
    for (const auto& layer : sublayers_) {
        auto child = layer->presentationAt(time);
        child->superlayer_ = copy;
        copy->sublayers_.push_back(std::move(child));
    }
    if (mask_) {
        copy->mask_ = mask_->presentationAt(time);
        copy->mask_->maskOwner_ = copy;
    }
    return copy;
}

}  // namespace vintrel::layers
