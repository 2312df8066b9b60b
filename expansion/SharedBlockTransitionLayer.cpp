#include "expansion/SharedBlockTransitionLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/BlockKinds.h"
#include "expansion/BlockExpansionInterpolation.h"
#include "expansion/BlockSettingsButton.h"
#include "expansion/BlockTransitionTexts.h"
#include "expansion/BlockTransitionCurves.h"
#include "expansion/RevealedBlockTransitionGrid.h"
#include "expansion/TransitionCanvas.h"
#include "platform/graphics/CompressedImages.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Transaction.h"
#include "ui-kit/l10n/L10n.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

namespace {

using expanded_block::kHeaderTitleFontSize;
using expanded_block::kPanelCornerRadius;

using graphics::Rect;
using ID = BlockExpansionElementID;
namespace Curves = BlockTransitionCurves;

// The expanded header: its title and count sizes, and the panel's corner radius.
constexpr double kHeaderCountFontSize = 13;
// The header's secondary marks (count, chevron, symbol): white at 65 % opacity, as the
// compact block and the panel draw them; an opaque grey would look fainter over the glass.
constexpr graphics::Color kSecondary = graphics::Color::white(1, 0.65);
constexpr double kEmptyLabelOpacity = 0.58;
constexpr double kSymbolPointSize = 21;
constexpr double kSymbolGap = 10;
// A list row's title line.
constexpr double kListTitleHeight = 28;

// Bottom to top; the settings button is a view and takes its place by the same number.
enum class Stacking { title, titleChevron, automaticSymbol, count, settingsButton, emptyLabel, applicationGroup };
double z(Stacking order) { return static_cast<double>(order); }

Rect interpolate(const Rect& from, const Rect& to, double p) { return BlockExpansionInterpolation::frame(from, to, p); }

std::optional<Rect> destination(const BlockExpansionDestinations& destinations, const ID& id) {
    const auto found = destinations.find(id);
    return found == destinations.end() ? std::nullopt : std::optional<Rect>(found->second);
}

std::shared_ptr<layers::Layer> imageLayer(const graphics::Image& image, const std::string& name) {
    auto layer = layers::Layer::create();
    layer->setName(name);
    layer->setContents(image);
    layer->setContentsGravity(layers::ContentsGravity::resize);
    layer->setMinificationFilter(layers::ContentsFilter::trilinear);
    return layer;
}

// A layer covering the canvas with its anchor at the origin, so a canvas transform applies as is.
std::shared_ptr<layers::Layer> canvasLayer(const std::string& name, graphics::Size canvas) {
    auto layer = layers::Layer::create();
    layer->setName(name);
    layer->setAnchorPoint({0, 0});
    layer->setBounds(TransitionCanvas::finite(Rect{{0, 0}, canvas}));
    layer->setPosition({0, 0});
    return layer;
}

void place(layers::Layer& layer, const Rect& canvasRect, const Rect& parent) {
    layer.setFrame(TransitionCanvas::layerFrame(canvasRect, parent));
}

void setOpacity(layers::Layer& layer, double opacity) {
    layer.setOpacity(std::clamp(TransitionCanvas::finite(opacity), 0.0, 1.0));
}

double numberWidth(std::size_t count, double fontSize) {
    if (!(fontSize > 0) || !std::isfinite(fontSize)) return 0;
    return graphics::TextLine(std::to_string(count), graphics::Font::system(fontSize, graphics::FontWeight::medium())).width();
}

bool sameApplications(const std::vector<ResolvedBlockApplication>& a, const std::vector<ResolvedBlockApplication>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.placement == y.placement && x.resolved.id == y.resolved.id &&
               x.resolved.application.name == y.resolved.application.name &&
               x.resolved.application.cachedIconImage == y.resolved.application.cachedIconImage;
    });
}

bool sameSources(const std::vector<BlockExpansionApplicationSource>& a, const std::vector<BlockExpansionApplicationSource>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.id == y.id && x.name == y.name && x.frame == y.frame && x.nameFrame == y.nameFrame &&
               x.nameFontSize == y.nameFontSize && x.nameImage == y.nameImage &&
               x.hasCenteredNameImage == y.hasCenteredNameImage && x.nameInkBounds == y.nameInkBounds &&
               x.iconImage == y.iconImage;
    });
}

