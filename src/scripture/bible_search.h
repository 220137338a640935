#pragma once
// Search over a whole Bible, through an index of its words made once per Bible.
//
// A query is read into words as the verses are (`WordReader`: letter case and accents aside, whole words
// only). Words in double quotes make one phrase, found only with its words in that order and nothing
// between them but spaces and punctuation; every other word is found anywhere in the verse. A verse is a
// result when it holds every word and every phrase of the query.
//
// Results come best first: the verses that hold the whole query as it was typed, word after word, come
// before the others; then those whose matched words lie closest together (the fewest words from the first
// match to the last); then the Bible's order.
//
// The index holds every verse's text as the reader shows it and, for each distinct word, where it stands
// (verse and place in the verse), so that a query costs a few walks along its words' lists. An index is
// read-only once made: several searches may run on it at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/result.h"
#include "platform/tasks.h"

namespace quorane {

class BibleText;

// A verse a search found: where it is, its text as the reader shows it, and the bytes of the text that
// matched (each word, or each phrase whole), in text order and apart from each other.
struct VerseMatch {
    int book = 0, chapter = 0, verse = 0;
    std::string text;
    struct Span {
        std::size_t begin = 0, end = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    std::vector<Span> spans;
};

class BibleSearch {
public:
    // What one query found, best first.
    class Hits {
    public:
        std::size_t size() const { return verses_.size(); }
        bool empty() const { return verses_.empty(); }
        // The query held no word to look for (it was empty, or punctuation alone).
        bool noWords() const { return noWords_; }

    private:
        friend class BibleSearch;
        bool noWords_ = true;
        std::vector<std::vector<std::uint32_t>> units_;  // the query's words and phrases, as word numbers
        std::vector<std::uint32_t> verses_;              // the verses found, by number, best first
    };

    // Indexes every verse of `bible`. `progress`, when given, hears how far it is, and may stop it (the answer
    // is then an error).
    static Result<BibleSearch> build(const BibleText& bible, platform::TaskProgress* progress = nullptr);

    // The verses that hold every word and phrase of `query`, best first.
    Hits find(std::string_view query) const;
    // Result `i` of `hits` (below hits.size()), with its text and the spans of what matched.
    VerseMatch match(const Hits& hits, std::size_t i) const;

    std::size_t verseCount() const { return refs_.size(); }
    std::size_t distinctWords() const { return words_.size(); }
    std::size_t wordsIndexed() const { return postings_.size(); }
    // What the index holds in memory, about (its arrays, and the words' table with its nodes).
    std::size_t memoryBytes() const;

private:
    BibleSearch() = default;
    struct Ref {
        std::uint16_t book, chapter, verse;
    };
    // One place a word stands: the verse (by number) and the word's place in it, counted from 0.
    struct Posting {
        std::uint32_t verse, position;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::uint32_t wordNumber(std::string_view folded) const;  // kNoWord when the Bible never has it

    std::string text_;                        // every verse's text, in Bible order
    std::vector<std::uint32_t> verseStart_;   // where each verse's text starts, and the end
    std::vector<Ref> refs_;                   // each verse's book, chapter and verse
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> words_;  // folded word: number
    std::vector<std::uint32_t> postingStart_;  // each word's first posting, and the end
    std::vector<Posting> postings_;            // by word, then in Bible order
};

}  // namespace quorane
