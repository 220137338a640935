/*
 * Turns text, with or without style tags, into positioned lines for drawing with SDL_ttf, and
 * tells how high a text is and where its caret stands. The font paths are looked up when a Fonts
 * is built without given files, and font() opens a face at a pixel size when it is first asked
 * for. layout() splits the text into styled runs, the runs into words, spaces and breaks, and
 * packs these into lines of segments; caret() then walks such a layout by source byte offsets, and
 * measurer() wraps it for the layout pass. Segments and width caches hold raw font pointers, so a
 * layout is only good while its Fonts lives. The caches are filled without a lock, so one Fonts
 * must not be used from two threads at once.
 */
#include "backends/desktop/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace quorane::backend {
namespace fs = std::filesystem;

// ---- Rich text ---------------------------------------------------------------------------------------

std::vector<TextRun> parseRichText(const std::string& text, bool rich) {
    std::vector<TextRun> runs;
    if (!rich) {
        // Tags are not looked for here, so a typed "<b>" stays visible. Empty text gives no run at
        // all, not one empty run.
        if (!text.empty()) runs.push_back(TextRun{text, false, false, 0, false, {}, 0});
        return runs;
    }
    // Bold and italic are nesting depths, and sizes and colours are stacks, so a closing tag
    // brings back what was in force outside it: in "<size=10>a<size=20>b</size>c</size>" the
    // letter c is back at 10 * 2.5 = 25 canvas pixels.
    int bold = 0, italic = 0;
    std::vector<float> sizes;
    std::vector<Color> colors;
    TextRun cur;
    auto style = [&] {
        TextRun r;
        r.bold = bold > 0;
        r.italic = italic > 0;
        r.size = sizes.empty() ? 0 : sizes.back();
        r.hasColor = !colors.empty();
        if (r.hasColor) r.color = colors.back();
        return r;
    };
    // Runs without text are dropped here, so tags side by side, as in "<b><i>x", leave a single
    // run behind.
    auto flush = [&] {
        if (!cur.text.empty()) runs.push_back(cur);
        cur.text.clear();
    };
    auto restyle = [&](std::size_t at) {
        flush();
        cur = style();
        cur.offset = at;
    };
    cur = style();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            // A '<' with no '>' after it is plain text. With "a < b > c" the tag read is " b ",
            // which is unknown, so the '<' is added as text and the scan goes on with the next
            // character.
            const auto close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b")
                    ++bold;
                else if (tag == "/b")
                    bold = std::max(0, bold - 1);
                else if (tag == "i")
                    ++italic;
                else if (tag == "/i")
                    italic = std::max(0, italic - 1);
                else if (tag.rfind("size=", 0) == 0) {
                    char* end = nullptr;
                    // strtof stops at the first character that is no number, so "size=12px" counts
                    // as 12 and pushes 30 canvas pixels. Without a leading number, or at zero or
                    // below, the tag stays text.
                    const float n = std::strtof(tag.c_str() + 5, &end);
                    if (end == tag.c_str() + 5 || n <= 0)
                        known = false;
                    else
                        sizes.push_back(n * kRichSizeScale);
                } else if (tag == "/size") {
                    // A closing tag with nothing open changes no style but still counts as known,
                    // so it vanishes from the text. The same goes for the other closing tags.
                    if (!sizes.empty()) sizes.pop_back();
                } else if (tag.rfind("color=", 0) == 0) {
                    std::string v = tag.substr(6);
                    // Quotes around the value come off before the colour is parsed, so both
                    // color=#ff0000 and color="#ff0000" are taken.
                    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
                    bool ok = false;
                    const Color c = Color::parse(v, &ok);
                    if (ok)
                        colors.push_back(c);
                    else
                        known = false;
                } else if (tag == "/color") {
                    if (!colors.empty()) colors.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    restyle(close + 1);
                    // The loop's own ++i steps past the '>'. In "a<b>c" the tag closes at byte 3,
                    // so the bold run starts at offset 4, its place in the source with the tags
                    // counted.
                    i = close;
                    continue;
                }
            }
        }
        if (cur.text.empty()) cur.offset = i;
        cur.text += text[i];
    }
    flush();
    // Neighbours in the same style are one run.
    std::vector<TextRun> merged;
    // Such neighbours arise where tags cancel out, as in "a<b></b>c". The joined run keeps the
    // offset of its first part.
    for (auto& r : runs) {
        if (!merged.empty()) {
            TextRun& m = merged.back();
            if (m.bold == r.bold && m.italic == r.italic && m.size == r.size && m.hasColor == r.hasColor &&
                (!r.hasColor || m.color == r.color)) {
                m.text += r.text;
                continue;
            }
        }
        merged.push_back(r);
    }
    return merged;
}

