#pragma once
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace vintrel::ui {

// Shows the first of its candidate views whose fitting size fits its bounds (the last one when
// none fits) and hides the others.
class ViewThatFits : public View {
public:
    static std::shared_ptr<ViewThatFits> create(std::vector<std::shared_ptr<View>> candidates) {
        auto view = make<ViewThatFits>(graphics::Rect{});
        for (auto& c : candidates) view->addSubview(c);
        return view;
    }
    // The candidate shown after the last layout; null without candidates.
    std::shared_ptr<View> chosen() const { return chosen_.lock(); }
    graphics::Size fittingSize() const override;
    void layout() override;

protected:
    explicit ViewThatFits(const graphics::Rect& frame) : View(frame) {}
    friend class View;
    void frameDidChange() override { setNeedsLayout(true); }

private:
    std::weak_ptr<View> chosen_;
};

}  // namespace vintrel::ui
