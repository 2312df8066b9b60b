#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Pasteboard.h"

namespace vintrel::ui {

class View;
class Window;
class DraggingSession;

// What a drag may do with its data (bits); a destination answers one of them or none.
using DragOperation = std::uint32_t;
namespace DragOperations {
inline constexpr DragOperation none = 0;
inline constexpr DragOperation copy = 1;
inline constexpr DragOperation link = 2;
inline constexpr DragOperation generic = 4;
inline constexpr DragOperation move = 16;
inline constexpr DragOperation every = ~DragOperation(0);
}  // namespace DragOperations

// Where the pointer is, for the source's operation mask: over another program, or over ours.
enum class DraggingContext { outsideApplication, withinApplication };

// How several dragged items are arranged. Stored only: nothing rearranges them.
enum class DraggingFormation { defaultFormation, none, pile, list, stack };

// One layer of a dragged item's image: the icon or the label, its picture, and its frame
// relative to the item's dragging frame. Reference object, so a live drag's image can be
// changed in place; the image window draws the change on its next frame.
class DraggingImageComponent {
public:
    static constexpr std::string_view iconKey = "icon";
    static constexpr std::string_view labelKey = "label";

    static std::shared_ptr<DraggingImageComponent> create(std::string key) {
        return std::shared_ptr<DraggingImageComponent>(new DraggingImageComponent(std::move(key)));
    }
    const std::string& key() const { return key_; }
    graphics::Image contents;
    graphics::Rect frame;

private:
    explicit DraggingImageComponent(std::string key) : key_(std::move(key)) {}
    std::string key_;
};

// One dragged thing: what it writes to the pasteboard and how it looks.
class DraggingItem {
public:
    using ComponentsProvider = std::function<std::vector<std::shared_ptr<DraggingImageComponent>>()>;

    static std::shared_ptr<DraggingItem> create(std::shared_ptr<PasteboardItem> writer) {
        return std::shared_ptr<DraggingItem>(new DraggingItem(std::move(writer)));
    }
    const std::shared_ptr<PasteboardItem>& pasteboardWriter() const { return writer_; }

    // In the coordinates of the view that begins the drag (or, for a destination enumerating
    // the items, of that view); the image's place relative to the pointer follows from it.
    graphics::Rect draggingFrame;
    // Asked for the image each time it is drawn; when unset, the contents given with the frame
    // are the one icon component.
    ComponentsProvider imageComponentsProvider;

    void setDraggingFrame(const graphics::Rect& frame, graphics::Image contents);
    // What the image shows now.
    std::vector<std::shared_ptr<DraggingImageComponent>> imageComponents() const;

private:
    explicit DraggingItem(std::shared_ptr<PasteboardItem> writer) : writer_(std::move(writer)) {}
    std::shared_ptr<PasteboardItem> writer_;
    std::shared_ptr<DraggingImageComponent> contentsComponent_;
};

// Whoever starts a drag hears how it goes. Points are global bottom-up screen points.
class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    // The operations allowed over our own windows or over another program's; none keeps the
    // drag from leaving.
    virtual DragOperation draggingSessionOperationMask(DraggingSession& session, DraggingContext context) = 0;
    virtual void draggingSessionWillBegin(DraggingSession&, graphics::Point) {}
    virtual void draggingSessionMoved(DraggingSession&, graphics::Point) {}
    // Once per drag: the operation the destination performed, or none.
    virtual void draggingSessionEnded(DraggingSession&, graphics::Point, DragOperation) {}
    virtual bool ignoreModifierKeys(DraggingSession&) { return false; }
};

// A drag this process started, as its source sees it.
class DraggingSession {
public:
    // Stored only: the image never slides back on a cancelled or refused drop.
    bool animatesToStartingPositionsOnCancelOrFail = true;
    DraggingFormation draggingFormation = DraggingFormation::defaultFormation;
    int draggingSequenceNumber() const { return sequenceNumber_; }
    const std::shared_ptr<Pasteboard>& draggingPasteboard() const { return pasteboard_; }
    const std::vector<std::shared_ptr<DraggingItem>>& items() const { return items_; }

    DraggingSession(int sequenceNumber, std::shared_ptr<Pasteboard> pasteboard,
                    std::vector<std::shared_ptr<DraggingItem>> items)
        : sequenceNumber_(sequenceNumber), pasteboard_(std::move(pasteboard)), items_(std::move(items)) {}

private:
    int sequenceNumber_;
    std::shared_ptr<Pasteboard> pasteboard_;
    std::vector<std::shared_ptr<DraggingItem>> items_;
};

// A drag as its destination sees it, ours or another program's. Valid during the callback.
class DraggingInfo {
public:
    const std::shared_ptr<Pasteboard>& draggingPasteboard() const { return pasteboard_; }
    // Our live source; null for another program's drag (or once ours is gone).
    std::shared_ptr<DraggingSource> draggingSource() const { return source_.lock(); }
    // Ours: what the source allows over our windows; another program's: the actions it offers.
    DragOperation draggingSourceOperationMask() const { return sourceMask_; }
    // In the destination window's coordinates.
    graphics::Point draggingLocation() const { return location_; }
    std::shared_ptr<Window> draggingDestinationWindow() const { return window_.lock(); }
    // One number per drag, counting up across the process.
    int draggingSequenceNumber() const { return sequenceNumber_; }
    DraggingFormation draggingFormation() const { return formation_; }
    // A destination that sets it, and a frame while enumerating, has the image slide there
    // after a successful perform.
    bool animatesToDestination = false;
    // Each item with its dragging frame in `view`'s coordinates; a frame the function sets is
    // where the image lands. Ours only: another program's drag has no items to show.
    void enumerateDraggingItems(const View& view, const std::function<void(DraggingItem& item, std::size_t index)>& fn);
    // The same with the items as the reference objects they are, for code that keeps one or
    // recognises one it made.
    void enumerateDraggingItems(const View& view,
                                const std::function<void(const std::shared_ptr<DraggingItem>& item, std::size_t index)>& fn);

    struct State {
        std::shared_ptr<Pasteboard> pasteboard;
        std::weak_ptr<DraggingSource> source;
        DragOperation sourceMask = DragOperations::none;
        graphics::Point location;
        std::weak_ptr<Window> window;
        int sequenceNumber = 0;
        DraggingFormation formation = DraggingFormation::defaultFormation;
        // Our items and where the pointer is on screen, to place them in a view.
        std::vector<std::shared_ptr<DraggingItem>> items;
        graphics::Point screenPointer;
        // Each item's frame relative to the pointer, in screen points.
        std::vector<graphics::Rect> offsets;
    };
    explicit DraggingInfo(State state);
    void update(graphics::Point location, std::weak_ptr<Window> window, DragOperation mask, graphics::Point screenPointer);
    // The screen frame a destination gave while enumerating (none when it set none).
    const std::optional<graphics::Rect>& landingFrame() const { return landingFrame_; }
    // A drop starts: landing wishes from earlier callbacks are forgotten.
    void beginDrop() {
        landingFrame_.reset();
        animatesToDestination = false;
    }

private:
    std::shared_ptr<Pasteboard> pasteboard_;
    std::weak_ptr<DraggingSource> source_;
    DragOperation sourceMask_;
    graphics::Point location_;
    std::weak_ptr<Window> window_;
    int sequenceNumber_;
    DraggingFormation formation_;
    std::vector<std::shared_ptr<DraggingItem>> items_;
    graphics::Point screenPointer_;
    std::vector<graphics::Rect> offsets_;
    std::optional<graphics::Rect> landingFrame_;
};

}  // namespace vintrel::ui