// Whether two inputs draw the same flight: only what the elements read counts, so a panel
// pass that changes nothing of it keeps the tree.
bool drawsSame(const SharedBlockTransitionLayer::Inputs& a, const SharedBlockTransitionLayer::Inputs& b) {
    return a.source == b.source && a.displayStyle == b.displayStyle && a.glassButtonIconSize == b.glassButtonIconSize &&
           a.draggedPlacementID == b.draggedPlacementID && a.destinations == b.destinations &&
           a.block.record == b.block.record && a.block.displayTitle() == b.block.displayTitle() &&
           a.block.applicationTitleFontSize == b.block.applicationTitleFontSize &&
           a.block.compactListIconTitleSpacing == b.block.compactListIconTitleSpacing &&
           a.block.expandedListIconScale == b.block.expandedListIconScale &&
           sameApplications(a.block.applications, b.block.applications) &&
           sameApplications(a.revealedApplications, b.revealedApplications) &&
           sameSources(a.sourceApplications, b.sourceApplications);
}

}  // namespace

struct SharedBlockTransitionLayer::Parts {
    std::unique_ptr<RevealedBlockTransitionGrid> revealedGrid;
    std::unique_ptr<SharedBlockTransitionTitle> title;
    std::unique_ptr<CaptionBlockTransitionTitle> captionTitle;
    std::vector<std::unique_ptr<StableBlockTransitionText>> texts;
    std::vector<std::unique_ptr<BlockTransitionApplicationCaption>> captions;
};

std::shared_ptr<SharedBlockTransitionLayer> SharedBlockTransitionLayer::create() {
    return make<SharedBlockTransitionLayer>(Rect{});
}

graphics::AffineTransform SharedBlockTransitionLayer::compactTransform(
    const BlockExpansionSource& source, const std::vector<BlockExpansionApplicationSource>& applications,
    const BlockExpansionDestinations& destinations) {
    double scale = 0;
    graphics::Point compactCentre;
    graphics::Point expandedCentre;
    int pairs = 0;
    for (const auto& application : applications) {
        const auto expanded = destination(destinations, ID::application(application.id));
        if (!expanded || !(application.frame.width() > 0) || !(expanded->width() > 0)) continue;
        scale += application.frame.width() / expanded->width();
        compactCentre = {compactCentre.x + application.frame.midX(), compactCentre.y + application.frame.midY()};
        expandedCentre = {expandedCentre.x + expanded->midX(), expandedCentre.y + expanded->midY()};
        ++pairs;
    }
    if (pairs > 0) {
        scale /= pairs;
        compactCentre = {compactCentre.x / pairs, compactCentre.y / pairs};
        expandedCentre = {expandedCentre.x / pairs, expandedCentre.y / pairs};
    } else {
        const Rect panel = destination(destinations, ID::background()).value_or(source.frame);
        scale = std::min(source.frame.width() / (panel.width() > 1 ? panel.width() : 1),
                         source.frame.height() / (panel.height() > 1 ? panel.height() : 1));
        compactCentre = {source.frame.midX(), source.frame.midY()};
        expandedCentre = {panel.midX(), panel.midY()};
    }
    const graphics::AffineTransform t{scale, 0, 0, scale, compactCentre.x - expandedCentre.x * scale,
                                      compactCentre.y - expandedCentre.y * scale};
    // A compact block of zero size has no scale to invert: the group then stays as laid out.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(t.tx) || !std::isfinite(t.ty))
        return graphics::AffineTransform::identity();
    return t;
}

Rect SharedBlockTransitionLayer::disclosureFrame(const Rect& chevron, const Rect& sourceAnchor, const Rect& currentAnchor,
                                                 double scale) {
    return {currentAnchor.maxX() + scale * (chevron.minX() - sourceAnchor.maxX()),
            currentAnchor.minY() + scale * (chevron.minY() - sourceAnchor.minY()), scale * chevron.width(),
            scale * chevron.height()};
}

