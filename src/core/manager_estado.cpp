// What the hub lists for the scenes (its fields) and shows to a script's queries.
#include "core/manager.h"

#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/permissions.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "scripture/bible_import.h"
#include "scripture/bible_index.h"
#include "scripture/scripture.h"

namespace quorane {

void Manager::describe(Reflect& r) {
    r.field("idDia", idDia);
    r.field("Transition", Transition);
    r.field("Bilhete", Bilhete);
    r.field("bilhete", bilhete);
    r.field("Biblia", Biblia);
    r.field("Livros", Livros);
    r.field("Versiculo", Versiculo);
    r.field("VersiculoDia", VersiculoDia);
    r.field("Livro", Livro);
    r.field("Capitulo", Capitulo);
    r.field("Verse", Verse);
    r.field("idIdioma", idIdioma);
    r.field("Jejuando", Jejuando);
    r.field("Relogio", Relogio);
    r.field("Transitions", defaultTransitions_);  // the set-up value of `Transitions` in a fresh general record
}

void Manager::showState(StateView& s) {
    s.value("dados", [this] { return recordJson(AnyRecord{dados}); });
    s.value("ViewStory", [this] { return nlohmann::json(ViewStory.iso()); });
    // The day's texts as a query asks for them: read then if no screen has yet.
    s.value("books", [this] { return nlohmann::json(dayTexts().books); });
    s.value("bilhete", [this] { return nlohmann::json(dayTexts().bilhete); });
    s.value("VersiculoDia", [this] { return nlohmann::json(dayTexts().VersiculoDia); });
    s.value("Livro", [this] { return nlohmann::json(dayTexts().Livro); });
    s.value("Capitulo", [this] { return nlohmann::json(dayTexts().Capitulo); });
    s.value("Verse", [this] { return nlohmann::json(dayTexts().Verse); });
    s.value("_MG", [this] { return nlohmann::json(_MG.size()); });
}

}  // namespace quorane
