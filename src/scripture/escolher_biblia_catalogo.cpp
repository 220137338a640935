// The Bible chooser's catalog: a repository's Bibles fetched, listed by language, and the tasks' answers.
#include "scripture/escolher_biblia.h"

#include "core/manager.h"
#include "platform/archives.h"
#include "platform/file_picker.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "platform/system.h"
#include "scripture/bible_sources.h"
#include "scripture/installed_bibles.h"

namespace quorane {
namespace {

constexpr const char* kNoRepositoriesHere =
    "Baixar Bíblias dos repositórios não está disponível no navegador. Você pode instalar uma Bíblia de "
    "um arquivo: toque em \"Instalar de um arquivo\", acima.";

// "Almeida 1819 · Português"; the built-in Bible when the resource names nothing.
std::string label(const std::string& title, const std::string& language) {
    std::string s = title.empty() ? "Bíblia" : title;
    if (!language.empty()) s += " · " + bible::languageName(language);
    return s;
}

}  // namespace

void EscolherBiblia::Buscar() {
    // One talk with the module library at a time: the list waits for a download to end.
    if (catalogTask_.running() || installTask_.running()) return;
    modules_.clear();
    if (Catalogo) scenes().clearChildren(*Catalogo);
    platform::ModuleRepositories* repositories = services().modules;
    if (!repositories) {
        // A device without module repositories (the browser, whose page reads no module): the list's place
        // says so once, without a retry, and points to the file.
        for (Element* e : {btnBuscar, btnLinguas, LegendaCatalogo})
            if (e) e->setActive(false);
        showStatus(true, kNoRepositoriesHere);
        return;
    }
    showStatus(true, fetches_ == 0 ? "Carregando a lista de Bíblias…" : "Tentando de novo…");
    if (btnBuscar) btnBuscar->setInteractable(false);
    ++fetches_;
    const std::string repository = repositorio;
    catalogTask_.start(*services().tasks, [repositories, repository](bible::Progress& progress) {
        return bible::fetchCatalog(repositories, repository, progress);
    });
}

void EscolherBiblia::showStatus(bool on, const std::string& text) {
    if (!CatalogoEstado) return;
    CatalogoEstado->setActive(on);
    if (on && (!CatalogoEstado->hasText() || CatalogoEstado->text() != text)) CatalogoEstado->setText(text);
}

void EscolherBiblia::update(float) {
    if (catalogTask_.done()) {
        auto modules = catalogTask_.take();
        if (btnBuscar) btnBuscar->setInteractable(true);
        if (!modules) {
            services().log->line("Biblias: " + modules.error());
            catalogFailure_ = userMessage(modules.error());
            // A retry that fails again says so, so that the tap is seen to have done something.
            if (fetches_ > 1) Toast("Ainda sem a lista", catalogFailure_);
        } else {
            catalogFailure_.clear();
            modules_ = std::move(*modules);
            bible::sortLanguageFirst(modules_, "pt");
            if (fetches_ > 1) Toast("Lista atualizada", std::to_string(modules_.size()) +
                                                            (modules_.size() == 1 ? " Bíblia" : " Bíblias"));
        }
        showCatalog();
    }
    if (installTask_.running() && ProgressoBar) ProgressoBar->setValue(float(installTask_.progress()));
    if (installTask_.done()) {
        auto done = installTask_.take();
        progressPanel(false);
        const std::string what = installing_;
        installing_.clear();
        if (!done) {
            services().log->line("Biblias: " + what + ": " + done.error());
            Toast("Nada foi instalado", userMessage(done.error()));
            if (fetches_ == 0) Buscar();
            return;
        }
        for (const std::string& line : done->report) services().log->line("Biblias: " + line);
        if (manager) manager->ReloadBible();
        showCurrent();
        toastWhenStored("Bíblia instalada", label(done->title, done->language));
        if (fetches_ == 0) Buscar();
    }
}

// The list as the language switch asks, and a status line that says why it is empty: the list still
// coming, the fetch that failed, or no Bible in Portuguese among those offered.
void EscolherBiblia::showCatalog() {
    if (LinguasTxt) LinguasTxt->setText(todasLinguas ? "Só português" : "Todas as línguas");
    if (btnBuscar) btnBuscar->setText(catalogFailure_.empty() && !modules_.empty() ? "Atualizar a lista"
                                                                                    : "Tentar de novo");
    if (catalogTask_.running()) return;
    if (!catalogFailure_.empty()) {
        showStatus(true, catalogFailure_ + " Toque em \"Tentar de novo\" ou instale de um arquivo.");
        return;
    }
    if (!Catalogo || !ModuloPrefab) return;
    scenes().clearChildren(*Catalogo);
    int shown = 0;
    for (const auto& m : modules_) {
        if (!todasLinguas && m.language != "pt") continue;
        Element& e = scenes().instantiate(*ModuloPrefab, *Catalogo, m.name);
        e.setActive(true);
        if (Element* t = e.find("ModuloNome")) t->setText(m.name);
        if (Element* t = e.find("ModuloLingua")) t->setText(m.language.empty() ? "?" : bible::languageName(m.language));
        if (Element* t = e.find("ModuloDescricao")) t->setText(m.description);
        ++shown;
    }
    if (modules_.empty()) showStatus(true, "O repositório não oferece nenhuma Bíblia.");
    else showStatus(shown == 0, "Nenhuma Bíblia em português neste repositório: veja todas as línguas.");
}

void EscolherBiblia::Linguas() {
    todasLinguas = !todasLinguas;
    showCatalog();
}

void EscolherBiblia::progressPanel(bool open, const std::string& what) {
    animatorOf(painelProgresso).setBool("Open", open);
    if (ProgressoBar) ProgressoBar->setValue(0);
    if (ProgressoTxt && open) ProgressoTxt->setText(what);
}

}  // namespace quorane
