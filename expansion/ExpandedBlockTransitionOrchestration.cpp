#include "expansion/ExpandedBlockTransitionOrchestration.h"

#include <cassert>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/AnimationContext.h"

namespace vintrel {

namespace {

bool hasApplicationSlot(const BlockExpansionDestinations& frames) {
    for (const auto& [id, frame] : frames)
        if (id.kind() == BlockExpansionElementID::Kind::applicationSlot) return true;
    return false;
}

template <class F>
bool call(const std::function<F>& function, bool fallback) {
    return function ? function() : fallback;
}

}  // namespace

ExpandedBlockTransitionOrchestration::ExpandedBlockTransitionOrchestration(
    std::shared_ptr<ExpandedBlockDragContext> dragContext, Environment environment)
    : dragContext_(std::move(dragContext)), environment_(std::move(environment)) {
    ui::SpringDriver::Options options;
    options.timing = {openingResponse, dampingFraction, speed};
    // A step only moves what is drawn: the progress observers redraw without building views.
    options.onChange = [this](double value) {
        transition_.progress.set(value);
        if (environment_.onProgress) environment_.onProgress(value);
    };
    options.onSettled = [this] {
        if (auto completion = std::exchange(runCompletion_, nullptr)) completion();
    };
    spring_ = ui::SpringDriver::create(0, std::move(options));
}

ExpandedBlockTransitionOrchestration::~ExpandedBlockTransitionOrchestration() {
    *alive_ = false;
    runCompletion_ = nullptr;
    spring_->stop();
}

void ExpandedBlockTransitionOrchestration::changed() {
    if (environment_.onChange) environment_.onChange();
}

void ExpandedBlockTransitionOrchestration::collect(const BlockExpansionDestinations& frames) {
    // Only a changed map reaches the handler; the first collection always counts.
    if (hasCollected_ && frames == measured_.frames) return;
    hasCollected_ = true;
    measured_.frames = frames;

    if (pendingListClose_ && (!call(environment_.hasApplications, false) || hasApplicationSlot(frames))) {
        const bool removing = *pendingListClose_;
        pendingListClose_.reset();
        destinations_ = frames;
        reverse(removing);
        return;
    }
    if (!transition_.isExpandedContentVisible().value()) {
        if (frames != destinations_) {
            destinations_ = frames;
            changed();
            startIfReady();
        }
        return;
    }
    // Once the panel shows, only the glass and the dimmer's hole follow it.
    const auto background = frames.find(BlockExpansionElementID::background());
    if (background == frames.end()) return;
    const auto current = destinations_.find(BlockExpansionElementID::background());
    if (current == destinations_.end() || current->second != background->second) {
        destinations_.insert_or_assign(BlockExpansionElementID::background(), background->second);
        changed();
    }
}

void ExpandedBlockTransitionOrchestration::presentedDidChange(bool isPresented) {
    if (isPresented) {
        ++previewCloseToken_;
        startIfReady();
    } else {
        reverse(true);
    }
}

void ExpandedBlockTransitionOrchestration::extractingDidChange(bool isExtracting) {
    if (!call(environment_.isPresented, false)) return;
    if (isExtracting) {
        reverse(false);
    } else {
        ++previewCloseToken_;
        startIfReady();
    }
}

void ExpandedBlockTransitionOrchestration::startIfReady() {
    if (pendingListClose_) {
        pendingListClose_.reset();
        if (transition_.isExpandedContentVisible().value()) {
            measuresListApplicationDestinations_ = false;
            changed();
        }
    }
    if (!call(environment_.isPresented, false) || dragContext_->isExtracting().value()) return;
    const auto source = environment_.source ? environment_.source() : nullptr;
    if (source) {
        using ID = BlockExpansionElementID;
        for (const auto& id : {ID::background(), ID::title(), ID::applicationCount(), ID::settingsButton()})
            if (!destinations_.contains(id)) return;
        if (call(environment_.hasApplications, false) && !destinations_.contains(ID::applicationViewport())) return;
    }
    const auto generation = transition_.beginOpening();
    if (!generation) return;
    if (source && source->surfaceHandoff()) {
        auto& handoff = *source->surfaceHandoff();
        handoff.setActive(true);
        handoff.setMoving(true);
        handoff.applyOwnership();
    }
    emptyStateRevealed_ = false;
    if (environment_.onCompactVisibilityChanged) environment_.onCompactVisibilityChanged(false);
    changed();
    const std::int64_t g = *generation;
    run(1, openingResponse, [this, g] {
        if (!transition_.completeOpening(g)) return;
        dragContext_->setExpandedContentReady(true);
        if (call(environment_.isListStyle, false)) measuresListApplicationDestinations_ = false;
        // The panel shows at once; only its empty state fades in.
        changed();
        ui::AnimationContext::runAnimationGroup([this](ui::AnimationContext& context) {
            context.setDuration(emptyStateRevealDuration);
            context.setTimingFunction(layers::TimingFunction::named(layers::TimingFunction::Name::easeOut));
            emptyStateRevealed_ = true;
            changed();
        });
    });
}

void ExpandedBlockTransitionOrchestration::reverse(bool removing) {
    const std::int64_t token = ++previewCloseToken_;
    const double delay = dragContext_->previewRestorationUntil() - foundation::Clock::shared()->uptime();
    if (delay > 0) {
        // A drag preview still flies back into its cell: close once it has landed, unless a
        // newer opening or closing came first.
        foundation::MainQueue::postAfter(delay, [this, alive = std::weak_ptr<bool>(alive_), token, removing] {
            if (alive.expired() || previewCloseToken_ != token) return;
            reverse(removing);
        });
        return;
    }
    // A list stops measuring its cells once open; a closing turns them on and waits for their
    // frames. Only cells that exist can answer: without applications nothing would ever resume
    // the closing, so it goes on at once.
    if (call(environment_.isListStyle, false) && transition_.isExpandedContentVisible().value() &&
        !measuresListApplicationDestinations_ && call(environment_.hasApplications, false)) {
        pendingListClose_ = removing;
        measuresListApplicationDestinations_ = true;
        changed();
        return;
    }
    const auto source = environment_.source ? environment_.source() : nullptr;
    if (source) {
        compactTransitionSource_ = environment_.compactLayout ? environment_.compactLayout() : nullptr;
    }
    emptyStateRevealed_ = false;
    dragContext_->setExpandedContentReady(false);
    destinations_ = measured_.frames;
    const auto generation = transition_.beginClosing(removing);
    changed();
    if (transition_.removesOnCollapse().value() && transition_.isCollapsed().value()) {
        // Never opened, or closed already: nothing to fly back.
        spring_->stop();
        runCompletion_ = nullptr;
        if (source && source->surfaceHandoff()) source->surfaceHandoff()->restore();
        if (environment_.onCollapseCompleted) environment_.onCollapseCompleted();
        return;
    }
    if (!generation) return;
    const std::int64_t g = *generation;
    auto close = [this, g] {
        run(0, closingResponse, [this, g] {
            if (!transition_.completeClosing(g)) return;
            const auto source = environment_.source ? environment_.source() : nullptr;
            if (source && source->surfaceHandoff()) source->surfaceHandoff()->restore();
            if (transition_.removesOnCollapse().value() && transition_.isCollapsed().value()) {
                if (environment_.onCollapseCompleted) environment_.onCollapseCompleted();
            } else if (environment_.onCompactVisibilityChanged) {
                environment_.onCompactVisibilityChanged(true);
            }
            changed();
        });
    };
    // From the opened panel at rest the spring starts now, so that its clock runs from when
    // the closing was asked for: the first frame after the one that shows the closing's state
    // already moves. Any other closing waits for that frame.
    if (spring_->isSettled() && spring_->value() == 1) {
        close();
        return;
    }
    foundation::MainQueue::post([this, alive = std::weak_ptr<bool>(alive_), g, close = std::move(close)] {
        if (alive.expired() || transition_.generation().value() != g) return;
        close();
    });
}

void ExpandedBlockTransitionOrchestration::run(double target, double response, std::function<void()> completion) {
    const double runSpeed = call(environment_.slowsAnimations, false) ? slowSpeed : speed;
    // A run replaced by a newer one never completes; the generations make that harmless.
    runCompletion_ = std::move(completion);
    spring_->animate(target, {response, dampingFraction, runSpeed});
}

}  // namespace vintrel
