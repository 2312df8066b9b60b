#pragma once
#include <memory>

#include "platform/layers/Layer.h"
#include "platform/ui/View.h"

namespace vintrel {

// The live view the settings block hosts over its tile. The settings subsystem derives its
// view from this; the pager knows it only through these members. Main thread only.
class DashboardSettingsBlockContent : public ui::View {
public:
    // Fonts and spacings follow the page's cell size relative to the 126-point cell.
    virtual void update(double layoutScale) = 0;
    // While pages slide the view shows a cached picture of itself instead of live controls.
    virtual void prepareForPagePresentation() = 0;
    virtual void finishPagePresentation() = 0;
    // The picture shown between the two calls above; null otherwise.
    virtual std::shared_ptr<layers::Layer> pagePresentationLayer() const = 0;
    // Whether a press at `point` (the view's own bounds space) belongs to the block rather than
    // to a control: the pager then moves, presses or opens the block as it does any other.
    virtual bool isDragRegion(graphics::Point) const { return false; }

protected:
    using ui::View::View;
};

}  // namespace vintrel