// ---- Font files --------------------------------------------------------------------------------------

namespace {

std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// Every font file under the usual font folders, by file name (found once).
const std::map<std::string, std::string>& fontIndex() {
    // A static local is filled once, by the first caller, so the folder walk is paid at most once
    // per process. Fonts installed later are not seen until the app starts again.
    static const std::map<std::string, std::string> index = [] {
        std::map<std::string, std::string> out;
        std::vector<std::string> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
        const std::string home = envOr("HOME");
        if (!home.empty()) roots.push_back(home + "/.local/share/fonts");
        const std::string dataHome = envOr("XDG_DATA_HOME");
        if (!dataHome.empty()) roots.push_back(dataHome + "/fonts");
        for (const auto& root : roots) {
            std::error_code ec;
            // A folder that does not exist sets ec, and the loop below does not start. An entry
            // that cannot be examined is only skipped, because the increment that follows sets ec
            // anew; an error in the increment itself ends the walk of this root.
            fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
            for (; !ec && it != end; it.increment(ec)) {
                if (!it->is_regular_file(ec)) continue;
                // emplace keeps the first path found for a file name, so the system folders win
                // over the user's.
                out.emplace(it->path().filename().string(), it->path().string());
            }
        }
        return out;
    }();
    return index;
}

// Tries every name in the fixed folders before it turns to the index, so place comes before
// preference: a DejaVu file in its Debian folder is taken even when the Noto one listed before it
// lies in the user's own font folder. An empty string means that none was found.
std::string firstFont(std::initializer_list<const char*> names) {
    // The Debian locations first: no folder walk when the packages are where they belong.
    static const char* dirs[] = {"/usr/share/fonts/truetype/noto/", "/usr/share/fonts/truetype/dejavu/",
                                 "/usr/share/fonts/truetype/material-design-icons-iconfont/"};
    for (const char* n : names)
        for (const char* d : dirs) {
            std::error_code ec;
            const std::string p = std::string(d) + n;
            if (fs::is_regular_file(p, ec)) return p;
        }
    const auto& index = fontIndex();
    for (const char* n : names)
        if (auto it = index.find(n); it != index.end()) return it->second;
    return {};
}

}  // namespace

FontFiles findFontFiles() {
    FontFiles f;
    // Each style is looked up on its own, so one set can mix typefaces, say Noto for regular and
    // DejaVu for bold. A face left empty is replaced in font().
    f.sans[0][0] = firstFont({"NotoSans-Regular.ttf", "DejaVuSans.ttf", "LiberationSans-Regular.ttf"});
    f.sans[1][0] = firstFont({"NotoSans-Bold.ttf", "DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf"});
    f.sans[0][1] = firstFont({"NotoSans-Italic.ttf", "DejaVuSans-Oblique.ttf", "LiberationSans-Italic.ttf"});
    f.sans[1][1] =
        firstFont({"NotoSans-BoldItalic.ttf", "DejaVuSans-BoldOblique.ttf", "LiberationSans-BoldItalic.ttf"});
    f.serif[0][0] = firstFont({"NotoSerif-Regular.ttf", "DejaVuSerif.ttf", "LiberationSerif-Regular.ttf"});
    f.serif[1][0] = firstFont({"NotoSerif-Bold.ttf", "DejaVuSerif-Bold.ttf", "LiberationSerif-Bold.ttf"});
    f.serif[0][1] = firstFont({"NotoSerif-Italic.ttf", "DejaVuSerif-Italic.ttf", "LiberationSerif-Italic.ttf"});
    f.serif[1][1] =
        firstFont({"NotoSerif-BoldItalic.ttf", "DejaVuSerif-BoldItalic.ttf", "LiberationSerif-BoldItalic.ttf"});
    f.icons = firstFont({"MaterialIcons-Regular.ttf"});
    // The icon names: a "codepoints" list beside the font or in the package's folder, else the SCSS map the
    // Debian package ships.
    std::vector<std::string> lists;
    if (!f.icons.empty()) lists.push_back(fs::path(f.icons).parent_path().string() + "/codepoints");
    lists.push_back("/usr/share/fonts-material-design-icons-iconfont/codepoints");
    lists.push_back("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
    for (const auto& p : lists) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) {
            f.iconCodepoints = p;
            break;
        }
    }
    return f;
}

