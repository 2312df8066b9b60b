#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/Signal.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

// A column of rows for a scroll view's document, built only when they come into view: a list
// of a thousand rows costs the few that show. Row heights are known up front (so the column
// has its full height and the scroller its size); rows are made by the builder on demand,
// kept once made, and laid out as wide as the column. Flipped: row 0 is at the top.
class LazyListView : public View {
public:
    using RowBuilder = std::function<std::shared_ptr<View>(std::size_t index)>;
    using RowHeight = std::function<double(std::size_t index)>;
    struct Metrics {
        double spacing = 0;
        graphics::EdgeInsets padding;
    };

    static std::shared_ptr<LazyListView> create(Metrics metrics, RowHeight rowHeight, RowBuilder builder) {
        auto list = make<LazyListView>(graphics::Rect{});
        list->metrics_ = metrics;
        list->rowHeight_ = std::move(rowHeight);
        list->builder_ = std::move(builder);
        return list;
    }

    bool isFlipped() const override { return true; }
    std::size_t rowCount() const { return offsets_.size(); }
    // Drops every built row and starts over with `count` rows.
    void reload(std::size_t count);
    // The row's view when it has been built; null otherwise.
    std::shared_ptr<View> builtRow(std::size_t index) const;
    std::size_t builtRowCount() const { return built_.size(); }
    // The row's rectangle in the list's (flipped) space.
    graphics::Rect rowRect(std::size_t index) const;
    double contentHeight() const;

    graphics::Size fittingSize() const override { return {-1, contentHeight()}; }
    double heightForWidth(double) const override { return contentHeight(); }
    void layout() override;

protected:
    explicit LazyListView(const graphics::Rect& frame) : View(frame) {}
    friend class View;
    void viewDidMoveToSuperview() override;

private:
    // Builds the rows that are in view now (and a screenful around them).
    void buildVisibleRows();
    void fitToClip();
    Metrics metrics_;
    RowHeight rowHeight_;
    RowBuilder builder_;
    std::vector<double> offsets_;  // top of each row
    std::vector<double> heights_;
    std::map<std::size_t, std::shared_ptr<View>> built_;
    std::weak_ptr<View> observedClip_;
    foundation::Signal<>::Token clipToken_ = 0;
};

}  // namespace vintrel::ui
