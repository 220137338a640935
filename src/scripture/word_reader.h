#pragma once
// The words of a UTF-8 text, one after the other, each with where it lies and its folded form: the form
// searches compare, in lower case with the accents and other marks on its letters taken off ("Água" and
// "AGUA" both give "agua", "Œuvre" gives "oeuvre", "ß" gives "ss").
//
// A word is a run of letters and digits; punctuation, spaces, quotes, apostrophes and dashes end it
// ("disse-lhe" is two words, "Lord's" too, and a query reads them the same way). The folding covers the
// Latin letters of the Western and Central European languages (ASCII, Latin-1, Latin Extended-A and the
// Romanian comma letters), Greek without its tonos and Cyrillic; marks written apart from their letter
// (U+0300..U+036F) are dropped; any other letter is kept as written. A stray byte ends a word.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorane {

class WordReader {
public:
    explicit WordReader(std::string_view text) : text_(text) {}

    // Moves to the next word; false when there is none.
    bool next();
    std::size_t begin() const { return begin_; }  // byte offsets of the word within the text
    std::size_t end() const { return end_; }
    const std::string& folded() const { return folded_; }
    // How many double quote marks (straight, curly, low or angle) lie between the previous word (or the
    // start) and this one; after next() has said false, between the last word and the end.
    int quotesBefore() const { return quotes_; }

    // The folded form of a whole text: its words, each folded, one space apart.
    static std::string fold(std::string_view text);

private:
    std::string_view text_;
    std::size_t at_ = 0, begin_ = 0, end_ = 0;
    std::string folded_;
    int quotes_ = 0;
};

}  // namespace quorane