// ---- Fonts -------------------------------------------------------------------------------------------

Fonts::Fonts() : Fonts(findFontFiles()) {}

// SDL_ttf is started only if nothing else has done so. One regular face, sans or serif, is enough
// to be usable, because font() falls back from one family to the other.
Fonts::Fonts(FontFiles files) : files_(std::move(files)) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        problem_ = std::string("SDL_ttf: ") + TTF_GetError();
    else if (files_.sans[0][0].empty() && files_.serif[0][0].empty())
        problem_ = "no text font found (install fonts-noto-core)";
}

Fonts::~Fonts() {
    // Once SDL_ttf has been shut down its fonts must not be closed any more, hence the test. Null
    // entries are sizes and styles that could not be opened.
    if (TTF_WasInit())
        for (auto& [key, f] : open_)
            if (f) TTF_CloseFont(f);
}

bool Fonts::usable() const {
    return problem_.empty();
}

TTF_Font* Fonts::font(FontFamily family, bool bold, bool italic, int px) {
    // The size is clamped before the key is made, so a request for 0 pixels shares the entry of 1
    // pixel.
    px = std::clamp(px, 1, 2000);
    const auto key = std::make_tuple(int(family), bold, italic, px);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (TTF_WasInit()) {
        if (family == FontFamily::Icons) {
            if (!files_.icons.empty()) f = TTF_OpenFont(files_.icons.c_str(), px);
        } else {
            auto& set = family == FontFamily::Serif ? files_.serif : files_.sans;
            auto& other = family == FontFamily::Serif ? files_.sans : files_.serif;
            const std::string* path = &set[bold][italic];
            int synth = TTF_STYLE_NORMAL;
            // A missing face is made from the regular one.
            if (path->empty()) {
                path = &set[0][0];
                synth = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
            }
            // With no regular face in this family either, the other family's regular one is used
            // and synth still applies: bold serif without any serif file becomes sans with a
            // synthetic bold.
            if (path->empty()) path = &other[0][0];
            if (!path->empty()) f = TTF_OpenFont(path->c_str(), px);
            if (f) {
                // Hinting and style are set before the font is handed out, as they can change the
                // glyph widths that pieceWidth remembers for this pointer.
                TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
                if (synth) TTF_SetFontStyle(f, synth);
            }
        }
    }
    // A failure is kept as null too, so a missing file is not tried again at each request. Callers
    // have to cope with null.
    open_[key] = f;
    return f;
}

void Fonts::loadCodepoints() {
    // Set before the file is read, so that a missing or unreadable list is tried once and not at
    // each icon.
    codepointsLoaded_ = true;
    if (files_.iconCodepoints.empty()) return;
    std::ifstream in(files_.iconCodepoints);
    // Lines are "name hex" (a codepoints list) or "\t"name": hex," (the SCSS map).
    for (std::string line; std::getline(in, line);) {
        // Both line forms pass through the same steps. For "favorite e87d" the name ends at byte 8
        // and the number starts at byte 9; in the SCSS form the tab, quotes, colon and space are
        // skipped, and strtoul stops at the comma. A line that starts with another sign, such as
        // '$', gives an empty name and is passed over.
        std::size_t i = line.find_first_not_of(" \t\"");
        if (i == std::string::npos) continue;
        std::size_t j = i;
        while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
        if (j == i) continue;
        const std::string name = line.substr(i, j - i);
        // The name has to be followed by a separator. In "foo-bar e001" the name would end at the
        // '-', so k equals j and the line is skipped.
        std::size_t k = line.find_first_not_of(" \t\":", j);
        if (k == std::string::npos || k == j) continue;
        char* end = nullptr;
        const unsigned long cp = std::strtoul(line.c_str() + k, &end, 16);
        // Refuses a value that is no hex number, zero, and anything above 0x10FFFF, the last
        // Unicode code point.
        if (end == line.c_str() + k || cp == 0 || cp > 0x10FFFF) continue;
        codepoints_.emplace(name, char32_t(cp));
    }
}

