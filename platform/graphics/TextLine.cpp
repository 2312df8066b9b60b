#include "platform/graphics/TextLine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/graphics/FontPrivate.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/PainterPrivate.h"
#include "platform/graphics/QtConversionsPrivate.h"

namespace vintrel::graphics {

namespace {
const QString ellipsis = QString(QChar(0x2026));

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

// Glyph runs placed on one baseline: x runs right from the origin, y down (Qt's way), with
// the baseline at y = 0.
struct TextLine::Layout {
    std::string text;
    Font font;
    Color color;
    // Points added after every character (negative tightens).
    double letterSpacing = 0;
    bool truncatedCopy = false;
    std::vector<std::pair<QPointF, QGlyphRun>> runs;
    double width = 0, ascent = 0, descent = 0, leading = 0;

    mutable std::mutex scaledMutex;
    mutable double scaledFor = 0;
    mutable std::vector<std::pair<QPointF, QGlyphRun>> scaledRuns;

    mutable std::once_flag inkOnce;
    mutable Rect ink = Rect::null();

    // Shapes `text` and appends its runs at x = `x`; returns the advance.
    double append(const QString& text, const QFont& qfont, double x) {
        QTextLayout layout(text, qfont, const_cast<QPaintDevice*>(&pointsDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) { layout.endLayout(); return 0; }
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        ascent = std::max(ascent, double(line.ascent()));
        descent = std::max(descent, double(line.descent()));
        leading = std::max(leading, double(line.leading()));
        for (const QGlyphRun& run : layout.glyphRuns()) runs.emplace_back(QPointF(x, -line.ascent()), run);
        return line.horizontalAdvance();
    }

    // Appends the caret positions of `text` laid out at x = `x`, one per UTF-16 unit; returns
    // the advance.
    static double appendCarets(const QString& text, const QFont& qfont, double x, std::vector<double>& out) {
        QTextLayout layout(text, qfont, const_cast<QPaintDevice*>(&pointsDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) line.setPosition(QPointF(0, 0));
        layout.endLayout();
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Inside a character the caret stays at its start.
            const int at = layout.isValidCursorPosition(int(i)) ? int(i) : layout.previousCursorPosition(int(i));
            out.push_back(x + (line.isValid() ? line.cursorToX(at) : 0));
        }
        return line.isValid() ? line.horizontalAdvance() : 0;
    }

    QFont qfontForLayout() const {
        QFont qfont = toQFont(font);
        if (letterSpacing != 0) qfont.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
        return qfont;
    }

    std::vector<double> carets() const {
        std::vector<double> out;
        if (!ensureGuiApplication()) return out;
        const QFont qfont = qfontForLayout();
        const QString qtext = QString::fromUtf8(text.data(), qsizetype(text.size()));
        out.reserve(std::size_t(qtext.size()) + 1);
        if (!font.monospacedDigits) {
            appendCarets(qtext, qfont, 0, out);
        } else {
            // The same cells as build() gives the digits.
            const QFontMetricsF metrics(qfont, &pointsDevice());
            double cell = 0;
            for (char d = '0'; d <= '9'; ++d) cell = std::max(cell, double(metrics.horizontalAdvance(QLatin1Char(d))));
            double x = 0;
            qsizetype i = 0;
            while (i < qtext.size()) {
                if (isAsciiDigit(qtext[i])) {
                    out.push_back(x);
                    x += cell;
                    ++i;
                    continue;
                }
                qsizetype j = i;
                while (j < qtext.size() && !isAsciiDigit(qtext[j])) ++j;
                x += appendCarets(qtext.mid(i, j - i), qfont, x, out);
                i = j;
            }
        }
        out.push_back(width);
        return out;
    }

    void build() {
        if (!ensureGuiApplication()) return;
        const QFont qfont = qfontForLayout();
        const QString qtext = QString::fromUtf8(text.data(), qsizetype(text.size()));
        // Empty text still has a font height, as an empty line of the font does.
        const QFontMetricsF metrics(qfont, &pointsDevice());
        ascent = metrics.ascent();
        descent = metrics.descent();
        leading = std::max(0.0, double(metrics.leading()));
        if (!font.monospacedDigits) {
            width = append(qtext, qfont, 0);
            return;
        }
        // Tabular digits: every digit sits centred in a cell as wide as the widest digit.
        double cell = 0;
        for (char d = '0'; d <= '9'; ++d) cell = std::max(cell, double(metrics.horizontalAdvance(QLatin1Char(d))));
        double x = 0;
        qsizetype i = 0;
        while (i < qtext.size()) {
            if (isAsciiDigit(qtext[i])) {
                const double advance = metrics.horizontalAdvance(qtext[i]);
                append(QString(qtext[i]), qfont, x + (cell - advance) / 2);
                x += cell;
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < qtext.size() && !isAsciiDigit(qtext[j])) ++j;
            x += append(qtext.mid(i, j - i), qfont, x);
            i = j;
        }
        width = x;
    }

    // The line shaped again at `scale` device pixels per point. Glyphs are rasterised at their
    // final pixel size rather than scaled by the painter: sharper, and colour (bitmap) emoji
    // do not survive a scaling painter transform. (Resizing the shaped fonts instead upsets
    // the emoji font's advances for later layouts.)
    std::vector<std::pair<QPointF, QGlyphRun>> runsAtScale(double scale) const {
        if (scale == 1) return runs;
        std::lock_guard lock(scaledMutex);
        if (scaledFor != scale) {
            Layout scaled;
            scaled.text = text;
            scaled.font = font.withSize(font.pointSize * scale);
            scaled.letterSpacing = letterSpacing * scale;
            scaled.build();
            scaledRuns = std::move(scaled.runs);
            // Laid out again at the larger size, glyphs advance by amounts that are not quite
            // the scaled ones, and a line measured at one unit per point could come out wider
            // than its box and lose its last glyph. The glyphs keep their shapes at this size
            // but stand where the measured line put them.
            if (scaledRuns.size() == runs.size())
                for (std::size_t i = 0; i < runs.size(); ++i) {
                    auto& [scaledOrigin, scaledRun] = scaledRuns[i];
                    const auto& [origin, run] = runs[i];
                    const QList<QPointF> measured = run.positions();
                    QList<QPointF> placed = scaledRun.positions();
                    if (measured.size() != placed.size() || run.glyphIndexes() != scaledRun.glyphIndexes()) continue;
                    for (qsizetype g = 0; g < placed.size(); ++g) placed[g].setX(measured[g].x() * scale);
                    scaledRun.setPositions(placed);
                    scaledOrigin.setX(origin.x() * scale);
                }
            scaledFor = scale;
        }
        return scaledRuns;
    }

    Rect inkBounds() const {
        std::call_once(inkOnce, [this] {
            QRectF united;
            for (const auto& [origin, run] : runs) {
                const QRawFont raw = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                // The colour emoji font has bitmap glyphs without outlines or boxes, and
                // asking its engine for outlines upsets its later advances: use the em box
                // over each glyph's advance.
                const bool bitmapFont = raw.familyName().contains(QLatin1String("Emoji"));
                const QList<QPointF> advances = bitmapFont ? raw.advancesForGlyphIndexes(glyphs) : QList<QPointF>();
                for (qsizetype g = 0; g < glyphs.size(); ++g) {
                    const QRectF box = bitmapFont ? QRectF(0, -raw.ascent(), advances.value(g).x(), raw.ascent() + raw.descent())
                                                  : raw.pathForGlyph(glyphs[g]).boundingRect();
                    if (box.isEmpty()) continue;
                    united = united.united(box.translated(positions[g] + origin));
                }
            }
            if (!united.isEmpty()) ink = Rect(united.x(), -united.bottom(), united.width(), united.height());
        });
        return ink;
    }
};

TextLine::TextLine(std::string text, Font font, Color color, double letterSpacing) {
    auto layout = std::make_shared<Layout>();
    layout->text = std::move(text);
    layout->font = font;
    layout->color = color;
    layout->letterSpacing = std::isfinite(letterSpacing) ? letterSpacing : 0;
    layout->build();
    layout_ = std::move(layout);
}

TextLine::TextLine(std::shared_ptr<const Layout> layout) : layout_(std::move(layout)) {}

const std::string& TextLine::text() const { return layout_->text; }
const Font& TextLine::font() const { return layout_->font; }
const Color& TextLine::color() const { return layout_->color; }
double TextLine::letterSpacing() const { return layout_->letterSpacing; }
double TextLine::width() const { return layout_->width; }
std::vector<double> TextLine::caretOffsets() const { return layout_->carets(); }
double TextLine::ascent() const { return layout_->ascent; }
double TextLine::descent() const { return layout_->descent; }
double TextLine::leading() const { return layout_->leading; }
Rect TextLine::inkBounds() const { return layout_->inkBounds(); }
bool TextLine::isTruncatedCopy() const { return layout_->truncatedCopy; }

TextLine TextLine::withColor(Color color) const {
    if (color == layout_->color) return *this;
    auto layout = std::make_shared<Layout>();
    layout->text = layout_->text;
    layout->font = layout_->font;
    layout->color = color;
    layout->letterSpacing = layout_->letterSpacing;
    layout->truncatedCopy = layout_->truncatedCopy;
    layout->runs = layout_->runs;
    layout->width = layout_->width;
    layout->ascent = layout_->ascent;
    layout->descent = layout_->descent;
    layout->leading = layout_->leading;
    return TextLine(std::move(layout));
}

std::optional<TextLine> TextLine::truncated(double maxWidth) const {
    if (width() <= maxWidth) return *this;
    auto make = [&](const QString& prefix) {
        TextLine line((prefix + ellipsis).toStdString(), font(), color(), letterSpacing());
        std::const_pointer_cast<Layout>(line.layout_)->truncatedCopy = true;
        return line;
    };
    TextLine best = make(QString());
    if (!(best.width() <= maxWidth)) return std::nullopt;

    // Cut only between grapheme clusters, so no accent or flag is split.
    const QString qtext = QString::fromUtf8(text().data(), qsizetype(text().size()));
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, qtext);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < qtext.size(); at = finder.toNextBoundary())
        cuts.push_back(at);
    // Widths grow with the prefix; find the longest prefix that still fits.
    std::size_t low = 0, high = cuts.size();
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        QString prefix = qtext.left(cuts[mid - 1]);
        while (!prefix.isEmpty() && prefix.back().isSpace()) prefix.chop(1);
        TextLine candidate = make(prefix);
        if (candidate.width() <= maxWidth) {
            best = std::move(candidate);
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return best;
}

void TextLine::draw(Painter& painter, Point origin) const {
    if (layout_->runs.empty()) return;
    const QColor pen = toQColor(layout_->color);
    const double reach = layout_->ascent + layout_->descent + layout_->leading + 2;
    const QRectF approx(origin.x - reach, origin.y - reach, layout_->width + 2 * reach, 2 * reach);
    painter.impl().paint(approx, [&](QPainter& p) {
        const QTransform upright = uprightTransform(p.transform(), QPointF(origin.x, origin.y));
        const double scale = upright.m22();
        if (!(scale > 0) || !std::isfinite(scale)) return;
        p.setTransform(QTransform(upright.m11() / scale, 0, 0, 1, upright.dx(), upright.dy()));
        p.setPen(pen);
        for (const auto& [offset, run] : layout_->runsAtScale(scale)) p.drawGlyphRun(offset, run);
    });
}

void TextLine::draw(Painter& painter, const Rect& rect, TextAlignment alignment) const {
    const Rect r = rect.standardized();
    double x = r.minX();
    if (alignment == TextAlignment::center) x = r.minX() + (r.width() - width()) / 2;
    if (alignment == TextAlignment::right) x = r.maxX() - width();
    // The top is the larger y in a bottom-up space and the smaller one in a flipped space.
    const AffineTransform t = painter.transform();
    const bool bottomUp = t.a * t.d - t.b * t.c >= 0;
    const double y = bottomUp ? r.maxY() - ascent() : r.minY() + ascent();
    draw(painter, {x, y});
}

}  // namespace vintrel::graphics
