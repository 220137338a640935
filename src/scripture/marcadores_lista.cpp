// The marks list built: its first boxes at once, the rest a few each frame, each filled from its mark.
#include "scripture/marcadores.h"

#include <algorithm>
#include <numeric>

#include "core/manager.h"
#include "core/records/record_file.h"
#include "core/search.h"
#include "platform/culture.h"
#include "platform/log.h"
#include "platform/services.h"
#include "scripture/biblia.h"
#include "scripture/book_names.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

// A long run of verses shows its beginning in the list; the search looks in the whole text.
constexpr std::size_t kShownText = 280;
// The boxes made when the list is built, and those made each frame after, until every mark has one.
constexpr std::size_t kFirstBoxes = 12;
constexpr std::size_t kBoxesPerFrame = 24;

void setText(Element* box, const char* part, const std::string& text) {
    if (Element* e = box ? box->find(part) : nullptr) e->setText(text);
}

void setActive(Element* box, const char* part, bool on) {
    if (Element* e = box ? box->find(part) : nullptr) e->setActive(on);
}

// The text cut at a word before `limit` bytes, with an ellipsis; never inside a UTF-8 character.
std::string shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t cut = text.rfind(' ', limit);
    if (cut == std::string::npos || cut < limit / 2) {
        cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    return text.substr(0, cut) + "\u2026";
}

}  // namespace

void Marcadores::build() {
    for (Element* p : {parentMarcas, parentFora})
        if (p) scenes().clearChildren(*p);
    boxes_.clear();
    searched_.clear();
    pending_.clear();
    next_ = 0;
    ++generation_;
    const BibleText* b = bible();

    // Newest first; marks of the same moment in the order they were made, the last first. Those the Bible in
    // use has come first, the others after them, in their own list.
    std::vector<std::size_t> order(marks_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const auto& a = marks_.all()[x].data;
        const auto& c = marks_.all()[y].data;
        return a.ticks != c.ticks ? a.ticks > c.ticks : x > y;
    });
    for (bool present : {true, false})
        for (std::size_t i : order)
            if (VerseMarks::inBible(marks_.all()[i], b) == present) pending_.emplace_back(i, present);
    if (noData) noData->setActive(marks_.size() == 0);
    // The first boxes fill the screen at once; the others follow a few each frame, so that a long list never
    // holds up a frame while its texts are measured.
    addBoxes(kFirstBoxes);
    CheckPesquisa();
    if (next_ < pending_.size()) startSequence(AddTheRest(generation_));
}

void Marcadores::addBoxes(std::size_t count) {
    if (!MarcaPrefab) {
        next_ = pending_.size();
        return;
    }
    const SearchQuery query(*services().culture, Search ? Search->text() : std::string());
    for (std::size_t k = 0; k < count && next_ < pending_.size(); ++k, ++next_) {
        const auto [index, present] = pending_[next_];
        Element* parent = present ? parentMarcas : parentFora;
        if (!parent) continue;
        Element& box = scenes().instantiate(*MarcaPrefab, *parent, std::to_string(index));
        fill(box, index, present);
        const auto& fields = searched_.back();
        box.setActive(
            std::any_of(fields.begin(), fields.end(), [&](const std::string& f) { return query.matches(f); }));
    }
}

Sequence Marcadores::AddTheRest(unsigned generation) {
    while (generation == generation_ && next_ < pending_.size()) {
        co_await NextFrame();
        if (generation != generation_) co_return;
        addBoxes(kBoxesPerFrame);
        showSearchState();
    }
}

void Marcadores::fill(Element& box, std::size_t index, bool present) {
    const Marcador& m = marks_.all()[index];
    const int lang = std::clamp(language(), 0, 2);
    const bool highlight = m.tipo == VerseMarks::kHighlight;
    const std::string reference = VerseMarks::reference(bookName(m.livro), m);
    // The text of the Bible in use where it has the verses, else the one kept with the mark.
    std::string text =
        present ? VerseMarks::versesText(*bible(), m.livro, m.capitulo, m.versiculo, m.ate) : std::string();
    if (text.empty()) text = m.texto.value_or(std::string());

    if (Element* swatch = box.find("MarcaCor")) {
        const auto& colour = VerseMarks::highlightColour(highlight ? m.cor : 0);
        swatch->setColor(Color::parse(colour.hex));
    }
    setActive(&box, "MarcaIcone", !highlight);
    setText(&box, "MarcaRef", reference);
    setText(&box, "MarcaData", m.data.ticks > 0 ? m.data.format("dd/MM/yyyy") : std::string());
    setText(&box, "MarcaTexto", shortened(text, kShownText));
    static const char* const kMadeIn[] = {"Marcado em ", "Marked in ", "Marcado en "};
    static const char* const kKinds[][2] = {
        {"Marcador", "Destaque"}, {"Bookmark", "Highlight"}, {"Marcador", "Resaltado"}};
    const std::string bibleName = m.nomeBiblia.value_or(std::string());
    setText(&box, "MarcaBiblia", bibleName.empty() ? std::string() : kMadeIn[lang] + bibleName);
    setActive(&box, "MarcaBiblia", !present && !bibleName.empty());

    std::vector<std::string> fields = {reference, text, bibleName, kKinds[lang][highlight ? 1 : 0]};
    if (highlight) fields.emplace_back(VerseMarks::highlightColour(m.cor).name[lang]);
    boxes_.push_back(&box);
    searched_.push_back(std::move(fields));
}

}  // namespace quorane