void SharedBlockTransitionLayer::update(Inputs inputs) {
    if (hasInputs_ && drawsSame(inputs_, inputs)) return;
    inputs_ = std::move(inputs);
    hasInputs_ = true;
    build();
}

void SharedBlockTransitionLayer::setProgress(double progress) {
    progress_ = progress;
    apply();
}

void SharedBlockTransitionLayer::layout() {
    if (hasInputs_ && bounds().size != builtCanvas_) build();
}

double SharedBlockTransitionLayer::pixelsPerPoint() const {
    if (!window()) return 0;
    const Rect b = bounds();
    const Rect inWindow = convertRectTo(b, nullptr);
    if (!(b.width() > 0) || !(inWindow.width() > 0)) return 0;
    return backingScaleFactor() * inWindow.width() / b.width();
}

void SharedBlockTransitionLayer::clear() {
    movers_.clear();
    for (const auto& layer : elementLayers_) layer->removeFromSuperlayer();
    elementLayers_.clear();
    if (settingsButton_) settingsButton_->removeFromSuperview();
    settingsButton_.reset();
    parts_ = std::make_shared<Parts>();
}

void SharedBlockTransitionLayer::apply() {
    layers::ScopedTransaction transaction(true);
    for (const auto& move : movers_) move(progress_);
}

