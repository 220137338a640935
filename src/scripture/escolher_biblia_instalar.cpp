// The Bible chooser's installs: from a repository, from a file or the built-in one, the switch to another
// installed Bible and its removal, and what the user is told when one fails.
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

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// The shared path of downloads and files: `read` produces the Bible inside the task,
// bible::install writes it, and update() later takes the result, closes the panel and tells the
// user. `read` must therefore carry all it needs by value and leave the screen's elements alone.
void EscolherBiblia::install(const std::string& what,
                             std::function<Result<bible::ImportedBible>(bible::Progress&)> read) {
    if (installTask_.running()) return;
    const std::string dir = services().resources->installDir();
    // Checked before installing_ and the panel are set, because only update() resets them, and it
    // does so only when a task ends.
    if (dir.empty()) {
        Toast("Nada foi instalado", "Este aparelho não tem onde guardar uma Bíblia.");
        return;
    }
    installing_ = what;
    progressPanel(true, what);
    // The service pointer and the folder are looked up here and copied into the task, so its work
    // needs no `this`.
    platform::Files* files = services().files;
    installTask_.start(*services().tasks,
                       [files, read = std::move(read), dir](bible::Progress& progress) -> Result<bible::Converted> {
                           Result<bible::ImportedBible> bible = read(progress);
                           // A stop asked while the Bible was read leaves the one in use alone.
                           if (bible && progress.cancelled()) return Error{"cancelled"};
                           // A read that failed is handed on as well: the check above stops only a
                           // Bible that was read and then cancelled.
                           return bible::install(*files, bible, dir);
                       });
}

// showCatalog() names each entry after its module, so the entry's name is what gets downloaded.
// Nothing starts while the list is being fetched; Buscar() holds back in the same way during an
// install.
void EscolherBiblia::Instalar(Element* box) {
    if (!box || !bible::validModuleName(box->name) || catalogTask_.running()) return;
    startDownload(box->name);
}

void EscolherBiblia::startDownload(const std::string& name) {
    // Tested here too because start() comes with a name from the hub, without passing through
    // Instalar().
    if (!bible::validModuleName(name)) return;
    const std::string repository = repositorio;
    platform::ModuleRepositories* repositories = services().modules;
    install("Baixando " + name + "…", [repositories, name, repository](bible::Progress& p) {
        return bible::downloadBible(repositories, repository, name, p);
    });
}

void EscolherBiblia::DeArquivo() {
    if (installTask_.running()) return;
    // The picker may answer after the screen is destroyed. alive_ is owned by the screen, so an
    // expired pointer means `this` must not be touched, which is why that test comes first in the
    // callback.
    std::weak_ptr<int> alive = alive_;
    services().filePicker->pickFileOfTypes(
        "Escolha uma Bíblia (XML, zip ou USFM)", {"xml", "zip", "usfm", "sfm", "usfx", "osis"},
        [this, alive](std::optional<std::string> path) {
            if (alive.expired() || !path) return;
            // A USFM book stands for the whole folder it is in: its other books come with it.
            std::string source = *path;
            // Lower case serves only to compare the extension; the path keeps its own spelling,
            // since a file system may tell "GEN.USFM" from "gen.usfm".
            const std::string lower = [&] {
                std::string s = source;
                for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
                return s;
            }();
            // "/livros/01-GEN.usfm" becomes "/livros", while a zip or an XML file is passed on as
            // it is. A name without any slash also stays a file.
            if (lower.ends_with(".usfm") || lower.ends_with(".sfm")) {
                const auto slash = source.find_last_of('/');
                if (slash != std::string::npos) source = source.substr(0, slash);
            }
            const platform::Files* files = services().files;
            const platform::XmlParser* xml = services().xml;
            platform::Archives* archives = services().archives;
            // The task dereferences this pointer, so a device without archives has to stop before
            // install() is called.
            if (!archives) return;
            install("Lendo " + platform::Files::fileName(source) + "…", [files, archives, xml, source](bible::Progress& progress) {
                auto read = bible::readPath(*files, *archives, *xml, source, &progress);
                // Only fills a gap: a source that the reader found in the file itself is kept.
                if (read && read->source.empty()) read->source = "arquivo " + platform::Files::fileName(source);
                return read;
            });
        });
}

