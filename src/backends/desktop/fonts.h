#pragma once
// Fonts and text layout for the desktop renderer: Noto Sans / Noto Serif (DejaVu when Noto is missing) and the
// Material Design icon font, found at run time; rich-text runs; line wrapping to a width.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "runtime/ui.h"
#include "runtime/layout.h"
#include "runtime/paint_list.h"

typedef struct _TTF_Font TTF_Font;

namespace quorane::backend {

// The families and the text style are the paint list's (the list carries each text with its style).
using quorane::FontFamily;
using quorane::TextStyle;
using quorane::familyOf;

// A `<size=N>` tag gives N in the app's units; this many canvas pixels each.
inline constexpr float kRichSizeScale = 2.5f;

// One run of rich text in a single style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    float size = 0;  // canvas pixels; 0: the element's own size
    bool hasColor = false;
    Color color;
    std::size_t offset = 0;  // byte offset of the run's first character in the source text
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits text with the tags <b>, <i>, <size=N> and <color=#rrggbb[aa]> (and their closing tags) into runs.
// Anything between angle brackets that is not one of them stays text. With `rich` false the whole text is
// one run (what a person types into a field is never markup).
std::vector<TextRun> parseRichText(const std::string& text, bool rich = true);

// Where the font files are. Empty paths: not found.
struct FontFiles {
    std::string sans[2][2];  // [bold][italic]
    std::string serif[2][2];
    std::string icons;
    std::string iconCodepoints;  // a "codepoints" list or the icon font's SCSS variables
};
FontFiles findFontFiles();

// A text laid out in lines. Positions are in the pixels the fonts were opened at.
struct TextSegment {
    TTF_Font* font = nullptr;
    std::string text;
    float x = 0, width = 0;
    float ascent = 0;
    bool hasColor = false;
    Color color;
    std::size_t offset = 0;  // byte offset in the source text
};

struct TextLine {
    std::vector<TextSegment> segments;
    float y = 0, height = 0, baseline = 0, width = 0;
    std::size_t offset = 0;  // byte offset in the source text where the line starts
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0, height = 0;
    bool empty() const { return lines.empty() || width <= 0; }
};


class Fonts {
public:
    Fonts();
    explicit Fonts(FontFiles files);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Whether text can be drawn at all; the reason when not.
    bool usable() const;
    const std::string& problem() const { return problem_; }
    const FontFiles& files() const { return files_; }

    // A font at a pixel size (cached); null when none could be opened.
    TTF_Font* font(FontFamily family, bool bold, bool italic, int px);

    // The codepoint of a Material icon by name ("favorite"); nullopt when unknown.
    std::optional<char32_t> iconCodepoint(const std::string& name);

    float textWidth(TTF_Font* font, const std::string& text);
    // The same for a word or a run of spaces, kept once measured.
    float pieceWidth(TTF_Font* font, const std::string& piece);

    TextLayout layout(const std::string& text, const TextStyle& style);

    // The caret's place (top left, height) in a laid-out plain text, by byte offset.
    struct CaretSpot {
        float x = 0, y = 0, height = 0;
    };
    CaretSpot caret(const TextLayout& layout, const std::string& text, std::size_t byteOffset, const TextStyle& style);

    // A text measurer for the player's layout pass: the wrapped height of a text element at a width, in
    // canvas pixels, as the renderer will draw it at `scale` output pixels a canvas pixel. The lines are
    // broken at that scale: a font's advances do not shrink in proportion with its size, so a text measured
    // at another scale may take a line more or less than it is drawn in.
    TextMeasurer measurer(float scale = 1);

private:
    void loadCodepoints();

    FontFiles files_;
    std::string problem_;
    std::map<std::tuple<int, bool, bool, int>, TTF_Font*> open_;
    std::unordered_map<std::string, char32_t> codepoints_;
    bool codepointsLoaded_ = false;
    std::unordered_map<std::string, float> measureCache_;
    std::unordered_map<TTF_Font*, std::unordered_map<std::string, float>> pieceWidths_;
};

}  // namespace quorane::backend
