#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace vintrel::ui {

// A row of segments, one of them selected; a click selects a segment and sends the action.
class SegmentedControl : public Control {
public:
    static std::shared_ptr<SegmentedControl> create(std::vector<std::string> labels, const graphics::Rect& frame = {}) {
        auto control = make<SegmentedControl>(frame);
        control->labels_ = std::move(labels);
        return control;
    }
    const std::vector<std::string>& labels() const { return labels_; }
    int segmentCount() const { return int(labels_.size()); }
    // -1: none selected.
    int selectedSegment() const { return selected_; }
    // Out-of-range indices other than -1 are ignored.
    void setSelectedSegment(int index);

    void mouseDown(const Event& event) override;
    // Left and Up (Right and Down) select the segment before (after) the selected one and send
    // the action.
    void keyDown(const Event& event) override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    graphics::Size intrinsicContentSize() const override;

protected:
    explicit SegmentedControl(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("radioGroup"); }
    friend class View;

private:
    std::vector<std::string> labels_;
    int selected_ = -1;
};

}  // namespace vintrel::ui
