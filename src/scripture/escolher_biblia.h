#pragma once
// "EscolherBiblia": the Bible the app reads. Shows the one in use, lists the Bibles of a module repository
// (Portuguese first, every language one tap away), installs one with a progress bar and a cancel control,
// installs one from a file (Zefania XML, OSIS, USFX, USFM, a zip of them; a USFM file brings its whole
// folder), or goes back to the built-in Bible. Downloads and conversions run off the frame loop; the Bible
// in use stays until the new one is whole and installed.
#include <memory>
#include <string>
#include <vector>

#include "core/screen.h"
#include "platform/tasks.h"
#include "scripture/bible_import.h"
#include "scripture/bible_install.h"
#include "scripture/scripture.h"

namespace quorane {

class EscolherBiblia final : public Screen {
    QUORANE_BEHAVIOUR(EscolherBiblia)
public:
    Element* AtualTxt = nullptr;          // the Bible in use: name and language
    Element* Catalogo = nullptr;          // the repository's Bibles, one entry each
    Element* ModuloPrefab = nullptr;      // one entry: ModuloNome, ModuloLingua, ModuloDescricao
    Element* CatalogoEstado = nullptr;    // what the list is doing ("Carregando...", a failure)
    Element* LinguasTxt = nullptr;        // the label of the language switch
    Element* btnLinguas = nullptr;        // the language switch
    Element* btnBuscar = nullptr;         // the list asked for again: "Tentar de novo", "Atualizar a lista"
    Element* LegendaCatalogo = nullptr;   // where the list comes from
    Element* painelProgresso = nullptr;   // animator bool "Open": a download or an import runs
    Element* ProgressoBar = nullptr;      // its progress, 0..1
    Element* ProgressoTxt = nullptr;      // what runs
    Element* painelEmbutida = nullptr;    // animator bool "Open": the question before an installed Bible goes
    Element* EmbutidaTxt = nullptr;       // which Bible it removes
    Element* Instaladas = nullptr;        // the installed Bibles, one row each, named by their ids
    Element* InstaladaPrefab = nullptr;   // one row: BibliaNome, BibliaLingua, EmUsoMarca, btnRemoverBiblia
    Element* InstaladasTitulo = nullptr;  // the heading of that list, shown while it has rows
    std::string repositorio;              // set-up: the repository; empty for the usual one
    bool todasLinguas = false;            // every language listed, not only Portuguese

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    void Buscar();                 // fetch the list (again)
    void Linguas();                // Portuguese only <-> every language
    void Instalar(Element* box);   // install the entry's module
    void DeArquivo();              // install from a file
    void Embutida();               // the built-in Bible in use; the installed one stays installed
    void Usar(Element* row);       // an installed Bible in use, at once
    void Remover(Element* button); // asks before the row's Bible is removed from this device
    void ConfirmarEmbutida();      // the Bible asked about removed
    void FecharEmbutida();         // the question closed, nothing changed
    void Cancelar();               // stop the running download or import
    void Voltar();

    // A failure's message for the user, from the reason the import or the download gives.
    static std::string userMessage(const std::string& reason);

private:
    void showCurrent();
    void showInstalled();
    void switched(const Result<std::string>& done, const char* what);
    void startDownload(const std::string& name);
    void showCatalog();
    void showStatus(bool on, const std::string& text);
    void install(const std::string& what, std::function<Result<bible::ImportedBible>(bible::Progress&)> read);
    void progressPanel(bool open, const std::string& what = {});

    platform::Task<std::vector<bible::ModuleInfo>> catalogTask_;
    platform::Task<bible::Converted> installTask_;
    std::vector<bible::ModuleInfo> modules_;
    std::string catalogFailure_;  // why the last fetch gave no list, as the user reads it; empty after a list
    int fetches_ = 0;             // fetches asked on this visit
    std::string installing_;
    std::string removing_;        // the id of the installed Bible the question is about
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // tells a late picker answer the screen is gone
};

}  // namespace quorane
