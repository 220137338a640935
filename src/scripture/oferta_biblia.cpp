#include "scripture/oferta_biblia.h"

#include "core/manager.h"
#include "platform/services.h"
#include "platform/system.h"

namespace quorane {
namespace {

bool mentions(std::string text, const char* word) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text.find(word) != std::string::npos;
}

}  // namespace

void OfertaBiblia::describe(Reflect& r) {
    r.op("Abrir", &OfertaBiblia::Abrir);
}

void OfertaBiblia::showState(StateView& s) {
    s.value("oferta", [this] { return nlohmann::json(manager_ ? manager_->ofertaModulo : std::string()); });
}

const bible::ModuleInfo* OfertaBiblia::choose(const std::vector<bible::ModuleInfo>& modules) {
    const bible::ModuleInfo* first = nullptr;
    for (const auto& m : modules) {
        if (m.language != "pt") continue;
        if (mentions(m.name, "almeida") || mentions(m.description, "almeida")) return &m;
        if (!first) first = &m;
    }
    return first;
}

// The app in Portuguese, the Bible in use in another language, and a device that downloads Bibles.
bool OfertaBiblia::wanted() const {
    return manager_ && manager_->idIdioma == 0 && manager_->bibleLabel().language != "pt" && services().modules;
}

void OfertaBiblia::start() {
    manager_ = scenes().findObjectOfType<Manager>();
    show();
    if (!wanted() || !manager_->ofertaModulo.empty()) return;
    platform::ModuleRepositories* repositories = services().modules;
    const std::string repository =
        bible::defaultRepository(services().system->environment(bible::kRepositorySetting));
    // The answer comes back through a callback: this line may be hidden, and a hidden element takes no step.
    catalog_.start(
        *services().tasks,
        [repositories, repository](bible::Progress& progress) {
            return bible::fetchCatalog(repositories, repository, progress);
        },
        [this](Result<std::vector<bible::ModuleInfo>> modules) {
            if (!modules) return;  // no network now: the next visit asks again
            if (const bible::ModuleInfo* m = choose(*modules); m && manager_) {
                manager_->ofertaModulo = m->name;
                manager_->ofertaTitulo = m->description.empty() ? m->name : m->description;
            }
            show();
        });
}

void OfertaBiblia::onDestroy() { catalog_.abandon(); }

void OfertaBiblia::show() {
    const bool found = wanted() && !manager_->ofertaModulo.empty();
    // The card names the Bible it downloads, and so does the quiet line, which stays after the card is dismissed.
    const int lang = manager_ && manager_->idIdioma >= 0 && manager_->idIdioma <= 2 ? manager_->idIdioma : 0;
    if (found) {
        static const char* const cardLines[3] = {"Toque para baixar: %s.", "Tap to download: %s.",
                                                 "Toca para descargar: %s."};
        std::string text = cardLines[lang];
        text.replace(text.find("%s"), 2, manager_->ofertaTitulo);
        if (Element* t = scenes().findElement("CardBibliaTxt")) t->setText(text);
        if (Element* t = element().find("LinhaBibliaTxt")) {
            static const char* const lines[3] = {"Bíblia em português: baixar %s", "Bible in Portuguese: download %s",
                                                 "Biblia en portugués: descargar %s"};
            std::string line = lines[lang];
            line.replace(line.find("%s"), 2, manager_->ofertaTitulo);
            t->setText(line);
        }
    }
    element().setActive(found);
}

void OfertaBiblia::Abrir() {
    if (manager_) {
        manager_->cenaVolta = "Home";
        if (wanted()) manager_->bibliaParaBaixar = manager_->ofertaModulo;
    }
    scenes().loadScene("EscolherBiblia");
}

}  // namespace quorane
