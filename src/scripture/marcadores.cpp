/*
 * Prepares the marks screen: it binds the fields and operations, loads the stored marks and works
 * out the return scene and the book names used in the list. The hub carries the return scene from
 * one screen to the next: abrirDe() writes it, and start() moves it into volta_ and resets it. The
 * hub must be found before Carregar(), which takes the Bible's title from it and then builds the
 * list.
 */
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
void Marcadores::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast);
    r.field("parentMarcas", parentMarcas);
    r.field("parentFora", parentFora);
    r.field("tituloFora", tituloFora);
    r.field("MarcaPrefab", MarcaPrefab);
    r.field("Search", Search);
    r.field("noResult", noResult);
    r.field("noData", noData);
    r.field("BibliaTxt", BibliaTxt);
    question_.describe(r);
    r.op("Carregar", &Marcadores::Carregar);
    r.op("Abrir", &Marcadores::Abrir);
    r.op("Apagar", &Marcadores::Apagar);
    r.op("Confirmar", &Marcadores::Confirmar);
    r.op("Cancelar", &Marcadores::Cancelar);
    r.op("CheckPesquisa", &Marcadores::CheckPesquisa);
    r.op("Voltar", &Marcadores::Voltar);
}

void Marcadores::showState(StateView& s) {
    s.value("marcas", [this] { return recordJson(AnyRecord{marks_.record()}); });
    s.value("volta", [this] { return nlohmann::json(volta_); });
}

void Marcadores::abrirDe(Screen& from) {
    // The calling screen may not have looked for its hub yet. Without one the list still opens,
    // but no return scene is recorded.
    if (!from.manager) from.findHub();
    if (from.manager) from.manager->voltaMarcadores = from.scenes().sceneName();
    from.LoadScene("Marcadores");
}

void Marcadores::start() {
    findHub();
    if (manager) {
        // The screen that opened the list, kept for the back control; the next opening from elsewhere starts
        // from Home again.
        volta_ = manager->voltaMarcadores.empty() ? kVolta : manager->voltaMarcadores;
        manager->voltaMarcadores = kVolta;
    }
    incomingTransition();
    Carregar();
}

const BibleText* Marcadores::bible() {
    return manager ? manager->scripture().bible() : nullptr;
}

std::string Marcadores::bookName(int book) {
    // The names are worked out once and kept, and the flag is set first so that an empty result is
    // not looked up again.
    if (!namesRead_) {
        namesRead_ = true;
        // The names the reader shows: the Bible's own language where the app knows its names.
        const BibleText* b = bible();
        const std::size_t count = b ? std::size_t(b->bookCount()) : 0;
        if (manager) names_ = bible::bookNamesIn(manager->bibleLabel().language);
        // A name list shorter than the Bible's book count is replaced whole by the hub's: 66 names
        // would leave the last 7 of 73 books without one.
        if (manager && (names_.empty() || names_.size() < count)) names_ = manager->scripture().books();
    }
    // Books count from 1, so book 1 is names_[0]. A book without a name shows its number.
    if (book < 1 || std::size_t(book) > names_.size()) return std::to_string(book);
    return names_[std::size_t(book) - 1];
}

void Marcadores::Carregar() {
    marks_ = VerseMarks::load(services());
    if (BibliaTxt) {
        const std::string name = manager ? manager->bibleLabel().title : std::string();
        BibliaTxt->setText(name);
        BibliaTxt->setActive(!name.empty());
    }
    build();
}

}  // namespace quorane
