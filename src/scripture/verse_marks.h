#pragma once
// The marks on verses ("/Marcadores.dat"): bookmarks and highlights in five colours, each on a run of verses
// of one chapter, with the Bible it was made in.
//
// A mark shows wherever the Bible in use has all of its verses, whichever Bible it was made in; where the
// Bible in use lacks one of them the mark is kept aside, untouched, and shows again once a Bible that has
// them is in use. Only the marks that show can be changed from the reader: a highlight over verses already
// highlighted takes their place (what is left of an older highlight stays, in its colour), and so does a
// bookmark over verses already bookmarked.
#include <cstddef>
#include <string>
#include <vector>

#include "core/records/records.h"
#include "platform/result.h"

namespace quorane {

class BibleText;
namespace platform {
struct Services;
}

// The Bible a mark is made in: who it is ("Almeida|pt": its name and language) and its name as shown.
struct MarkBible {
    std::string id;
    std::string name;
};

// Verses picked in one chapter.
struct VerseSelection {
    int book = 0;
    int chapter = 0;
    std::vector<int> verses;  // ascending, each once

    bool empty() const { return verses.empty(); }
    bool has(int verse) const;
    // Adds the verse, or takes it out when it is there.
    void toggle(int verse);
    // The runs of consecutive verses, as first and last verse: 3, 4, 5, 9 -> (3, 5), (9, 9).
    std::vector<std::pair<int, int>> runs() const;
};

class VerseMarks {
public:
    static constexpr int kBookmark = 0;
    static constexpr int kHighlight = 1;
    static constexpr int kColours = 5;  // highlight colours 1 to 5

    // A highlight colour by number (1 to 5; any other number gives the look of a bookmark): the colour and
    // its name in Portuguese, English and Spanish.
    struct Colour {
        const char* hex;
        const char* name[3];
    };
    static const Colour& highlightColour(int colour);

    VerseMarks() = default;
    explicit VerseMarks(ListaMarcadores record);

    // Reads "/Marcadores.dat": a missing file is no marks; a damaged one is kept aside by the record file
    // and gives no marks.
    static VerseMarks load(platform::Services& services);
    // Replaces the file whole.
    Result<void> save(platform::Services& services) const;

    const std::vector<Marcador>& all() const { return marks_; }
    std::size_t size() const { return marks_.size(); }
    ListaMarcadores record() const;

    // Whether the Bible has every verse of the mark (no Bible has none).
    static bool inBible(const Marcador& mark, const BibleText* bible);

    // How the verses of a chapter show in the Bible: per verse (index verse - 1, for the chapter's verses),
    // the colour of its highlight (0: none) and whether it is bookmarked.
    struct Look {
        int colour = 0;
        bool bookmark = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    std::vector<Look> chapterLooks(int book, int chapter, const BibleText& bible) const;

    // Whether every selected verse is bookmarked in the Bible.
    bool allBookmarked(const VerseSelection& selection, const BibleText& bible) const;
    // Whether any selected verse is highlighted in the Bible.
    bool anyHighlighted(const VerseSelection& selection, const BibleText& bible) const;

    // The changes from the reader, in memory (save() writes them). Each run of consecutive selected verses
    // becomes one mark, made at `now`, its text taken from `bible`.
    void highlight(const VerseSelection& selection, int colour, const MarkBible& made, const BibleText& bible,
                   DateTime now);
    void removeHighlight(const VerseSelection& selection, const BibleText& bible);
    void bookmark(const VerseSelection& selection, const MarkBible& made, const BibleText& bible, DateTime now);
    void removeBookmark(const VerseSelection& selection, const BibleText& bible);
    // Deletes mark i (from the list of marks).
    void remove(std::size_t i);

    // The text of verses first to last of a chapter, joined by spaces; empty when the Bible lacks them.
    static std::string versesText(const BibleText& bible, int book, int chapter, int first, int last);
    // "João 3:16", "João 3:16-18"; runs apart joined by commas ("João 3:16-18,20").
    static std::string reference(const std::string& bookName, int chapter,
                                 const std::vector<std::pair<int, int>>& runs);
    static std::string reference(const std::string& bookName, const Marcador& mark);
    // What a copy or a share of verses carries: "João 3:16 (Almeida) — Porque Deus amou ..." (the name left
    // out when the Bible has none).
    static std::string shareText(const std::string& reference, const std::string& bibleName, const std::string& text);

private:
    // Takes the selected verses out of the marks of one kind that show in the Bible; what is left of each
    // stays where it was in the list, its text taken anew.
    void cut(int kind, const VerseSelection& selection, const BibleText& bible);
    void add(int kind, int colour, const VerseSelection& selection, const MarkBible& made, const BibleText& bible,
             DateTime now);

    std::vector<Marcador> marks_;
};

}  // namespace quorane
