/*
 * Keeps a list of verse marks in memory, draws a chapter's look from it and edits it by verse
 * selection. Setting a highlight or bookmark first cuts the selected verses out of the marks of
 * that kind that show, then appends one new mark per run; removing does the cut alone. Marks that
 * do not fit the Bible in use are skipped by both the drawing and the cutting. Edits stay in
 * memory until save() hands the whole list to the record file.
 */
#include "scripture/verse_marks.h"

#include <algorithm>

#include "core/records/record_file.h"
#include "platform/services.h"
#include "scripture/scripture.h"

namespace quorane {

// The binary search relies on `verses` being ascending; in an unsorted list it could miss a verse
// that is there.
bool VerseSelection::has(int verse) const {
    return std::binary_search(verses.begin(), verses.end(), verse);
}

void VerseSelection::toggle(int verse) {
    // The first verse not below the given one is both the place to look for it and the place to
    // insert it, so the list stays ascending and without repeats.
    const auto at = std::lower_bound(verses.begin(), verses.end(), verse);
    if (at != verses.end() && *at == verse)
        verses.erase(at);
    else
        verses.insert(at, verse);
}

std::vector<std::pair<int, int>> VerseSelection::runs() const {
    std::vector<std::pair<int, int>> out;
    for (int v : verses) {
        // A verse joins the last run only when it is exactly one past its end, so the result
        // depends on the ascending order.
        if (!out.empty() && out.back().second + 1 == v)
            out.back().second = v;
        else
            out.emplace_back(v, v);
    }
    return out;
}

const VerseMarks::Colour& VerseMarks::highlightColour(int colour) {
    static const Colour kColoursTable[kColours + 1] = {
        {"#E6ECFF", {"Marcador", "Bookmark", "Marcador"}},
        {"#FBE38E", {"Amarelo", "Yellow", "Amarillo"}},
        {"#C8E8C2", {"Verde", "Green", "Verde"}},
        {"#C9DDFB", {"Azul", "Blue", "Azul"}},
        {"#F7CAD8", {"Rosa", "Pink", "Rosa"}},
        {"#FBD2AE", {"Laranja", "Orange", "Naranja"}},
    };
    // Entry 0 is the bookmark's look and catches any number outside 1 to kColours; a new colour
    // needs a table row and a higher kColours together.
    return kColoursTable[colour >= 1 && colour <= kColours ? colour : 0];
}

VerseMarks::VerseMarks(ListaMarcadores record) {
    if (record.marcadores) marks_ = std::move(*record.marcadores);
}

VerseMarks VerseMarks::load(platform::Services& services) {
    auto read = RecordFile<ListaMarcadores>(services).load();
    // A failed read is not reported to the caller, who simply gets an empty list.
    return read ? VerseMarks(std::move(*read)) : VerseMarks();
}

Result<void> VerseMarks::save(platform::Services& services) const {
    return RecordFile<ListaMarcadores>(services).save(record());
}

ListaMarcadores VerseMarks::record() const {
    return ListaMarcadores{marks_};
}

bool VerseMarks::inBible(const Marcador& mark, const BibleText* bible) {
    // The bounds are checked first because the count alone would accept a mark starting at verse
    // 0. A missing chapter counts 0 verses and so fails the last test.
    if (!bible || mark.versiculo < 1 || mark.ate < mark.versiculo) return false;
    return mark.ate <= bible->verseCount(mark.livro, mark.capitulo);
}

std::vector<VerseMarks::Look> VerseMarks::chapterLooks(int book, int chapter, const BibleText& bible) const {
    const int verses = bible.verseCount(book, chapter);
    std::vector<Look> looks(std::size_t(std::max(verses, 0)));
    // Later marks over earlier ones, should two ever cover the same verse.
    for (const Marcador& m : marks_) {
        // inBible() also keeps the index below within `looks`: every verse of a mark that passes
        // lies between 1 and the chapter's count.
        if (m.livro != book || m.capitulo != chapter || !inBible(m, &bible)) continue;
        for (int v = m.versiculo; v <= m.ate; ++v) {
            Look& look = looks[std::size_t(v - 1)];
            // Clamping keeps a highlight visible whatever colour was stored, since 0 means none
            // here: 0 becomes 1 and 9 becomes 5. A mark of any other kind counts as a bookmark.
            if (m.tipo == kHighlight)
                look.colour = std::clamp(int(m.cor), 1, kColours);
            else
                look.bookmark = true;
        }
    }
    return looks;
}

bool VerseMarks::allBookmarked(const VerseSelection& selection, const BibleText& bible) const {
    // Without this an empty selection would pass the loop and count as fully bookmarked.
    if (selection.empty()) return false;
    const auto looks = chapterLooks(selection.book, selection.chapter, bible);
    for (int v : selection.verses)
        if (v < 1 || std::size_t(v) > looks.size() || !looks[std::size_t(v - 1)].bookmark) return false;
    return true;
}

bool VerseMarks::anyHighlighted(const VerseSelection& selection, const BibleText& bible) const {
    const auto looks = chapterLooks(selection.book, selection.chapter, bible);
    for (int v : selection.verses)
        if (v >= 1 && std::size_t(v) <= looks.size() && looks[std::size_t(v - 1)].colour > 0) return true;
    return false;
}

std::string VerseMarks::versesText(const BibleText& bible, int book, int chapter, int first, int last) {
    std::string text;
    for (int v = first; v <= last; ++v) {
        auto verse = bible.verse(book, chapter, v);
        // One missing verse empties the whole result, so a partial passage is never returned.
        if (!verse) return {};
        // Skipping a verse with no text avoids two spaces in a row.
        if (verse->empty()) continue;
        if (!text.empty()) text += ' ';
        text += *verse;
    }
    return text;
}

void VerseMarks::cut(int kind, const VerseSelection& selection, const BibleText& bible) {
    std::vector<Marcador> kept;
    // Taking k verses out of a mark leaves at most k + 1 pieces, so this is room enough while
    // marks of one kind do not overlap.
    kept.reserve(marks_.size() + selection.verses.size());
    for (Marcador& m : marks_) {
        // A mark of the other kind, of another chapter or not wholly in this Bible is passed on
        // unchanged.
        const bool touched = m.tipo == kind && m.livro == selection.book && m.capitulo == selection.chapter &&
                             inBible(m, &bible) &&
                             std::any_of(selection.verses.begin(), selection.verses.end(),
                                         [&](int v) { return v >= m.versiculo && v <= m.ate; });
        if (!touched) {
            kept.push_back(std::move(m));
            continue;
        }
        // The runs of the mark's verses that are not selected stay, each a mark of its own.
        for (int v = m.versiculo; v <= m.ate;) {
            // With verses 5 and 6 selected, a mark on 3 to 8 leaves the pieces 3-4 and 7-8; a mark
            // selected whole leaves none.
            if (selection.has(v)) {
                ++v;
                continue;
            }
            int last = v;
            while (last + 1 <= m.ate && !selection.has(last + 1)) ++last;
            // Copied, not moved, because one mark can give several pieces; each keeps the colour
            // and date of the old mark.
            Marcador piece = m;
            piece.versiculo = v;
            piece.ate = last;
            piece.texto = versesText(bible, m.livro, m.capitulo, v, last);
            kept.push_back(std::move(piece));
            v = last + 1;
        }
    }
    marks_ = std::move(kept);
}

void VerseMarks::add(int kind, int colour, const VerseSelection& selection, const MarkBible& made,
                     const BibleText& bible, DateTime now) {
    const int verses = bible.verseCount(selection.book, selection.chapter);
    for (const auto& [first, last] : selection.runs()) {
        // A run that reaches past the chapter is dropped whole: in a chapter of 20 verses, 19 to
        // 21 makes no mark, not even on 19 and 20.
        if (first < 1 || last > verses) continue;  // only verses the Bible has
        Marcador m;
        m.idBiblia = made.id;
        m.nomeBiblia = made.name;
        m.livro = selection.book;
        m.capitulo = selection.chapter;
        m.versiculo = first;
        m.ate = last;
        m.tipo = kind;
        m.cor = kind == kHighlight ? colour : 0;
        m.data = now;
        m.texto = versesText(bible, selection.book, selection.chapter, first, last);
        // New marks go last, and chapterLooks() lets the later mark win.
        marks_.push_back(std::move(m));
    }
}

void VerseMarks::highlight(const VerseSelection& selection, int colour, const MarkBible& made, const BibleText& bible,
                           DateTime now) {
    // Tested before the cut, so a colour out of range leaves the older highlights as they were.
    if (colour < 1 || colour > kColours) return;
    cut(kHighlight, selection, bible);
    add(kHighlight, colour, selection, made, bible, now);
}

void VerseMarks::removeHighlight(const VerseSelection& selection, const BibleText& bible) {
    cut(kHighlight, selection, bible);
}

void VerseMarks::bookmark(const VerseSelection& selection, const MarkBible& made, const BibleText& bible,
                          DateTime now) {
    // The cut has to come first, or it would take out the marks just added. Highlights on the same
    // verses stay.
    cut(kBookmark, selection, bible);
    add(kBookmark, 0, selection, made, bible, now);
}

void VerseMarks::removeBookmark(const VerseSelection& selection, const BibleText& bible) {
    cut(kBookmark, selection, bible);
}

void VerseMarks::remove(std::size_t i) {
    // An index past the end is ignored; after a removal the marks behind it move down by one.
    if (i < marks_.size()) marks_.erase(marks_.begin() + std::ptrdiff_t(i));
}

std::string VerseMarks::reference(const std::string& bookName, int chapter,
                                  const std::vector<std::pair<int, int>>& runs) {
    // With no runs the result is the chapter alone, as in "João 3".
    std::string text = bookName + " " + std::to_string(chapter);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        text += i == 0 ? ":" : ",";
        text += std::to_string(runs[i].first);
        if (runs[i].second != runs[i].first) text += "-" + std::to_string(runs[i].second);
    }
    return text;
}

std::string VerseMarks::reference(const std::string& bookName, const Marcador& mark) {
    // An end before the start is raised to it, so verse 16 with end 0 reads "3:16".
    return reference(bookName, mark.capitulo, {{mark.versiculo, std::max(mark.versiculo, mark.ate)}});
}

std::string VerseMarks::shareText(const std::string& reference, const std::string& bibleName, const std::string& text) {
    std::string out = reference;
    if (!bibleName.empty()) out += " (" + bibleName + ")";
    out += " \u2014 " + text;
    return out;
}

}  // namespace quorane
