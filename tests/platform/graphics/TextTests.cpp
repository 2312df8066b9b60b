/*
 * Checks text measuring and drawing from font metrics through single lines to wrapped paragraphs.
 * Expected widths are mostly not stored numbers: a prefix or a longer variant is laid out as a
 * line of its own and the two widths are compared, which keeps the tests independent of the exact
 * font. Tolerances cover kerning, rounding and letters that overshoot the baseline. Drawing is
 * judged by reading pixels back from a bitmap and counting or locating the ink, not by comparing
 * with stored pictures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/TextLine.h"
#include "platform/graphics/WrappedText.h"

using namespace vintrel::graphics;

namespace {

// UTF-16 units of a UTF-8 string.
std::size_t utf16Units(const std::string& text) {
    // Continuation bytes (10xxxxxx) are skipped, so one count is made per lead byte. A lead byte
    // of 0xF0 or more begins a four-byte character, which UTF-16 writes as a surrogate pair and
    // which therefore counts twice: "a", an emoji and "b" give 1 + 2 + 1 = 4. The text must be
    // valid UTF-8.
    std::size_t units = 0;
    for (const char byte : text) {
        // Plain char may be signed; without the cast a lead byte would be negative and the
        // comparison with 0xF0 would fail.
        const unsigned char c = static_cast<unsigned char>(byte);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}
// Three bytes in UTF-8, which is why the tests take ellipsis.size() bytes off a cut text to get at
// the part that was kept.
const std::string ellipsis = "\xE2\x80\xA6";

// The length is compared first because the unsigned subtraction would wrap around for a text
// shorter than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Ink {
    int inked = 0, coloured = 0;
};

Ink inkOf(const BitmapContext& c) {
    Ink ink;
    for (int y = 0; y < c.pixelHeight(); ++y)
        for (int x = 0; x < c.pixelWidth(); ++x) {
            const auto p = c.pixel(x, y);
            if (p.a > 0) ++ink.inked;
            // Grey and black have equal channels, so plain text counts as uncoloured; a gap of
            // more than 40 between neighbouring channels is taken as colour. Alpha above 200
            // leaves out the thin edges of glyphs.
            if (p.a > 200 && (std::abs(p.r - p.g) > 40 || std::abs(p.g - p.b) > 40)) ++ink.coloured;
        }
    return ink;
}
}  // namespace

TEST(Font, MetricsFollowTheLayoutConvention) {
    for (double size : {11.0, 13.0, 18.0, 34.0}) {
        const FontMetrics m = Font::system(size, FontWeight::medium()).metrics();
        EXPECT_GT(m.ascender, 0.6 * size);
        // Negative because y points up from the baseline. That is why the line height subtracts
        // it: 12.1 above, -3.2 below and no leading make 15.3, rounded up to 16.
        EXPECT_LT(m.descender, 0);
        EXPECT_GE(m.leading, 0);
        EXPECT_GT(m.capHeight, 0.5 * size);
        EXPECT_LT(m.capHeight, m.ascender);
        EXPECT_EQ(m.lineHeight(), std::ceil(m.ascender - m.descender + m.leading));
    }
    // Metrics scale with the size: points are the drawing unit, whatever the screen's dpi.
    EXPECT_NEAR(Font::system(26).metrics().ascender, 2 * Font::system(13).metrics().ascender, 1e-6);
}

TEST(TextLine, WidthGrowsWithWeightAndMonospacedDigitsShareOneWidth) {
    const TextLine light("Vintrel 1234", Font::system(14, FontWeight::light()));
    const TextLine bold("Vintrel 1234", Font::system(14, FontWeight::bold()));
    EXPECT_GT(bold.width(), light.width());
    const Font mono = Font::system(14).withMonospacedDigits();
    EXPECT_DOUBLE_EQ(TextLine("1111", mono).width(), TextLine("8888", mono).width());
    // The counterpart of the check above: it shows that the font's ordinary digits differ in
    // width, so the equal widths come from asking for monospaced digits.
    EXPECT_NE(TextLine("1111", Font::system(14)).width(), TextLine("8888", Font::system(14)).width());
    EXPECT_EQ(TextLine("", Font::system(14)).width(), 0);
}

TEST(TextLine, CaretOffsetsAgreeWithTheWidthsOfThePrefixes) {
    struct Case {
        std::string text;
        bool monospacedDigits;
    };
    for (const Case& c : {Case{"Hello, world", false}, Case{"AVAVA Wave", false}, Case{"Привет, мир", false},
                          Case{"Version 10.24 build 3", true}, Case{"a\U0001F642b", false}}) {
        SCOPED_TRACE(c.text);
        const Font font = c.monospacedDigits ? Font::system(13).withMonospacedDigits() : Font::system(13);
        const std::vector<double> carets = TextLine(c.text, font).caretOffsets();
        // One caret before each UTF-16 unit and one after the last, so a text of four units has
        // five.
        ASSERT_EQ(carets.size(), utf16Units(c.text) + 1);
        EXPECT_DOUBLE_EQ(carets.back(), TextLine(c.text, font).width());
        // At every character boundary, as far from the measured prefix as kerning moves a glyph.
        for (std::size_t byte = 0, unit = 0; byte <= c.text.size(); ++unit) {
            EXPECT_NEAR(carets[unit], TextLine(c.text.substr(0, byte), font).width(), 2.0) << "at byte " << byte;
            // The end of the text is a boundary to check too, but there is no character after it
            // to step over.
            if (byte == c.text.size()) break;
            const unsigned char lead = static_cast<unsigned char>(c.text[byte]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (length == 4) {
                EXPECT_EQ(carets[unit + 1], carets[unit]) << "inside a surrogate pair the caret stays put";
                // Together with the loop's own step this passes both halves of the pair. In the
                // emoji case the emoji starts at byte 1 and unit 1, and "b" is then reached at
                // byte 5 and unit 3.
                ++unit;
            }
            byte += length;
        }
    }
}

TEST(TextLine, TruncationFitsTheWidthAndEndsInAnEllipsis) {
    const Font font = Font::system(18, FontWeight::medium());
    const TextLine name("A Remarkably Long Application Name For The Grid", font, Color::white());
    for (double width : {200.0, 112.0, 60.0, 30.0}) {
        const auto cut = name.truncated(width);
        ASSERT_TRUE(cut.has_value()) << width;
        EXPECT_LE(cut->width(), width);
        EXPECT_TRUE(endsWith(cut->text(), ellipsis)) << cut->text();
        EXPECT_TRUE(cut->isTruncatedCopy());
        EXPECT_EQ(cut->color(), Color::white());
    }
    // The longest prefix that fits is kept: one more character would not fit.
    const auto cut = name.truncated(112);
    const std::string kept = cut->text().substr(0, cut->text().size() - ellipsis.size());
    // The name is plain ASCII, so one more byte is one more whole character.
    const std::string next = name.text().substr(0, kept.size() + 1);
    EXPECT_GT(TextLine(next + ellipsis, font).width(), 112);

    // A width exactly equal to the line's own counts as fitting, and the text comes back whole and
    // not marked as cut.
    const auto fits = name.truncated(name.width());
    EXPECT_EQ(fits->text(), name.text());
    EXPECT_FALSE(fits->isTruncatedCopy());
    EXPECT_FALSE(name.truncated(2).has_value());  // not even the ellipsis fits
    // NaN compares false with every number, so a simple "too wide" test would not catch it; it has
    // to give no line, as a hopelessly small width does.
    EXPECT_FALSE(name.truncated(std::nan("")).has_value());
}

TEST(TextLine, TruncationNeverSplitsAFlagOrACyrillicLetter) {
    const Font font = Font::system(16);
    const std::string flags = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9";
    const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80 \xD0\xB4\xD0\xBE\xD0\xBB\xD0\xB3\xD0\xBE";
    for (const std::string& text : {flags, cyrillic}) {
        const TextLine line(text, font);
        for (double fraction : {0.3, 0.5, 0.8}) {
            // Fractions of the line's own width make the cut fall inside the text whatever the
            // font's size.
            const auto cut = line.truncated(line.width() * fraction);
            ASSERT_TRUE(cut.has_value());
            const std::string kept = cut->text().substr(0, cut->text().size() - ellipsis.size());
            EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
            if (text == flags) {
                // Each flag is two four-byte characters, eight bytes in all. A remainder of 4
                // would mean half a flag was kept; keeping none at all is allowed.
                EXPECT_EQ(kept.size() % 8, 0u) << kept.size();  // whole flags only
            }
        }
    }
}

TEST(TextLine, InkBoundsSitOnTheBaseline) {
    const Font font = Font::system(20);
    const FontMetrics m = font.metrics();
    const Rect flat = TextLine("xoxo", font).inkBounds();
    EXPECT_NEAR(flat.minY(), 0, 0.6);  // no descenders
    EXPECT_NEAR(flat.maxY(), m.xHeight, 1.0);
    const Rect tall = TextLine("Hgy", font).inkBounds();
    EXPECT_LT(tall.minY(), -2);  // descenders go below the baseline (y up)
    EXPECT_NEAR(tall.maxY(), m.capHeight, 0.6);
    const TextLine h("H", font);
    // The letter's ink lies inside its advance width, with a little space on either side. Spaces
    // have width but no ink, hence the null bounds below.
    EXPECT_GT(h.inkBounds().minX(), 0);
    EXPECT_LT(h.inkBounds().maxX(), h.width());
    EXPECT_TRUE(TextLine("   ", font).inkBounds().isNull());
    EXPECT_TRUE(TextLine("", font).inkBounds().isNull());
}

TEST(TextLine, DrawsLatinCyrillicAndColourEmojiWithAlignmentAndShadow) {
    struct Case { std::string text; bool colour; };
    const Case cases[] = {
        {"Hello", false},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", false},  // Cyrillic
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", true},                  // a flag
        {"\xF0\x9F\x8C\x90", true},                                  // the globe
    };
    for (const Case& c : cases) {
        // The size is in pixels, so at scale 2 this is an area of 100 by 30 points.
        BitmapContext context(200, 60, 2);
        TextLine(c.text, Font::system(18), Color::black()).draw(context.painter(), Point{4, 8});
        const Ink ink = inkOf(context);
        EXPECT_GT(ink.inked, 300) << c.text;
        // The line's colour is black, so colour can come only from the emoji's own picture, and
        // the two words must show none.
        EXPECT_EQ(ink.coloured > 100, c.colour) << c.text;
    }

    // Alignment in a rect: left starts at its left edge, right ends at its right edge.
    const TextLine word("Word", Font::system(18), Color::black());
    for (TextAlignment a : {TextAlignment::left, TextAlignment::center, TextAlignment::right}) {
        BitmapContext context(100, 30);
        word.draw(context.painter(), Rect(0, 0, 100, 30), a);
        // Columns are scanned from left to right, so the first one with ink is kept and the last
        // is overwritten until the scan ends. At scale 1 a column is also a point.
        int first = -1, last = -1;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 30; ++y)
                if (context.pixel(x, y).a > 0) { if (first < 0) first = x; last = x; }
        // A word 40 points wide would start at 0, 30 or 60. The ink begins slightly later, by the
        // left edge of its ink bounds, which the check adds.
        const double expectedLeft = a == TextAlignment::left ? 0 : a == TextAlignment::center ? (100 - word.width()) / 2 : 100 - word.width();
        EXPECT_NEAR(first, expectedLeft + word.inkBounds().minX(), 1.5);
        EXPECT_GT(last, first);
    }

    // The caption look: white text with a black shadow one point down.
    BitmapContext caption(120, 40, 2, BitmapContext::Orientation::bottomUp);
    caption.painter().setShadow({Color::black(), {0, -1}, 2});
    TextLine("Il", Font::system(18, FontWeight::medium()), Color::white()).draw(caption.painter(), Point{10, 10});
    bool white = false, dark = false;
    for (int y = 0; y < caption.pixelHeight(); ++y)
        for (int x = 0; x < caption.pixelWidth(); ++x) {
            const auto p = caption.pixel(x, y);
            // Opaque bright pixels are the letters themselves, dark ones the shadow beside them.
            // Both must be present, so the shadow may not cover the text.
            white = white || (p.a == 255 && p.r > 240);
            dark = dark || (p.a > 100 && p.r < 30);
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(dark);
}

TEST(WrappedText, MeasuresLinesForAWidth) {
    const Font font = Font::system(13);
    const double lineHeight = font.metrics().lineHeight();
    const WrappedText text("one two three four five six seven eight nine ten", font);
    // Far wider than the text needs, so this gives its natural width on one line, which the next
    // measurement divides by three.
    const Size wide = text.size(10000);
    EXPECT_LE(wide.height, lineHeight + 1);
    const Size narrow = text.size(wide.width / 3);
    EXPECT_LE(narrow.width, std::ceil(wide.width / 3));
    // Text cut to a third of its natural width needs at least three lines. The slack of 3 allows
    // for rounding of each line's height.
    EXPECT_GE(narrow.height, 3 * lineHeight - 3);
    // A newline breaks the line even where there is ample width.
    EXPECT_GE(WrappedText("a\nb", font).size(1000).height, 2 * lineHeight - 2);
    EXPECT_EQ(WrappedText("", font).size(100).width, 0);

    BitmapContext c(100, 60);
    text.draw(c.painter(), Rect(0, 0, 100, 60));
    EXPECT_GT(inkOf(c).inked, 100);
}
