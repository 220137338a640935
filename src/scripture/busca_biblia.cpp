/*
 * Runs the Bible search screen: it takes the typed text, searches it once the index exists, and
 * adds the verses found to the list a page at a time. A search flows from Buscar or start through
 * search, which replaces the hits, to showMore, which appends entries, and showStatus then writes
 * the line that sums it up. While the index is still being made the text stays pending, and update
 * runs it on the first frame that finds the index ready. The hub, when there is one, provides the
 * texts, the index and the state to put back on return from the reader.
 */
#include "scripture/busca_biblia.h"

#include <algorithm>
#include <cstdio>

#include "core/manager.h"
#include "platform/culture.h"
#include "platform/log.h"
#include "platform/services.h"
#include "scripture/bible_index.h"
#include "scripture/biblia.h"
#include "scripture/book_names.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

// The texts the screen writes itself, by language (Portuguese, English, Spanish).
constexpr const char* kDica[3] = {
    "Todas as palavras, em qualquer ordem; uma frase entre aspas.",
    "All the words, in any order; a phrase in quotes.",
    "Todas las palabras, en cualquier orden; una frase entre comillas.",
};
// Used as a printf format: "%%" prints one percent sign after the number.
constexpr const char* kPreparando[3] = {"Preparando a busca… %d%%", "Preparing the search… %d%%",
                                        "Preparando la búsqueda… %d%%"};
constexpr const char* kUmVersiculo[3] = {"1 versículo", "1 verse", "1 versículo"};
constexpr const char* kVersiculos[3] = {"%s versículos", "%s verses", "%s versículos"};
// The count shown comes first and the total second, an order the arguments in showStatus rely on.
constexpr const char* kMostrando[3] = {"%s de %s versículos", "%s of %s verses", "%s de %s versículos"};
constexpr const char* kSemBiblia[3] = {"Não há Bíblia para buscar.", "There is no Bible to search.",
                                       "No hay Biblia para buscar."};
constexpr const char* kSemBusca[3] = {"A busca não está disponível.", "The search is not available.",
                                      "La búsqueda no está disponible."};

}  // namespace

BuscaBiblia::BuscaBiblia() = default;
BuscaBiblia::~BuscaBiblia() = default;

void BuscaBiblia::describe(Reflect& r) {
    describeConventions(r, kTransition);
    r.field("Busca", Busca);
    r.field("Situacao", Situacao);
    r.field("BibliaNomeTxt", BibliaNomeTxt);
    r.field("rolagem", rolagem);
    r.field("parentResultados", parentResultados);
    r.field("ResultadoPrefab", ResultadoPrefab);
    r.field("btnMais", btnMais);
    r.field("noResult", noResult);
    r.field("corMarca", corMarca);
    r.op("Buscar", &BuscaBiblia::Buscar);
    r.op("Mais", &BuscaBiblia::Mais);
    r.op("AbrirResultado", &BuscaBiblia::AbrirResultado);
    r.op("Voltar", &BuscaBiblia::Voltar);
}

void BuscaBiblia::showState(StateView& s) {
    s.value("texto", texto_);
    s.value("total", [this] { return nlohmann::json(hits_.size()); });
    s.value("indice", [this] {
        const BibleIndex& i = index();
        return nlohmann::json(i.search() ? "pronto" : i.preparing() ? "preparando" : "ausente");
    });
    s.value("resultados", [this] {
        auto out = nlohmann::json::array();
        for (const VerseMatch& m : shown_) out.push_back(reference(m));
        return out;
    });
}

// Without a hub the texts are read on first use and kept, so later calls return the same object.
Scripture& BuscaBiblia::texts() {
    if (manager) return manager->scripture();
    if (!own_) own_ = std::make_unique<Scripture>(*services().resources, *services().xml, *services().log);
    return *own_;
}

BibleIndex& BuscaBiblia::index() {
    if (manager) return manager->bibleIndex();
    if (!ownIndex_) ownIndex_ = std::make_unique<BibleIndex>();
    return *ownIndex_;
}

void BuscaBiblia::start() {
    findHub();
    incomingTransition();
    // The books in the Bible's own names, as the reader shows them.
    const BibleText* bible = texts().bible();
    // Zero when no Bible can be read, which also keeps the fallback to the app's names below from
    // running.
    const std::size_t books = bible ? std::size_t(bible->bookCount()) : 0;
    if (manager) names_ = bible::bookNamesIn(manager->bibleLabel().language);
    // The list is replaced whole if it is too short: a Bible of 73 books with 66 Spanish names
    // takes all its names from the texts, so that no list mixes two languages.
    if (names_.size() < books) names_ = texts().books();
    if (BibliaNomeTxt) BibliaNomeTxt->setText(manager ? manager->bibleLabel().title : std::string());
    if (services().tasks) index().prepare(*services().tasks, texts().sharedBible());
    // Back from the reader: what showed when the screen was left.
    if (manager && manager->buscaBiblia) {
        // Copied before the reset, which destroys the stored value and makes the restore happen
        // once only.
        const Manager::BuscaBibliaVolta back = *manager->buscaBiblia;
        manager->buscaBiblia.reset();
        if (Busca) Busca->setText(back.texto);
        texto_ = back.texto;
        pending_ = true;
        search();
        // search has already shown the first page, so only the difference is added: with 600 shown
        // before, 400 more follow the first 200.
        if (back.mostrados > int(shown_.size())) showMore(back.mostrados - int(shown_.size()));
        restoreScroll_ = back.rolagem;
        // The first update counts this down to 0 and the second sets the scroll, leaving a frame
        // for the layout.
        restoreFrames_ = 1;
    } else if (Busca) {
        scenes().focusInput(*Busca);  // a new search: the keys go to the field at once
    }
    showStatus();
}

