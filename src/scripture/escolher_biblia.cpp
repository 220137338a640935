/*
 * Registers the Bible chooser's elements and actions, opens the screen and draws what is
 * installed. start() settles the repository, shows the Bible in use, then begins either a download
 * the hub is holding or the fetch of the catalog. Both run as tasks whose results update()
 * collects, and onDestroy() abandons them. showCurrent() is the one way to redraw the label and
 * the installed rows, so installs, switches and removals end by calling it.
 */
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

// "Almeida 1819 · Português"; the built-in Bible when the resource names nothing.
std::string label(const std::string& title, const std::string& language) {
    std::string s = title.empty() ? "Bíblia" : title;
    if (!language.empty()) s += " · " + bible::languageName(language);
    return s;
}

}  // namespace

void EscolherBiblia::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast);
    r.field("AtualTxt", AtualTxt);
    r.field("Catalogo", Catalogo);
    r.field("ModuloPrefab", ModuloPrefab);
    r.field("CatalogoEstado", CatalogoEstado);
    r.field("LinguasTxt", LinguasTxt);
    r.field("btnLinguas", btnLinguas);
    r.field("btnBuscar", btnBuscar);
    r.field("LegendaCatalogo", LegendaCatalogo);
    r.field("painelProgresso", painelProgresso);
    r.field("ProgressoBar", ProgressoBar);
    r.field("ProgressoTxt", ProgressoTxt);
    r.field("repositorio", repositorio);
    r.field("todasLinguas", todasLinguas);
    r.op("Buscar", &EscolherBiblia::Buscar);
    r.op("Linguas", &EscolherBiblia::Linguas);
    r.op("Instalar", &EscolherBiblia::Instalar);
    r.op("DeArquivo", &EscolherBiblia::DeArquivo);
    r.op("Embutida", &EscolherBiblia::Embutida);
    r.op("ConfirmarEmbutida", &EscolherBiblia::ConfirmarEmbutida);
    r.op("FecharEmbutida", &EscolherBiblia::FecharEmbutida);
    r.field("painelEmbutida", painelEmbutida);
    r.field("EmbutidaTxt", EmbutidaTxt);
    r.field("Instaladas", Instaladas);
    r.field("InstaladaPrefab", InstaladaPrefab);
    r.field("InstaladasTitulo", InstaladasTitulo);
    r.op("Usar", &EscolherBiblia::Usar);
    r.op("Remover", &EscolherBiblia::Remover);
    r.op("Cancelar", &EscolherBiblia::Cancelar);
    r.op("Voltar", &EscolherBiblia::Voltar);
}

void EscolherBiblia::showState(StateView& s) {
    s.value("modulos", [this] {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& m : modules_) out.push_back({{"name", m.name}, {"language", m.language}});
        return out;
    });
    // Set by install() and cleared once update() takes the result, so it is empty while nothing is
    // being installed.
    s.value("instalando", installing_);
}

void EscolherBiblia::start() {
    findHub();
    incomingTransition();
    // A repository set on the scene wins over the environment setting. This has to be settled
    // before any task starts, since Buscar() and startDownload() copy the value into their tasks.
    if (repositorio.empty())
        repositorio = bible::defaultRepository(services().system->environment(bible::kRepositorySetting));
    showCurrent();
    progressPanel(false);
    // Opened by the offer of a Portuguese Bible: its download starts at once, and the list comes after it.
    if (manager && !manager->bibliaParaBaixar.empty() && services().modules) {
        // Copied before the hub's field is cleared; clearing it keeps the next visit from starting
        // the same download again.
        const std::string name = manager->bibliaParaBaixar;
        manager->bibliaParaBaixar.clear();
        // fetches_ is still 0 here, and update() reads that as the sign to call Buscar() once the
        // download ends, whether it worked or failed.
        startDownload(name);
        showStatus(true, "Carregando a lista de Bíblias…");
        return;
    }
    Buscar();
}

// The work given to the tasks holds copies and service pointers, not this screen; only update()
// brings their results back to it.
void EscolherBiblia::onDestroy() {
    catalogTask_.abandon();
    installTask_.abandon();
}

void EscolherBiblia::showCurrent() {
    if (!manager) return;
    const auto& l = manager->bibleLabel();
    if (AtualTxt) AtualTxt->setText(label(l.title, l.language));
    showInstalled();
}

// The installed Bibles, the one in use marked; a row in use cannot be chosen again, and each can be removed.
void EscolherBiblia::showInstalled() {
    if (!Instaladas || !InstaladaPrefab) return;
    // The list is redrawn after every change, so the old rows go first or each Bible would appear
    // twice.
    scenes().clearChildren(*Instaladas);
    const auto installed = bible::listInstalled(*services().files, services().resources->installDir());
    for (const auto& b : installed) {
        // The row's name is the only link from a tap back to its Bible: Usar() and Remover() read
        // the id from it.
        Element& row = scenes().instantiate(*InstaladaPrefab, *Instaladas, b.id);
        row.setActive(true);
        // Only the Bible in use can arrive without a title, as listInstalled() gives an untitled
        // kept one its id instead.
        if (Element* t = row.find("BibliaNome")) t->setText(b.title.empty() ? "Bíblia" : b.title);
        if (Element* t = row.find("BibliaLingua"))
            t->setText(b.language.empty() ? "" : bible::languageName(b.language));
        if (Element* mark = row.find("EmUsoMarca")) mark->setActive(b.inUse);
    }
    if (InstaladasTitulo) InstaladasTitulo->setActive(!installed.empty());
    Instaladas->setActive(!installed.empty());
}

}  // namespace quorane