std::optional<char32_t> Fonts::iconCodepoint(const std::string& name) {
    if (!codepointsLoaded_) loadCodepoints();
    auto it = codepoints_.find(name);
    if (it == codepoints_.end()) {
        // "favorite-border" for "favorite_border".
        std::string alt = name;
        std::replace(alt.begin(), alt.end(), '-', '_');
        it = codepoints_.find(alt);
        if (it == codepoints_.end()) return std::nullopt;
    }
    return it->second;
}

float Fonts::textWidth(TTF_Font* font, const std::string& text) {
    // Null font, empty text and a failed measurement all count as width 0, so callers need no
    // checks of their own.
    if (!font || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return float(w);
}

float Fonts::pieceWidth(TTF_Font* font, const std::string& piece) {
    // Pieces over 48 bytes are measured afresh each time and not kept. The font pointer can serve
    // as key because fonts stay open until the destructor, so no pointer comes to mean another
    // font.
    constexpr std::size_t kLongest = 48, kKept = 20000;
    if (!font || piece.empty() || piece.size() > kLongest) return textWidth(font, piece);
    auto& widths = pieceWidths_[font];
    if (auto it = widths.find(piece); it != widths.end()) return it->second;
    // Past 20000 pieces this font's whole table is dropped and fills again, which bounds the
    // memory without tracking what was used last.
    if (widths.size() > kKept) widths.clear();
    const float w = textWidth(font, piece);
    widths.emplace(piece, w);
    return w;
}

namespace {

// Steps to the start of the next UTF-8 character by passing over continuation bytes (10xxxxxx):
// for a two-byte letter at 0 it returns 2. It moves on by at least one byte even in malformed
// text, so loops built on it end.
std::size_t nextChar(const std::string& s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// A stretch of text that is placed as a whole. The offset is its byte in the source text, and run
// is an index into both the runs and the fonts made from them.
struct Token {
    enum Kind { Word, Space, Break } kind;
    std::string text;
    std::size_t offset;
    int run;
};

}  // namespace

// Works in output pixels and makes one pass over the tokens, filling the current line and closing
// it at a break or where the next word does not fit. Alignment comes last, since it needs the
// width of the widest line.
TextLayout Fonts::layout(const std::string& text, const TextStyle& st) {
    TextLayout out;
    const std::vector<TextRun> runs = parseRichText(text, st.rich);
    struct RunFont {
        TTF_Font* font;
        float ascent, lineSkip;
        const TextRun* run;
    };
    std::vector<RunFont> fonts;
    for (const auto& r : runs) {
        // A run's own size is in canvas pixels and still has to be scaled, whereas st.size comes
        // in output pixels already. "<size=12>" is 30 canvas pixels, so at scale 2 the font is
        // opened at 60.
        const float px = r.size > 0 ? r.size * st.scale : st.size;
        TTF_Font* f = font(st.family, st.bold || r.bold, st.italic || r.italic, int(std::lround(px)));
        fonts.push_back({f, f ? float(TTF_FontAscent(f)) : 0, f ? float(TTF_FontLineSkip(f)) : 0, &r});
    }
    TTF_Font* base = font(st.family, st.bold, st.italic, int(std::lround(st.size)));
    const float baseAscent = base ? float(TTF_FontAscent(base)) : st.size;
    const float baseSkip = base ? float(TTF_FontLineSkip(base)) : st.size * 1.3f;

    // Words, spaces and line breaks, each in its run's style.
    std::vector<Token> tokens;
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
        const std::string& t = runs[ri].text;
        std::size_t i = 0;
        while (i < t.size()) {
            const std::size_t at = runs[ri].offset + i;
            if (t[i] == '\n') {
                tokens.push_back({Token::Break, "", at, int(ri)});
                ++i;
            } else if (t[i] == '\r') {
                // Carriage returns make no token, so "\r\n" is one break.
                ++i;
            } else if (t[i] == ' ' || t[i] == '\t') {
                std::size_t j = i;
                while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
                tokens.push_back({Token::Space, t.substr(i, j - i), at, int(ri)});
                i = j;
            } else {
                std::size_t j = i;
                while (j < t.size() && t[j] != ' ' && t[j] != '\t' && t[j] != '\n' && t[j] != '\r') ++j;
                tokens.push_back({Token::Word, t.substr(i, j - i), at, int(ri)});
                i = j;
            }
        }
    }

    // A width of zero or less means no wrapping, not a line for each letter.
    const bool wrap = st.wrap && st.width > 0;
    TextLine line;
    int lastRun = runs.empty() ? -1 : 0;
    auto lineRight = [&] { return line.segments.empty() ? 0.f : line.segments.back().x + line.segments.back().width; };
    // While a line is being filled its segments' widths are the sums of their pieces' widths (each piece
    // measured once, and each word once per font); the line's widths are measured whole where a piece may
    // or may not fit, and when the line ends. Measuring the line whole at each word would cost the square of
    // its length.
    bool summed = false;  // some segment's width is a sum of pieces
    auto measureLine = [&] {
        // A line on which no pieces were joined has exact widths already. Otherwise each segment
        // is measured whole, as kerning and rounding can make it differ from the sum, and those
        // after it move along.
        if (!summed) return;
        summed = false;
        float x = line.segments.empty() ? 0.f : line.segments.front().x;
        for (TextSegment& s : line.segments) {
            s.x = x;
            s.width = textWidth(s.font, s.text);
            x += s.width;
        }
    };
    auto append = [&](const Token& tk, const std::string& piece, std::size_t offset) {
        const RunFont& rf = fonts[std::size_t(tk.run)];
        // font() returns the same pointer for the same face and size, so runs that end up looking
        // alike, such as a <b> part inside an element that is bold anyway, share one segment. Its
        // offset stays that of the first piece.
        if (!line.segments.empty() && line.segments.back().font == rf.font &&
            line.segments.back().hasColor == rf.run->hasColor &&
            (!rf.run->hasColor || line.segments.back().color == rf.run->color)) {
            TextSegment& s = line.segments.back();
            s.text += piece;
            s.width += pieceWidth(s.font, piece);
            summed = true;
        } else {
            TextSegment s;
            s.font = rf.font;
            s.text = piece;
            s.x = lineRight();
            s.width = pieceWidth(rf.font, piece);
            s.ascent = rf.ascent;
            s.hasColor = rf.run->hasColor;
            s.color = rf.run->color;
            s.offset = offset;
            line.segments.push_back(std::move(s));
        }
    };
    // The width the line would have with `piece` added. Where the sum of the pieces' widths is clear of the
    // limit, that sum; near it, the line measured whole.
    const float slack = std::max(2.f, st.size * 0.1f);
    auto widthWith = [&](const Token& tk, const std::string& piece) {
        const RunFont& rf = fonts[std::size_t(tk.run)];
        if (summed) {
            const float sum = lineRight() + pieceWidth(rf.font, piece);
            if (std::fabs(sum - (st.width + 0.5f)) > slack) return sum;
            measureLine();
        }
        if (!line.segments.empty() && line.segments.back().font == rf.font && !rf.run->hasColor &&
            !line.segments.back().hasColor)
            return line.segments.back().x + textWidth(rf.font, line.segments.back().text + piece);
        return lineRight() + textWidth(rf.font, piece);
    };
    float y = 0;
    auto endLine = [&](std::size_t nextOffset, bool atWrap) {
        // Exact widths are needed before anything below reads them, for the trimming, the line's
        // width and later the alignment.
        measureLine();
        // Spaces at the end of a wrapped line take no room.
        while (atWrap && !line.segments.empty()) {
            TextSegment& s = line.segments.back();
            const auto keep = s.text.find_last_not_of(" \t");
            // A segment of nothing but spaces goes altogether, and the one before it is looked at
            // next.
            if (keep == std::string::npos) {
                line.segments.pop_back();
                continue;
            }
            if (keep + 1 < s.text.size()) {
                s.text.resize(keep + 1);
                s.width = textWidth(s.font, s.text);
            }
            break;
        }
        float ascent = 0, height = 0;
        // The largest ascent sets a common baseline and the largest line skip the height, so one
        // big word makes room for itself on its line. The skip is found through the font pointer,
        // as segments do not carry it.
        for (auto& s : line.segments) {
            ascent = std::max(ascent, s.ascent);
            for (auto& rf : fonts)
                if (rf.font == s.font) height = std::max(height, rf.lineSkip);
        }
        // An empty line is as high as the font of the last token's run, so the blank line in
        // "a\n\nb" takes up a normal line's room.
        if (line.segments.empty()) {
            const RunFont* rf = lastRun >= 0 ? &fonts[std::size_t(lastRun)] : nullptr;
            ascent = rf ? rf->ascent : baseAscent;
            height = rf ? rf->lineSkip : baseSkip;
        }
        line.width = lineRight();
        line.y = y;
        line.height = height;
        line.baseline = y + ascent;
        y += height;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(std::move(line));
        // The old line was moved into the result, so it is replaced before its offset is set for
        // the next one.
        line = TextLine();
        line.offset = nextOffset;
    };

    bool wrapped = false;  // the current line began at a wrap (not a line break)
    for (const Token& tk : tokens) {
        lastRun = tk.run;
        if (tk.kind == Token::Break) {
            endLine(tk.offset + 1, false);
            wrapped = false;
            continue;
        }
        if (tk.kind == Token::Space) {
            // Spaces that follow a wrap are swallowed and the line's offset moves past them. After
            // a real line break they are kept, so indentation survives.
            if (wrapped && line.segments.empty()) {
                line.offset = tk.offset + tk.text.size();
                continue;
            }
            // Spaces are added without a test for room. They may stick out past the width, and
            // endLine cuts them off if the line then wraps.
            append(tk, tk.text, tk.offset);
            continue;
        }
        if (!wrap || widthWith(tk, tk.text) <= st.width + 0.5f) {
            append(tk, tk.text, tk.offset);
            continue;
        }
        // A line holding nothing but spaces is not ended for the sake of a long word, which would
        // leave a blank line above it; the word is cut up right behind the spaces instead.
        bool onlySpaces = true;
        for (auto& s : line.segments) onlySpaces = onlySpaces && s.text.find_first_not_of(" \t") == std::string::npos;
        if (!line.segments.empty() && !onlySpaces) {
            endLine(tk.offset, true);
            wrapped = true;
            if (widthWith(tk, tk.text) <= st.width + 0.5f) {
                append(tk, tk.text, tk.offset);
                continue;
            }
        }
        // A word longer than a line is cut where it fills one.
        std::size_t i = 0;
        // Each pass places at least one character, even one wider than the line, so the loop ends.
        // If four letters fit, "abcdef" puts "abcd" on a line, the next line starts at the word's
        // offset plus 4, and "ef" stays open for the words that follow.
        while (i < tk.text.size()) {
            std::size_t j = nextChar(tk.text, i);
            while (j < tk.text.size()) {
                const std::size_t k = nextChar(tk.text, j);
                if (widthWith(tk, tk.text.substr(i, k - i)) > st.width + 0.5f) break;
                j = k;
            }
            append(tk, tk.text.substr(i, j - i), tk.offset + i);
            i = j;
            if (i < tk.text.size()) {
                endLine(tk.offset + i, true);
                wrapped = true;
            }
        }
    }
    // Text that ends in a line break gets a last empty line, where the caret can stand: "a\n" has
    // two lines, the second at offset 2. Text without tokens has no lines and height 0.
    if (!line.segments.empty() || !out.lines.empty() || !tokens.empty()) endLine(text.size(), false);
    if (!out.lines.empty()) out.height = out.lines.back().y + out.lines.back().height;
    // Each line placed within the block by the alignment.
    const float blockW = out.width;
    // Lines are aligned against the widest line, not against st.width; whoever draws the block has
    // to place it in its box. With a widest line of 100, a line of 60 moves by 20 when centred and
    // by 40 when set right.
    for (auto& l : out.lines) {
        const float shift = st.align == HAlign::Center  ? (blockW - l.width) / 2
                            : st.align == HAlign::Right ? blockW - l.width
                                                        : 0;
        for (auto& s : l.segments) s.x += shift;
        if (l.segments.empty()) l.width = 0;
    }
    return out;
}

Fonts::CaretSpot Fonts::caret(const TextLayout& layout, const std::string& text, std::size_t byteOffset,
                              const TextStyle& st) {
    CaretSpot spot;
    TTF_Font* base = font(st.family, st.bold, st.italic, int(std::lround(st.size)));
    spot.height = base ? float(TTF_FontLineSkip(base)) : st.size * 1.3f;
    if (layout.lines.empty()) {
        spot.x = st.align == HAlign::Center ? layout.width / 2 : st.align == HAlign::Right ? layout.width : 0;
        return spot;
    }
    const TextLine* line = &layout.lines.front();
    // The last line that starts at or before the offset wins, so at a wrap the caret goes to the
    // start of the lower line.
    for (auto& l : layout.lines)
        if (l.offset <= byteOffset) line = &l;
    spot.y = line->y;
    spot.height = line->height;
    if (line->segments.empty()) {
        const float blockW = layout.width;
        spot.x = st.align == HAlign::Center ? blockW / 2 : st.align == HAlign::Right ? blockW : 0;
        return spot;
    }
    spot.x = line->segments.front().x;
    for (auto& s : line->segments) {
        // Segments stand in source order, so the walk stops at the first one beyond the caret. An
        // offset in spaces trimmed at a wrap is held to the segment's length and lands at the end
        // of the visible text.
        if (byteOffset < s.offset) break;
        const std::size_t into = std::min(byteOffset - s.offset, s.text.size());
        spot.x = s.x + (into == s.text.size() ? s.width : textWidth(s.font, s.text.substr(0, into)));
    }
    (void)text;
    return spot;
}

TextMeasurer Fonts::measurer(float scale) {
    // Written this way round so that a NaN scale becomes 1 too.
    if (!(scale > 0)) scale = 1;
    // The function keeps a pointer to this object, so the Fonts must outlive every copy of it.
    return [this, scale](const Element& e, float width) -> float {
        // The style the paint list draws the text in, at the output scale.
        TextStyle st = measuredStyle(e, width);
        st.size *= scale;
        // At least 1, because layout() takes a width of 0 as no wrapping. At scale 2 a text of
        // size 24 in 200 canvas pixels is laid out at 48 in 400, and a height of 130 is returned
        // as 65.
        st.width = std::max(1.f, st.width * scale);
        st.scale = scale;
        const std::string& t = shownText(e);
        std::string key;
        key.reserve(t.size() + 48);
        // The key must hold everything that can change the height, so a new style field that does
        // so belongs here as well. Alignment is left out because it only moves lines sideways.
        key += std::to_string(int(st.family)) + (st.bold ? "b" : "-") + (st.italic ? "i" : "-") +
               (st.wrap ? "w" : "-") + (st.rich ? "r" : "-") + std::to_string(st.size) + "/" +
               std::to_string(st.width) + "@" + std::to_string(scale) + "|";
        key += t;
        if (auto it = measureCache_.find(key); it != measureCache_.end()) return it->second;
        float h = 0;
        if (usable() && !t.empty())
            h = layout(t, st).height / scale;
        else
            h = estimateTextHeight()(e, width - 2 * e.padding());
        if (measureCache_.size() > 4096) measureCache_.clear();
        measureCache_.emplace(std::move(key), h);
        return h;
    };
}

}  // namespace quorane::backend
