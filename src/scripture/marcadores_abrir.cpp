// The marks list's actions: a mark opened in the reader, deleted, and the search over the marks.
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
std::optional<std::size_t> Marcadores::markOf(Element* control) const {
    for (Element* e = control; e; e = e->parent) {
        if (e->parent != parentMarcas && e->parent != parentFora) continue;
        if (std::find(boxes_.begin(), boxes_.end(), e) == boxes_.end()) return std::nullopt;
        const auto n = parseDecimal(e->name);
        if (n && std::size_t(*n) < marks_.size()) return std::size_t(*n);
        return std::nullopt;
    }
    return std::nullopt;
}

void Marcadores::Abrir(Element* box) {
    const auto i = markOf(box);
    if (!i) return;
    const Marcador& m = marks_.all()[*i];
    const BibleText* b = bible();
    if (!VerseMarks::inBible(m, b)) {
        // Kept aside: the reader opens at the chapter where this Bible has it, and says why the verse is missing.
        if (b && b->verseCount(m.livro, m.capitulo) > 0) {
            comeBackHere();
            Biblia::abrirEm(*this, m.livro, m.capitulo, 0);
            return;
        }
        static const char* const kMissing[][2] = {
            {"Não está nesta Bíblia", "A Bíblia em uso não tem este versículo."},
            {"Not in this Bible", "The Bible in use lacks this verse."},
            {"No está en esta Biblia", "La Biblia en uso no tiene este versículo."}};
        const int lang = std::clamp(language(), 0, 2);
        Toast(kMissing[lang][0], kMissing[lang][1]);
        return;
    }
    comeBackHere();
    Biblia::abrirEm(*this, m.livro, m.capitulo, m.versiculo);
}

void Marcadores::comeBackHere() {
    // The reader's back control brings the list back, which then returns where it was opened from.
    if (manager) manager->voltaMarcadores = volta_;
}

void Marcadores::Apagar(Element* control) {
    const auto i = markOf(control);
    if (!i) return;
    const Marcador m = marks_.all()[*i];
    static const char* const kAsk[][2] = {
        {"Apagar este marcador?", "Apagar"}, {"Delete this mark?", "Delete"}, {"¿Borrar este marcador?", "Borrar"}};
    const int lang = std::clamp(language(), 0, 2);
    question_.ask(kAsk[lang][0], kAsk[lang][1], [this, index = *i, m] {
        // The list may have changed meanwhile: only the mark asked about goes.
        if (index >= marks_.size() || !(marks_.all()[index] == m)) return;
        VerseMarks before = marks_;
        marks_.remove(index);
        if (!saveWritten(marks_.save(services()))) {
            marks_ = std::move(before);  // not saved: the mark stays, and deleting it again tries again
            return;
        }
        build();
    });
}

void Marcadores::Confirmar() {
    question_.confirm();
}

void Marcadores::Cancelar() {
    question_.cancel();
}

void Marcadores::CheckPesquisa() {
    const SearchQuery query(*services().culture, Search ? Search->text() : std::string());
    for (std::size_t k = 0; k < boxes_.size(); ++k) {
        const auto& fields = searched_[k];
        boxes_[k]->setActive(
            std::any_of(fields.begin(), fields.end(), [&](const std::string& f) { return query.matches(f); }));
    }
    showSearchState();
}

void Marcadores::showSearchState() {
    bool any = false, anyAside = false;
    for (Element* box : boxes_) {
        if (!box->active()) continue;
        any = true;
        anyAside = anyAside || box->parent == parentFora;
    }
    const bool searching = Search && !Search->text().empty();
    if (tituloFora) tituloFora->setActive(anyAside);
    // "Nenhum resultado" once every mark has been looked at.
    if (noResult) noResult->setActive(searching && !any && !pending_.empty() && next_ >= pending_.size());
}

void Marcadores::Voltar() {
    LoadScene(volta_);
}

}  // namespace quorane