void BuscaBiblia::update(float) {
    const bool ready = index().search() != nullptr;
    // Searching before the status is written lets the line count the new hits in the same frame.
    if (pending_ && ready) search();
    // The index's progress while it is made, and the hint or the count once it is.
    if (!ready || !statusReady_) showStatus();
    // Stays false until a frame has found the index ready, so the status is written once more
    // after the last progress figure.
    statusReady_ = ready;
    // A scroll put back once the entries are laid out (the layout keeps a scroll within the content).
    if (restoreScroll_ >= 0 && restoreFrames_-- <= 0) {
        if (rolagem) rolagem->setScrollY(restoreScroll_);
        restoreScroll_ = -1;
    }
}

void BuscaBiblia::Buscar() {
    texto_ = Busca ? Busca->text() : std::string();
    // Set before search, which returns early without an index; a later text simply overwrites this
    // one, so only the last typed is searched.
    pending_ = true;
    search();
    showStatus();
}

void BuscaBiblia::search() {
    const std::shared_ptr<const BibleSearch> engine = index().search();
    if (!engine) return;  // searched once the index is made
    pending_ = false;
    hits_ = engine->find(texto_);
    // Kept with the hits, because showMore resolves them against the index that produced them.
    searched_ = engine;
    // The list and its entries are emptied together, since an entry's name is its index in shown_.
    shown_.clear();
    if (parentResultados) scenes().clearChildren(*parentResultados);
    if (rolagem) rolagem->setScrollY(0);
    showMore(kPagina);
}

void BuscaBiblia::showMore(int count) {
    if (!searched_) return;
    // A negative count becomes 0 before the unsigned conversion, which would otherwise make it
    // huge. With 450 hits and 200 shown, a page reaches 400 and the next stops at 450.
    const std::size_t until = std::min(hits_.size(), shown_.size() + std::size_t(std::max(count, 0)));
    while (shown_.size() < until) {
        VerseMatch m = searched_->match(hits_, shown_.size());
        if (parentResultados && ResultadoPrefab) {
            // The name is the verse's position in shown_, which AbrirResultado parses back; the
            // verse is pushed only afterwards, so the size is still its index here.
            Element& entry = scenes().instantiate(*ResultadoPrefab, *parentResultados, std::to_string(shown_.size()));
            entry.setActive(true);
            if (Element* ref = entry.find("ResultadoRef")) ref->setText(reference(m));
            if (Element* text = entry.find("ResultadoTexto")) text->setText(marcado(m, corMarca));
        }
        shown_.push_back(std::move(m));
    }
    if (btnMais) btnMais->setActive(shown_.size() < hits_.size());
    // A text without words is no failed search: the status line gives the hint instead.
    if (noResult) noResult->setActive(hits_.empty() && !hits_.noWords());
}

void BuscaBiblia::Mais() {
    showMore(kPagina);
    showStatus();
}

void BuscaBiblia::showStatus() {
    if (!Situacao) return;
    const int lang = std::clamp(language(), 0, 2);
    const BibleIndex& i = index();
    char line[160];
    std::string text;
    if (!i.search()) {
        if (i.preparing()) {
            // The fraction is cut, not rounded: 0.999 shows as 99%.
            std::snprintf(line, sizeof line, kPreparando[lang], int(i.progress() * 100));
            text = line;
        } else {
            // A recorded failure means that the search is unavailable; with none, and nothing
            // being prepared, there is no Bible to search.
            text = i.failure().empty() ? kSemBiblia[lang] : kSemBusca[lang];
        }
    } else if (hits_.noWords()) {
        text = kDica[lang];
    } else if (hits_.size() == 1) {
        text = kUmVersiculo[lang];
    } else if (!hits_.empty()) {
        const auto n0 = [&](std::size_t v) { return services().culture->formatN0(double(v)); };
        if (shown_.size() < hits_.size())
            std::snprintf(line, sizeof line, kMostrando[lang], n0(shown_.size()).c_str(), n0(hits_.size()).c_str());
        else
            std::snprintf(line, sizeof line, kVersiculos[lang], n0(hits_.size()).c_str());
        text = line;
    }
    // With words searched but nothing found, no branch sets the text, so the line is cleared and
    // noResult speaks for it.
    Situacao->setText(text);
}

}  // namespace quorane