void SharedBlockTransitionLayer::build() {
    layers::ScopedTransaction transaction(true);
    // A closing builds the flight again from the compact block laid out anew; its revealed
    // applications are most often the opening's, whose picture the window still keeps: drawing
    // them again cost a millisecond and a half of the closing's first frame at scale 2.
    std::unique_ptr<RevealedBlockTransitionGrid> previousGrid = parts_ ? std::move(parts_->revealedGrid) : nullptr;
    clear();
    ++buildCount_;
    builtCanvas_ = bounds().size;
    if (!inputs_.source) return;
    const BlockExpansionSource& source = *inputs_.source;
    const BlockExpansionDestinations& dest = inputs_.destinations;
    const Rect canvas{{0, 0}, builtCanvas_};
    const auto add = [this](const std::shared_ptr<layers::Layer>& element, Stacking order) {
        element->setZPosition(z(order));
        layer()->addSublayer(element);
        elementLayers_.push_back(element);
    };

    const Rect compactFrame = source.frame;
    const Rect panel = destination(dest, ID::background()).value_or(compactFrame);
    const Rect titleTarget = destination(dest, ID::title()).value_or(source.titleFrame);
    // The block's and the title's frames of the moment, which several elements ride on.
    const auto blockAt = [compactFrame, panel](double p) { return interpolate(compactFrame, panel, p); };
    const auto titleAt = [titleFrame = source.titleFrame, titleTarget](double p) {
        return interpolate(titleFrame, titleTarget, p);
    };

    const auto countFrame = source.countFrame;
    const auto countTarget = destination(dest, ID::applicationCount());
    const bool morphsCount = countFrame && source.countFontSize && countTarget;
    const TransitionCanvas textCanvas{builtCanvas_.height};

    // ---- Title: it grows into the header's 34 points, or morphs from a caption baseline on baseline.
    const double titleOpacityBase = source.showsTitle ? 1 : 0;
    const std::string displayTitle = inputs_.block.displayTitle();
    // Where the title's text stands at a step, however it travels: the count must not cross it.
    std::function<Rect(double)> titleTextAt;
    if (source.titleTransitionStyle == CompactBlockTitleTransitionStyle::captionMorph) {
        parts_->captionTitle = std::make_unique<CaptionBlockTransitionTitle>(
            CaptionBlockTransitionTitle::Options{displayTitle, source.titleFrame, source.titleFontSize, source.titleImage,
                                                 source.titleBaselineOffset, titleTarget},
            textCanvas);
        add(parts_->captionTitle->layer(), Stacking::title);
        titleTextAt = [title = parts_->captionTitle.get()](double p) {
            const auto geometry = title->geometry(p);
            return geometry.compactBitmap.unionWith(geometry.headerFrame);
        };
        movers_.push_back([title = parts_->captionTitle.get(), titleOpacityBase](double p) {
            title->apply(p);
            setOpacity(*title->layer(), titleOpacityBase > 0 ? 1 : Curves::lateFadeIn(p));
        });
    } else {
        const auto measuredTitle = destination(dest, ID::title());
        const double f = source.titleFontSize > 0 ? source.titleFontSize : 1;
        parts_->title = std::make_unique<SharedBlockTransitionTitle>(
            SharedBlockTransitionTitle::Options{displayTitle, source.titleFrame, f,
                                                measuredTitle ? measuredTitle->width()
                                                              : source.titleFrame.width() * kHeaderTitleFontSize / f},
            textCanvas);
        add(parts_->title->layer(), Stacking::title);
        // Both renderings hang from the title frame's top-left corner, each at its own scale;
        // the header's box may be wider than its text.
        const graphics::Size compactBox = parts_->title->compactText().referenceSize();
        const graphics::Size headerBox = parts_->title->headerText().referenceSize();
        const auto semibold = graphics::FontWeight::semibold();
        const double compactText =
            std::min(compactBox.width, CaptionBlockTransitionTitle::textWidth(displayTitle, f, semibold));
        const double headerText =
            std::min(headerBox.width, CaptionBlockTransitionTitle::textWidth(displayTitle, kHeaderTitleFontSize, semibold));
        titleTextAt = [=](double p) {
            const Rect t = titleAt(p);
            const double fontSize = f + p * (kHeaderTitleFontSize - f);
            const double compactScale = fontSize / f, headerScale = fontSize / kHeaderTitleFontSize;
            return Rect{t.minX(), t.minY(), std::max(compactText * compactScale, headerText * headerScale),
                        std::max(compactBox.height * compactScale, headerBox.height * headerScale)};
        };
        movers_.push_back([title = parts_->title.get(), titleAt, titleOpacityBase](double p) {
            title->apply(titleAt(p), p);
            setOpacity(*title->layer(), titleOpacityBase > 0 ? 1 : Curves::lateFadeIn(p));
        });
    }

    // ---- Count: the compact number slides under the title while the words appear late, or,
    // without a compact count, the header's rides with the panel.
    const std::size_t applicationCount = inputs_.block.applications.size();
    if (countTarget) {
        StableBlockTransitionText::Options options;
        options.text = L10n::tr("%d applications", {applicationCount});
        options.referenceFontSize = kHeaderCountFontSize;
        options.weight = graphics::FontWeight::medium();
        options.referenceWidth = countTarget->width();
        options.color = kSecondary;
        auto text = std::make_unique<StableBlockTransitionText>(options, textCanvas);
        text->layer()->setName("count");
        add(text->layer(), Stacking::count);
        const Rect N = *countTarget;
        if (morphsCount) {
            // The number and the chevron after it are placed from one anchor per step, so the
            // gap between them is the compact one scaled, never two sums that drift apart.
            std::shared_ptr<layers::Layer> chevron;
            if (source.disclosure) {
                chevron = imageLayer(source.disclosure->image.tinted(kSecondary), "countChevron");
                add(chevron, Stacking::count);
            }
            const Rect K = *countFrame;
            const double f = *source.countFontSize > 0 ? *source.countFontSize : 1;
            const double w0 = numberWidth(applicationCount, f);
            const double w1 = numberWidth(applicationCount, kHeaderCountFontSize);
            // Where the header's words put the number ("Приложений: 6" puts it last): the
            // number flies from the compact one to its place in the header, the words ride
            // around it.
            const auto number = text->run(std::to_string(applicationCount));
            const double a1 = number ? number->start : 0;
            const auto titleDestination = destination(dest, ID::title());
            // The gap the page leaves between the title's text and the number.
            const double restingGap = (K.maxX() - w0) - titleTextAt(0).maxX();
            const auto disclosure = source.disclosure ? std::optional<Rect>(source.disclosure->frame) : std::nullopt;
            movers_.push_back([=, text = text.get(), titleFrame = source.titleFrame](double p) {
                const Rect kc = interpolate(K, N, p);
                const double fontSize = f + p * (kHeaderCountFontSize - f);
                const double scale = fontSize / kHeaderCountFontSize;
                const double w = w0 + p * (w1 - w0);
                const double x0 = K.maxX() - w0;
                const Rect t = titleAt(p);
                const double r0 = K.minY() - titleFrame.minY();
                const double r1 = N.minY() - (titleDestination ? titleDestination->minY() : t.minY());
                double offset = r0 + Curves::smoothstep(p / 0.45) * (r1 - r0);
                const double x = x0 + p * (N.minX() + a1 - x0);
                if (r1 > r0 && restingGap > 0) {
                    // The number slides left faster than the growing title's end recedes: as the
                    // gap between them closes it goes under the title, and never runs through
                    // its last letters.
                    const Rect title = titleTextAt(p);
                    const double closing = Curves::smoothstep(1 - (x - title.maxX()) / restingGap);
                    const double below = std::min(title.maxY() - t.minY(), r1);
                    offset = std::max(offset, r0 + closing * (below - r0));
                }
                const Rect anchor{x, t.minY() + offset, w, kc.height()};
                const double lead = a1 * scale;
                StableBlockTransitionText::Placement placement;
                placement.frame = {anchor.minX() - lead, anchor.minY(), lead + w + p * (N.width() - a1 - w), anchor.height()};
                placement.scale = scale;
                placement.opaqueRun = StableBlockTransitionText::Run{lead, w};
                placement.trailingOpacity = Curves::lateFadeIn(p);
                text->place(placement);
                if (!chevron) return;
                place(*chevron, disclosureFrame(*disclosure, K, anchor, fontSize / f), canvas);
                setOpacity(*chevron, Curves::earlyFadeOut(p));
            });
        } else {
            movers_.push_back([=, text = text.get()](double p) {
                const Rect c = blockAt(p);
                StableBlockTransitionText::Placement placement;
                placement.frame = N.offsetBy(c.minX() - panel.minX(), c.minY() - panel.minY());
                placement.opacity = Curves::lateFadeIn(p);
                text->place(placement);
            });
        }
        parts_->texts.push_back(std::move(text));
    }

    // ---- Chevron beside the title (it rides with the count when the count morphs).
    if (source.disclosure && !morphsCount) {
        auto chevron = imageLayer(source.disclosure->image.tinted(kSecondary), "titleChevron");
        add(chevron, Stacking::titleChevron);
        const double f = source.titleFontSize > 0 ? source.titleFontSize : 1;
        movers_.push_back([chevron, disclosure = source.disclosure->frame, anchor = source.titleFrame, titleAt, f,
                           canvas](double p) {
            const double k = (f + p * (kHeaderTitleFontSize - f)) / f;
            place(*chevron, disclosureFrame(disclosure, anchor, titleAt(p), k), canvas);
            setOpacity(*chevron, Curves::earlyFadeOut(p));
        });
    }

    // ---- Automatic-source symbol, beside the moving title once its place is measured.
    const bool isManual = inputs_.block.record.content.source.kind == BlockKinds::manualSource;
    if (const auto indicator = destination(dest, ID::automaticIndicator()); !isManual && indicator) {
        const std::string name = inputs_.block.record.content.source.systemImage();
        const auto image = graphics::Symbols::image(name, kSymbolPointSize, graphics::FontWeight::medium(), 2);
        if (image) {
            auto symbol = imageLayer(image.tinted(kSecondary), "automaticSymbol");
            add(symbol, Stacking::automaticSymbol);
            const graphics::Size size = graphics::Symbols::size(name, kSymbolPointSize);
            movers_.push_back([symbol, size, zone = indicator->size, titleAt, canvas](double p) {
                const Rect t = titleAt(p);
                const graphics::Point centre{t.maxX() + kSymbolGap + zone.width * 0.5, t.midY()};
                place(*symbol, {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height}, canvas);
                setOpacity(*symbol, Curves::lateFadeIn(p));
            });
        }
    }

    // ---- Settings button: an inert picture keeping its offset from the panel's top-right corner.
    const auto buttonTarget = destination(dest, ID::settingsButton());
    const auto background = destination(dest, ID::background());
    if (buttonTarget && background) {
        settingsButton_ = BlockSettingsButton::create(inputs_.glassButtonIconSize, [] {});
        settingsButton_->setAccessibilityHidden(true);
        addSubview(settingsButton_);
        settingsButton_->layer()->setZPosition(z(Stacking::settingsButton));
        const double side = BlockSettingsButton::side(inputs_.glassButtonIconSize);
        movers_.push_back([button = settingsButton_.get(), G = *buttonTarget, B = *background, blockAt, side](double p) {
            const Rect c = blockAt(p);
            const graphics::Point centre{c.maxX() - (B.maxX() - G.midX()), c.minY() + (G.midY() - B.minY())};
            button->setFrame(TransitionCanvas::finite(Rect{centre.x - side / 2, centre.y - side / 2, side, side}));
            button->setAlphaValue(std::clamp(Curves::lateFadeIn(p), 0.0, 1.0));
        });
    }

    // ---- Empty-state label: it stays where it is and leaves early.
    if (source.emptyLabel) {
        auto label = imageLayer(source.emptyLabel->image, "emptyLabel");
        add(label, Stacking::emptyLabel);
        place(*label, source.emptyLabel->frame, canvas);
        movers_.push_back([label](double p) { setOpacity(*label, kEmptyLabelOpacity * Curves::earlyFadeOut(p)); });
    }

    // ---- Application group: icons and captions in one stack, clipped by the moving viewport
    // and by the block's rounded rectangle.
    const graphics::AffineTransform tc = compactTransform(source, inputs_.sourceApplications, dest);
    const graphics::AffineTransform expanded = tc.inverted();
    auto outer = layers::Layer::create();
    outer->setName("applicationGroup");
    outer->setMasksToBounds(true);
    outer->setCornerCurve(graphics::CornerStyle::continuous);
    auto inner = layers::Layer::create();
    inner->setName("applicationViewport");
    inner->setMasksToBounds(true);
    auto stack = canvasLayer("applicationStack", builtCanvas_);
    outer->addSublayer(inner);
    inner->addSublayer(stack);
    add(outer, Stacking::applicationGroup);
    const auto viewport = destination(dest, ID::applicationViewport());
    // The applications' clip runs from the compact block's content and its viewport mapped onto
    // it to the viewport: the revealed grid leaves out what never comes within it.
    const std::optional<Rect> clipStart =
        viewport ? std::optional<Rect>(tc.apply(*viewport).unionWith(source.applicationContentFrame())) : std::nullopt;
    const double radius = source.cornerRadius;
    movers_.push_back([outer, inner, stack, blockAt, viewport, clipStart, radius, canvas](double p) {
        const Rect c = blockAt(p);
        place(*outer, c, canvas);
        outer->setCornerRadius(std::max(0.0, TransitionCanvas::finite(radius + p * (kPanelCornerRadius - radius))));
        // Without a measured viewport the clip has no shape: none of the group shows.
        inner->setHidden(!viewport);
        if (!viewport) return;
        const Rect clip = interpolate(*clipStart, *viewport, p);
        place(*inner, clip, c);
        place(*stack, canvas, clip);
    });

    BlockTransitionCaptionContext captionContext;
    captionContext.metrics = BlockTransitionCaptionMetrics::of(inputs_.block);
    captionContext.style = inputs_.displayStyle;
    captionContext.destinations = &inputs_.destinations;
    captionContext.canvas = textCanvas;
    for (const auto& application : inputs_.sourceApplications) {
        if (application.id == inputs_.draggedPlacementID) continue;
        const auto target = destination(dest, ID::application(application.id));
        if (application.iconImage && *application.iconImage) {
            auto icon = imageLayer(*application.iconImage, "icon." + application.id.uuidString());
            stack->addSublayer(icon);
            movers_.push_back([icon, from = application.frame, to = target.value_or(expanded.apply(application.frame)),
                               carried = !target, canvas](double p) {
                place(*icon, interpolate(from, to, p), canvas);
                setOpacity(*icon, carried ? Curves::carriedFadeOut(p) : 1);
            });
        }
        // An application without an icon still shows its caption.
        auto caption = target ? applicationCaption(application, captionContext)
                              : hiddenSourceApplicationCaption(application, expanded, captionContext);
        if (!caption) continue;
        caption->layer()->setName("caption." + application.id.uuidString());
        stack->addSublayer(caption->layer());
        movers_.push_back([caption = caption.get()](double p) { caption->apply(p); });
        parts_->captions.push_back(std::move(caption));
    }

    if (inputs_.displayStyle == ExpandedBlockStyle::grid) {
        RevealedBlockTransitionGrid::Inputs grid;
        grid.applications = inputs_.revealedApplications;
        grid.destinations = dest;
        grid.titleFontSize = inputs_.block.applicationTitleFontSize;
        grid.draggedPlacementID = inputs_.draggedPlacementID;
        grid.canvasSize = builtCanvas_;
        if (viewport) grid.clip = RevealedBlockTransitionGrid::Inputs::Clip{*clipStart, *viewport, tc};
        parts_->revealedGrid = std::make_unique<RevealedBlockTransitionGrid>(grid);
        if (previousGrid && previousGrid->drawsSameAs(*parts_->revealedGrid)) parts_->revealedGrid = std::move(previousGrid);
        stack->addSublayer(parts_->revealedGrid->layer());
        movers_.push_back([this, grid = parts_->revealedGrid.get(), tc](double p) { grid->apply(p, tc, pixelsPerPoint()); });
    } else {
        // The rows stand where the panel lays them out and grow with one transform of their
        // group, from the compact mapping to none: the same motion as each row flying from its
        // mapped frame, with every row moved by one step and never placed apart from another.
        auto list = canvasLayer("revealedList", builtCanvas_);
        stack->addSublayer(list);
        // The rows are kept as one picture, as the grid is, unless they reach far off the canvas.
        Rect extent = Rect::null();
        const auto keep = [&](const Rect& frame) { extent = extent.unionWith(TransitionCanvas::finite(frame)); };
        std::vector<graphics::Image> icons;
        for (const auto& application : inputs_.revealedApplications) {
            if (application.id() == inputs_.draggedPlacementID) continue;
            const auto& image = application.resolved.application.cachedIconImage;
            const auto target = destination(dest, ID::application(application.id()));
            if (target && image && *image) {
                auto icon = imageLayer(*image, "icon." + application.id().uuidString());
                list->addSublayer(icon);
                icons.push_back(*image);
                place(*icon, *target, canvas);
                keep(*target);
            }
            const auto name = destination(dest, ID::applicationName(application.id()));
            if (!name) continue;
            StableBlockTransitionText::Options options;
            options.text = application.resolved.application.name;
            options.referenceFontSize = inputs_.block.applicationTitleFontSize;
            options.referenceHeight = kListTitleHeight;
            options.weight = graphics::FontWeight::medium();
            options.referenceWidth = name->width();
            auto title = std::make_unique<StableBlockTransitionText>(options, textCanvas);
            title->layer()->setName("caption." + application.id().uuidString());
            list->addSublayer(title->layer());
            StableBlockTransitionText::Placement placement;
            placement.frame = *name;
            title->place(placement);
            keep(*name);
            parts_->texts.push_back(std::move(title));
        }
        // The rows show late in the flight, all at once: their icons are made ready meanwhile.
        graphics::CompressedImages::inflateSoon(std::move(icons));
        const bool kept = RevealedBlockTransitionGrid::keepsAsOnePicture(extent, canvas);
        movers_.push_back([this, list, tc, height = builtCanvas_.height, kept](double p) {
            RevealedBlockTransitionGrid::fly(*list, {p, tc, height, kept ? pixelsPerPoint() : 0});
        });
    }
    apply();
}

}  // namespace vintrel