void EscolherBiblia::Embutida() {
    if (installTask_.running()) return;
    const std::string dir = services().resources->installDir();
    // With no file at the in-use path the built-in Bible is already the one being read, so there
    // is nothing to put aside.
    if (dir.empty() || !services().files->exists(dir + "/" + scripture::kBiblePath)) {
        Toast("Bíblia embutida", "Ela já está em uso.");
        return;
    }
    // The installed Bible stays on this device, in the list, one tap away.
    static const char* const kBuiltIn[3] = {"Bíblia embutida", "Built-in Bible", "Biblia incluida"};
    // language() indexes these tables: 0 Portuguese, 1 English, 2 Spanish. Every table in this
    // order must keep it.
    switched(bible::putAside(*services().files, dir), kBuiltIn[language()]);
}

void EscolherBiblia::Usar(Element* row) {
    if (!row || installTask_.running()) return;
    static const char* const kInUse[3] = {"Bíblia em uso", "Bible in use", "Biblia en uso"};
    // The row in use carries the fixed id kInUseId rather than a kept file's name, so it is
    // answered here and never reaches useKept().
    if (row->name == bible::kInUseId) {
        Toast(kInUse[language()], AtualTxt ? AtualTxt->text() : "");
        return;
    }
    const std::string dir = services().resources->installDir();
    auto done = bible::useKept(*services().files, dir, row->name);
    // useKept() returns no value, so its outcome is wrapped in the type putAside() gives.
    // switched() looks only at success and the error, not at the id.
    switched(done ? Result<std::string>(row->name) : Result<std::string>(Error{done.error()}), kInUse[language()]);
}

// After a switch: the hub reads the Bible now in use, and the screen and a toast say which it is.
void EscolherBiblia::switched(const Result<std::string>& done, const char* what) {
    if (!done) {
        services().log->line("Biblias: " + done.error());
        static const char* const kFailed[3][2] = {{"Nada mudou", "A Bíblia em uso continua a mesma."},
                                                  {"Nothing changed", "The Bible in use stays the same."},
                                                  {"Nada cambió", "La Biblia en uso sigue siendo la misma."}};
        Toast(kFailed[language()][0], kFailed[language()][1]);
        // The rows are rebuilt after a failure too, since a switch cut short can leave a Bible
        // under another id than the one its row was named by.
        showCurrent();
        return;
    }
    // The order matters: showCurrent() takes the label from the hub, so the hub reloads first, and
    // the toast then reads the text showCurrent() has just written.
    if (manager) manager->ReloadBible();
    showCurrent();
    toastWhenStored(what, AtualTxt ? AtualTxt->text() : "");
}

void EscolherBiblia::Remover(Element* button) {
    if (installTask_.running()) return;
    // The button sits in its row, which is named by the Bible's id.
    Element* row = button;
    while (row && row->parent != Instaladas) row = row->parent;
    // A button outside the installed list climbs past the top and ends as null.
    if (!row) return;
    // Held until the question is answered: ConfirmarEmbutida() removes this id, and closing the
    // question forgets it.
    removing_ = row->name;
    const Element* name = row->find("BibliaNome");
    static const char* const kQuestion[3][2] = {
        {"A Bíblia %s será removida deste aparelho. Para lê-la de novo, será preciso instalá-la outra vez.",
         "A Bíblia %s, em uso, será removida deste aparelho. Para lê-la de novo, será preciso instalá-la outra vez."},
        {"The Bible %s will be removed from this device. To read it again, you will have to install it again.",
         "The Bible %s, in use, will be removed from this device. To read it again, you will have to install it "
         "again."},
        {"La Biblia %s se quitará de este dispositivo. Para leerla de nuevo, habrá que instalarla otra vez.",
         "La Biblia %s, en uso, se quitará de este dispositivo. Para leerla de nuevo, habrá que instalarla otra "
         "vez."}};
    // The second index picks the wording for the Bible in use. Every wording must contain "%s":
    // find() would otherwise give npos, and replace() throws on that position.
    std::string text = kQuestion[language()][row->name == bible::kInUseId ? 1 : 0];
    text.replace(text.find("%s"), 2, name ? name->text() : std::string());
    if (EmbutidaTxt) EmbutidaTxt->setText(text);
    animatorOf(painelEmbutida).setBool("Open", true);
}

