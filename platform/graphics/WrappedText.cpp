/*
 * Measures and paints wrapped text through one line-breaking routine, so both break lines alike
 * for the same usable width. Each call builds a fresh Qt layout from the stored text and font; no
 * layout is kept between calls. Lines are placed with y growing downward, and painting anchors
 * that space at the rect's top-left corner in the painter's orientation.
 */
#include "platform/graphics/WrappedText.h"

#include <QTextLayout>
#include <cmath>
#include <limits>

#include "platform/graphics/FontPrivate.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/PainterPrivate.h"
#include "platform/graphics/QtConversionsPrivate.h"

namespace vintrel::graphics {

namespace {
constexpr double unlimited = 1e7;

// Lays the text out in lines of `width`; y grows downward from the first line's top.
void layOut(QTextLayout& layout, double width, TextAlignment alignment, double& usedWidth, double& height) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment == TextAlignment::center ? Qt::AlignHCenter
                        : alignment == TextAlignment::right ? Qt::AlignRight
                                                            : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    usedWidth = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        usedWidth = std::max(usedWidth, double(line.naturalTextWidth()));
    }
    layout.endLayout();
    height = y;
}

// Qt breaks lines at U+2028; plain newlines become that so they keep their meaning.
QString layoutText(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return result;
}

// NaN is caught first because std::clamp would pass it through. Negative widths become 0 and
// infinity becomes 1e7.
double usableWidth(double maxWidth) {
    if (std::isnan(maxWidth)) return 0;
    return std::clamp(maxWidth, 0.0, unlimited);
}
}  // namespace

WrappedText::WrappedText(std::string text, Font font, Color color, TextAlignment alignment)
    : text_(std::move(text)), font_(font), color_(color), alignment_(alignment) {}

Size WrappedText::size(double maxWidth) const {
    if (!ensureGuiApplication()) return {};
    QTextLayout layout(layoutText(text_), toQFont(font_), const_cast<QPaintDevice*>(&pointsDevice()));
    double width = 0, height = 0;
    layOut(layout, usableWidth(maxWidth), alignment_, width, height);
    return {std::ceil(width), std::ceil(height)};
}

void WrappedText::draw(Painter& painter, const Rect& rect) const {
    if (!ensureGuiApplication() || rect.isNull()) return;
    QTextLayout layout(layoutText(text_), toQFont(font_), const_cast<QPaintDevice*>(&pointsDevice()));
    const Rect r = rect.standardized();
    double width = 0, height = 0;
    layOut(layout, usableWidth(r.width()), alignment_, width, height);
    const AffineTransform t = painter.transform();
    // A non-negative determinant means y grows upward: a rect from y 10 to 50 then has its top at
    // 50, otherwise at 10.
    const bool bottomUp = t.a * t.d - t.b * t.c >= 0;
    const Point topLeft{r.minX(), bottomUp ? r.maxY() : r.minY()};
    const QColor pen = toQColor(color_);
    painter.impl().paint(toQRectF(r), [&](QPainter& p) {
        p.setTransform(uprightTransform(p.transform(), QPointF(topLeft.x, topLeft.y)));
        // The clip is in text coordinates, so it has to follow the transform; intersecting keeps a
        // clip that is already set.
        p.setClipRect(QRectF(0, 0, r.width(), r.height()), Qt::IntersectClip);
        p.setPen(pen);
        layout.draw(&p, QPointF(0, 0));
    });
}

}  // namespace vintrel::graphics
