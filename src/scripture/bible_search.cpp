/*
 * Builds an in-memory word index of a Bible and answers queries from it. build() joins the verses
 * into one string, numbers the distinct folded words, and lists for each word the verses and
 * positions where it stands. find() turns a query into units of word numbers, intersects their
 * places and ranks the verses. match() then cuts one verse out of the text and marks the units in
 * it. Hits hold word numbers and verse indexes of the index that made them, so they must go back
 * to that same index.
 */
#include "scripture/bible_search.h"

#include <algorithm>
#include <limits>
#include <span>

#include "scripture/scripture.h"
#include "scripture/word_reader.h"

namespace quorane {

namespace {

// Cannot clash with a real word: numbers start at 0, and build() refuses more tokens than this
// value, so the highest number stays below it.
constexpr std::uint32_t kNoWord = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Works in two passes: the first reads the verses, collecting text and tokens and counting each
// word; the second places the tokens in one array sized from those counts. `progress` may be null.
// A stop is noticed at the start of a book.
Result<BibleSearch> BibleSearch::build(const BibleText& bible, platform::TaskProgress* progress) {
    BibleSearch out;
    out.verseStart_.push_back(0);
    std::vector<std::uint32_t> tokens;      // every word of the Bible, by number, in order
    std::vector<std::uint32_t> firstToken;  // each verse's first word in `tokens`, and the end
    firstToken.push_back(0);
    std::vector<std::uint32_t> counts;      // how often each word stands
    const int books = bible.bookCount();
    for (int b = 1; b <= books; ++b) {
        if (progress) {
            if (progress->cancelled()) return Error{"the index was not finished"};
            // The last 0.05 is kept for the second pass. With 66 books, the start of book 34
            // reports 0.95 * 33 / 66 = 0.475.
            progress->report(0.95 * (b - 1) / books);
        }
        const int chapters = bible.chapterCount(b);
        for (int c = 1; c <= chapters; ++c) {
            const int verses = bible.verseCount(b, c);
            for (int v = 1; v <= verses; ++v) {
                // A verse without text still gets its entries below, so verseStart_, firstToken
                // and refs_ stay in step.
                const std::string text = bible.verse(b, c, v).value_or(std::string());
                WordReader words(text);
                while (words.next()) {
                    auto [it, added] = out.words_.try_emplace(words.folded(), static_cast<std::uint32_t>(counts.size()));
                    if (added) counts.push_back(0);
                    ++counts[it->second];
                    tokens.push_back(it->second);
                }
                out.text_ += text;
                if (out.text_.size() > std::numeric_limits<std::uint32_t>::max() ||
                    tokens.size() > std::numeric_limits<std::uint32_t>::max())
                    return Error{"the Bible is too large to index"};
                out.verseStart_.push_back(static_cast<std::uint32_t>(out.text_.size()));
                firstToken.push_back(static_cast<std::uint32_t>(tokens.size()));
                const auto narrow = [](int n) { return static_cast<std::uint16_t>(std::min(n, 0xFFFF)); };
                out.refs_.push_back(Ref{narrow(b), narrow(c), narrow(v)});
            }
        }
    }
    // Each word's postings in one array, by word: counted above, filled in Bible order.
    out.postingStart_.assign(counts.size() + 1, 0);
    // Running sums: counts {2, 1, 3} give starts {0, 2, 3, 6}, so word 1 owns slot 2 and the last
    // entry closes the final word.
    for (std::size_t w = 0; w < counts.size(); ++w) out.postingStart_[w + 1] = out.postingStart_[w] + counts[w];
    out.postings_.resize(tokens.size());
    // The next free slot of each word. Filling in Bible order leaves each word's postings sorted
    // by verse, then position, which the forward walks in find() depend on.
    std::vector<std::uint32_t> fill(out.postingStart_.begin(), out.postingStart_.end() - 1);
    for (std::uint32_t verse = 0; verse + 1 < firstToken.size(); ++verse)
        for (std::uint32_t t = firstToken[verse]; t < firstToken[verse + 1]; ++t)
            out.postings_[fill[tokens[t]]++] = Posting{verse, t - firstToken[verse]};
    out.text_.shrink_to_fit();
    if (progress) progress->report(1);
    return out;
}

// An estimate: two pointers are assumed per map entry, and words over 15 bytes are counted with a
// heap block of their own.
std::size_t BibleSearch::memoryBytes() const {
    std::size_t bytes = text_.capacity() + verseStart_.capacity() * sizeof(std::uint32_t) +
                        refs_.capacity() * sizeof(Ref) + postingStart_.capacity() * sizeof(std::uint32_t) +
                        postings_.capacity() * sizeof(Posting) + words_.bucket_count() * sizeof(void*);
    for (const auto& [word, number] : words_)
        bytes += sizeof(word) + sizeof(number) + 2 * sizeof(void*) + (word.size() > 15 ? word.capacity() + 1 : 0);
    return bytes;
}

std::uint32_t BibleSearch::wordNumber(std::string_view folded) const {
    const auto it = words_.find(folded);
    return it == words_.end() ? kNoWord : it->second;
}

namespace {

// The words of a query as word numbers, each word alone or a phrase's words together, each once.
std::vector<std::vector<std::uint32_t>> queryUnits(std::string_view query, bool& noWords,
                                                   const auto& wordNumber) {
    std::vector<std::vector<std::uint32_t>> units;
    std::vector<std::uint32_t> phrase;
    bool quoted = false;
    noWords = true;
    const auto add = [&](std::vector<std::uint32_t> unit) {
        // Drops empty phrases, as from two quotes in a row, and repeats. Unknown words share the
        // number kNoWord, so several of them make one unit.
        if (!unit.empty() && std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(std::move(unit));
    };
    WordReader words(query);
    while (true) {
        const bool more = words.next();
        // Runs before the test for the end, so a quote after the last word still closes its
        // phrase. Each quote flips the state; a closing one hands over the phrase gathered so far.
        for (int q = 0; q < words.quotesBefore(); ++q) {
            if (quoted) add(std::move(phrase)), phrase.clear();
            quoted = !quoted;
        }
        if (!more) break;
        noWords = false;
        const std::uint32_t w = wordNumber(words.folded());
        if (quoted) phrase.push_back(w);
        else add({w});
    }
    add(std::move(phrase));  // a phrase left open runs to the end
    return units;
}

}  // namespace

BibleSearch::Hits BibleSearch::find(std::string_view query) const {
    Hits hits;
    hits.units_ = queryUnits(query, hits.noWords_, [this](std::string_view w) { return wordNumber(w); });
    const auto& units = hits.units_;
    // noWords_ is already set here, so a query without words can be told from one whose words are
    // not found.
    if (units.empty()) return hits;
    for (const auto& unit : units)
        for (std::uint32_t w : unit)
            if (w == kNoWord) return hits;

    const auto postingsOf = [this](std::uint32_t w) {
        return std::span<const Posting>(postings_.data() + postingStart_[w], postingStart_[w + 1] - postingStart_[w]);
    };
    const auto before = [](const Posting& a, const Posting& b) {
        return a.verse != b.verse ? a.verse < b.verse : a.position < b.position;
    };
    // Where each unit stands: a word's own postings, a phrase's the places of its first word that the rest
    // follow, word after word.
    std::vector<std::vector<Posting>> phraseStore(units.size());
    std::vector<std::span<const Posting>> places(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) {
        const auto& unit = units[u];
        if (unit.size() == 1) {
            places[u] = postingsOf(unit[0]);
            continue;
        }
        std::vector<std::span<const Posting>> lists;
        for (std::uint32_t w : unit) lists.push_back(postingsOf(w));
        std::vector<std::size_t> cursor(unit.size(), 0);
        for (const Posting& first : lists[0]) {
            bool all = true;
            for (std::size_t k = 1; k < unit.size() && all; ++k) {
                // The k-th word must stand k places after the first: with the first at position 4,
                // the third is wanted at 6. The wanted places rise along with `first`, so each
                // cursor moves forward and no list is walked twice.
                const Posting want{first.verse, first.position + static_cast<std::uint32_t>(k)};
                auto& at = cursor[k];
                while (at < lists[k].size() && before(lists[k][at], want)) ++at;
                all = at < lists[k].size() && lists[k][at].verse == want.verse && lists[k][at].position == want.position;
            }
            if (all) phraseStore[u].push_back(first);
        }
        // Taken once the list is complete, since a later push_back could move what the span points
        // to.
        places[u] = phraseStore[u];
    }

    // The verses every unit stands in, walked from the unit with the fewest places.
    std::size_t driver = 0;
    // A unit without places becomes the driver, and the walk below then ends at once with no
    // verses.
    for (std::size_t u = 1; u < units.size(); ++u)
        if (places[u].size() < places[driver].size()) driver = u;
    std::vector<std::uint32_t> lengths(units.size());
    std::uint32_t queryLength = 0;
    for (std::size_t u = 0; u < units.size(); ++u) queryLength += lengths[u] = static_cast<std::uint32_t>(units[u].size());

    std::vector<std::uint64_t> ranked;
    std::vector<std::size_t> from(units.size(), 0), to(units.size(), 0);
    std::vector<std::size_t> at(units.size());
    const auto& lead = places[driver];
    for (std::size_t i = 0; i < lead.size();) {
        const std::uint32_t verse = lead[i].verse;
        bool all = true;
        // Finds each unit's run of places in this verse as from[u] up to, but not including,
        // to[u]. Verses rise along the driver, so each search resumes at the old from[u]. On the
        // first unit that is absent the rest are skipped, and their stale ranges are not read for
        // this verse.
        for (std::size_t u = 0; u < units.size() && all; ++u) {
            const auto& list = places[u];
            std::size_t lo = from[u];
            if (lo < list.size() && list[lo].verse < verse)
                lo = std::partition_point(list.begin() + lo, list.end(),
                                          [verse](const Posting& p) { return p.verse < verse; }) - list.begin();
            std::size_t hi = lo;
            while (hi < list.size() && list[hi].verse == verse) ++hi;
            from[u] = lo, to[u] = hi;
            all = hi > lo;
        }
        while (i < lead.size() && lead[i].verse == verse) ++i;
        if (!all) continue;
        // The whole query as typed: each unit right after the one before.
        bool asTyped = units.size() == 1;
        // Tries each place of the first unit as a start. A one-word unit at position 3 wants the
        // next unit at 4; if that is a phrase of two words, the one after must stand at 6.
        for (std::size_t k = from[0]; k < to[0] && !asTyped; ++k) {
            std::uint32_t next = places[0][k].position + lengths[0];
            bool follows = true;
            for (std::size_t u = 1; u < units.size() && follows; ++u) {
                follows = false;
                for (std::size_t j = from[u]; j < to[u]; ++j)
                    if (places[u][j].position == next) follows = true;
                next += lengths[u];
            }
            asTyped = follows;
        }
        // The fewest words that hold a place of every unit: a window walked along the units' places.
        std::uint32_t window = std::numeric_limits<std::uint32_t>::max();
        for (std::size_t u = 0; u < units.size(); ++u) at[u] = from[u];
        // Measures the span over one place of each unit, then advances the unit that starts first,
        // as moving another could not shorten it. Single words at {2, 9} and {5} give 6 - 2 = 4,
        // then 10 - 5 = 5, so 4 is kept. When that unit has no further place, no shorter window is
        // left.
        while (true) {
            std::size_t low = 0;
            std::uint32_t first = std::numeric_limits<std::uint32_t>::max(), last = 0;
            for (std::size_t u = 0; u < units.size(); ++u) {
                const Posting& p = places[u][at[u]];
                if (p.position < first) first = p.position, low = u;
                last = std::max(last, p.position + lengths[u]);
            }
            window = std::min(window, last - first);
            if (++at[low] == to[low]) break;
        }
        // Gives these verses one common window, so they tie and fall into Bible order.
        if (asTyped) window = queryLength;
        // One number sorts by three things: bit 63 puts verses with the query as typed first, the
        // bits below it put narrow windows first, and the low 32 bits keep Bible order and carry
        // the verse.
        const std::uint64_t key = (std::uint64_t(asTyped ? 0 : 1) << 63) |
                                  (std::uint64_t(std::min<std::uint32_t>(window, 0x7FFFFFFF)) << 32) | verse;
        ranked.push_back(key);
    }
    std::sort(ranked.begin(), ranked.end());
    hits.verses_.reserve(ranked.size());
    for (std::uint64_t key : ranked) hits.verses_.push_back(static_cast<std::uint32_t>(key & 0xFFFFFFFF));
    return hits;
}

VerseMatch BibleSearch::match(const Hits& hits, std::size_t i) const {
    // Throws std::out_of_range when `i` is not below the number of hits.
    const std::uint32_t verse = hits.verses_.at(i);
    VerseMatch out;
    out.book = refs_[verse].book;
    out.chapter = refs_[verse].chapter;
    out.verse = refs_[verse].verse;
    out.text = text_.substr(verseStart_[verse], verseStart_[verse + 1] - verseStart_[verse]);
    // The verse's words again, with where they lie, to find each unit's places in it.
    struct Word {
        std::size_t begin, end;
        std::uint32_t number;
    };
    std::vector<Word> words;
    WordReader reader(out.text);
    while (reader.next()) words.push_back({reader.begin(), reader.end(), wordNumber(reader.folded())});
    for (const auto& unit : hits.units_) {
        // Written as a sum because sizes are unsigned: subtracting would wrap round when a phrase
        // is longer than the verse.
        for (std::size_t w = 0; w + unit.size() <= words.size(); ++w) {
            bool all = true;
            for (std::size_t k = 0; k < unit.size() && all; ++k) all = words[w + k].number == unit[k];
            if (all) out.spans.push_back({words[w].begin, words[w + unit.size() - 1].end});
        }
    }
    std::sort(out.spans.begin(), out.spans.end(),
              [](const VerseMatch::Span& a, const VerseMatch::Span& b) { return a.begin < b.begin; });
    std::vector<VerseMatch::Span> merged;
    for (const auto& s : out.spans) {
        // Joins overlapping or touching spans, as when a word is also sought within a phrase: 0 to
        // 5 and 0 to 12 become 0 to 12. The larger end is kept because the sort looks at
        // beginnings only.
        if (!merged.empty() && s.begin <= merged.back().end) merged.back().end = std::max(merged.back().end, s.end);
        else merged.push_back(s);
    }
    out.spans = std::move(merged);
    return out;
}

}  // namespace quorane