void EscolherBiblia::FecharEmbutida() {
    animatorOf(painelEmbutida).setBool("Open", false);
    removing_.clear();
}

void EscolherBiblia::ConfirmarEmbutida() {
    // Copied first because FecharEmbutida() clears removing_. An empty id means no question was
    // open.
    const std::string id = removing_;
    FecharEmbutida();
    if (installTask_.running() || id.empty()) return;
    const std::string dir = services().resources->installDir();
    if (auto done = bible::removeBible(*services().files, dir, id); !done) {
        services().log->line("Biblias: " + done.error());
        static const char* const kFailed[3][2] = {{"Nada mudou", "A Bíblia não pôde ser removida."},
                                                  {"Nothing changed", "The Bible could not be removed."},
                                                  {"Nada cambió", "No se pudo quitar la Biblia."}};
        Toast(kFailed[language()][0], kFailed[language()][1]);
        return;
    }
    // Removing a kept Bible changes only the list; the text being read changes only when the one
    // in use goes.
    if (id == bible::kInUseId && manager) manager->ReloadBible();
    showCurrent();
    static const char* const kRemoved[3][2] = {
        {"Bíblia removida", "Em uso: "}, {"Bible removed", "In use: "}, {"Biblia quitada", "En uso: "}};
    toastWhenStored(kRemoved[language()][0], kRemoved[language()][1] + (AtualTxt ? AtualTxt->text() : std::string()));
}

void EscolherBiblia::Cancelar() {
    // This only asks. The panel stays open until the task ends and update() takes its result,
    // which for a stop seen after reading is the "cancelled" error that userMessage() knows.
    installTask_.cancel();
    if (ProgressoTxt) ProgressoTxt->setText("Cancelando…");
}

void EscolherBiblia::Voltar() {
    if (installTask_.running()) Cancelar();
    // Back where the chooser was opened from: a screen that named itself, else Home's options.
    std::string back = "Home";
    if (manager) {
        // With no screen named, abaVolta is set to 1 before Home loads. A named screen is used
        // once and then cleared, so that a later visit does not return to it.
        if (manager->cenaVolta.empty()) manager->abaVolta = 1;
        else back = manager->cenaVolta;
        manager->cenaVolta.clear();
    }
    LoadScene(back);
}

// Catalog and install failures both come here. The first match wins, so order counts: a reason
// holding both "did not complete" and "No space" is told as an interrupted download. The parts
// must match the wording of the errors raised elsewhere; a reworded error falls through to the
// general message at the end.
std::string EscolherBiblia::userMessage(const std::string& reason) {
    if (reason == "cancelled") return "Cancelado: a Bíblia em uso continua a mesma.";
    if (contains(reason, "cannot be reached")) return "Sem conexão com o repositório de Bíblias.";
    if (contains(reason, "reaches no module repository")) return "Este aparelho não acessa repositórios de Bíblias.";
    if (contains(reason, "offers no Bible")) return "O repositório não oferece nenhuma Bíblia.";
    if (contains(reason, "sent no module list")) return "O repositório não respondeu com uma lista de Bíblias.";
    if (contains(reason, "did not complete")) return "O download foi interrompido. Tente de novo.";
    if (contains(reason, "No space") || contains(reason, "disk full") || contains(reason, "is the disk full"))
        return "Não há espaço livre no disco.";
    if (contains(reason, "not a whole") || contains(reason, "no readable text") || contains(reason, "more verses"))
        return "Isto não é uma Bíblia completa de 66 livros.";
    if (contains(reason, "unknown format") || contains(reason, "not a readable") || contains(reason, "holds no") ||
        contains(reason, "without USFM") || contains(reason, "damaged"))
        return "Este arquivo não é uma Bíblia que o app saiba ler.";
    if (contains(reason, "locked")) return "Este módulo é protegido e precisa de uma chave da editora.";
    return "Não foi possível instalar a Bíblia.";
}

}  // namespace quorane
