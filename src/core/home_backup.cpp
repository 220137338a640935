// Home's backups and restores: the place chosen, the work as a task with its panel, and what the user is
// told of it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data_in_use.h"
#include "core/home.h"
#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"
#include "platform/archives.h"
#include "platform/clock.h"
#include "platform/file_picker.h"
#include "platform/resources.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace quorane {

// The bar goes back to 0 on opening and on closing, so a new run does not begin with the old
// progress. The text changes only on opening; while the panel closes, the last words stay
// readable.
void HomeManager::taskPanel(bool open, const std::string& what) {
    animatorOf(painelTarefa).setBool("Open", open);
    if (TarefaBar) TarefaBar->setValue(0);
    if (TarefaTxt && open) TarefaTxt->setText(what);
}

// Runs in two stages: the picker's answer comes to the callback, which gathers what the task needs
// and starts it. Nothing happens while a backup or a restore runs, so the two never work on the
// data folder together. The suggested name holds only the day, so two backups of one day get the
// same suggestion.
void HomeManager::FazerBackup() {
    if (backupTask_.running() || restoreTask_.running()) return;
    const std::string name = "quorane-backup-" + services().clock->now().format("yyyy-MM-dd") + ".zip";
    // The callback holds a bare `this`, and the answer may come after the screen is gone. It must
    // therefore test `alive` before it touches a member.
    std::weak_ptr<int> alive = alive_;
    services().filePicker->pickSaveFile("Salvar o backup", name, [this, alive](std::optional<std::string> path) {
        if (alive.expired() || !path) return;
        backupPath_ = *path;
        const std::string data = services().files->dataPath(), to = *path;
        // Copied before the task starts: the backup holds the settings as they stood when the
        // place was chosen.
        const auto settings = services().settings->entries();
        const std::string created = services().clock->now().format("yyyy-MM-ddTHH:mm:ss");
        platform::Files* files = services().files;
        platform::Archives* archives = services().archives;
        // Tested before the panel opens, so that no panel shows without a task behind it.
        if (!archives) return;
        taskPanel(true, "Fazendo o backup…");
        const std::string installDir = services().resources ? services().resources->installDir() : std::string();
        // The task captures copies and service pointers, not `this`, so its work touches no member
        // of the screen. Those services must live as long as the task runs.
        backupTask_.start(*services().tasks, [files, archives, data, to, settings, created,
                                              installDir](backup::Progress& progress) {
            return backup::create(*files, *archives, data, settings, to, QUORANE_VERSION, created, progress, installDir);
        });
    });
}

// The animator's bool is the only state of the confirmation, so the same call opens it and closes
// it.
void HomeManager::OpenBackupRestore() {
    Animator& a = animatorOf(painelBackup);
    a.setBool("Open", !a.getBool("Open"));
}

// Closes the confirmation first, even when a running task then ends the call. The rest follows
// FazerBackup: picker, `alive` test, panel, task.
void HomeManager::RestaurarBackup() {
    animatorOf(painelBackup).setBool("Open", false);
    if (backupTask_.running() || restoreTask_.running()) return;
    std::weak_ptr<int> alive = alive_;
    services().filePicker->pickFileOfTypes("Escolha o backup", {"zip", "tar"}, [this, alive](std::optional<std::string> path) {
        if (alive.expired() || !path) return;
        const std::string data = services().files->dataPath(), from = *path;
        platform::Files* files = services().files;
        platform::Archives* archives = services().archives;
        if (!archives) return;
        taskPanel(true, "Conferindo o backup…");
        restoreTask_.start(*services().tasks, [files, archives, data, from](backup::Progress& progress) {
            // Made inside the task, so it lives exactly as long as the restore that borrows it.
            NrbfSerializer serializer;
            return backup::restore(*files, *archives, from, data, serializer, progress);
        });
    });
}

// Reads the records back from the data folder, so it must run after the restore has ended. Only
// the Bibles and the files are counted from `summary`. With 2 notes, 1 name and nothing else the
// text is "Backup restaurado: 2 notas, 1 nome".
std::string HomeManager::restoredMessage(const backup::Summary& summary) {
    auto& s = services();
    std::vector<std::string> parts;
    // A count of zero adds no part, so an empty `parts` means there was nothing to name.
    const auto count = [&](std::size_t n, const char* one, const char* many) {
        if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
    };
    // Two tests for each list: the record must load, and its list must not be null. A record that
    // fails either is left out of the message.
    if (auto notas = RecordFile<ListaNotas>(s).load(); notas && notas->notas) count(notas->notas->size(), "nota", "notas");
    if (auto lista = RecordFile<Lista>(s).load(); lista && lista->nomes) count(lista->nomes->size(), "nome", "nomes");
    if (auto metas = RecordFile<ListaMetas>(s).load(); metas && metas->metas) count(metas->metas->size(), "meta", "metas");
    // Totals are tested before the cast, since a negative one would become a huge std::size_t.
    if (auto jejum = RecordFile<JejumManager>(s).load(); jejum && jejum->totalJejum > 0)
        count(std::size_t(jejum->totalJejum), "jejum", "jejuns");
    if (auto oracao = RecordFile<MomentPray>(s).load(); oracao && oracao->total > 0)
        count(std::size_t(oracao->total), "oração", "orações");
    if (auto med = RecordFile<MomentMed>(s).load(); med && med->total > 0)
        count(std::size_t(med->total), "meditação", "meditações");
    if (auto marcas = RecordFile<ListaMarcadores>(s).load(); marcas && marcas->marcadores)
        count(marcas->marcadores->size(), "marcador", "marcadores");
    count(std::size_t(summary.bibles), "Bíblia", "Bíblias");
    // The number of files is the fallback when nothing above was counted; if that is zero too, the
    // bare sentence remains.
    if (parts.empty()) count(std::size_t(summary.files), "arquivo", "arquivos");
    if (parts.empty()) return "Backup restaurado.";
    std::string text = "Backup restaurado: ";
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text;
}

// Finds known fragments in the English reason and answers in Portuguese. The first match wins, so
// the order matters, and the fragments must stay equal to the words used where the reasons are
// written: a reworded reason falls through to the last line.
std::string HomeManager::backupMessage(const std::string& reason) {
    const auto has = [&](const char* part) { return reason.find(part) != std::string::npos; };
    // What a backup cannot take from the data folder, named as the message names it.
    const auto named = [&] {
        // Takes what stands between the first "(" and the next ")": "x (fotos) y" gives "
        // (fotos)". Without both brackets it gives an empty string, and the sentence still reads
        // well.
        const auto open = reason.find('('), close = reason.find(')', open == std::string::npos ? 0 : open);
        return open == std::string::npos || close == std::string::npos ? std::string()
                                                                        : " (" + reason.substr(open + 1, close - open - 1) + ")";
    };
    if (has("cancelled")) return "Cancelado.";
    if (has("another copy of the app holds the data folder")) return std::string(kDataInUse) + " Nada foi alterado.";
    if (has("cannot be locked"))
        return "Restauração recusada: o app não conseguiu reservar a pasta de dados só para si; nada foi "
               "alterado.";
    if (has("a link to a folder")) return "Backup não feito: a pasta de dados tem um atalho para uma pasta" + named() + ".";
    if (has("leads to no file")) return "Backup não feito: a pasta de dados tem um atalho quebrado" + named() + ".";
    if (has("a device or a pipe")) return "Backup não feito: a pasta de dados tem algo que não é um arquivo" + named() + ".";
    if (has("not enough free space")) return "Não há espaço livre no disco para este backup; nada foi alterado.";
    if (has("where the record file") || has("where the folder") || has("both as a file and as a folder"))
        return "O backup está danificado; nada foi alterado.";
    if (has("not a backup of this app") || has("not one this app made")) return "Este arquivo não é um backup do Quorane.";
    if (has("not UTF-8 text")) {
        // The file's own name alone, so that the toast holds it.
        const std::string name = named();
        // Strips the leading " (" and the final ")": " (abc)" has 6 bytes, so 3 are taken from
        // position 2. Empty brackets give only 3 bytes and fall back to "de um arquivo", which
        // also fits the sentence.
        const std::string inner = name.size() > 3 ? name.substr(2, name.size() - 3) : std::string("de um arquivo");
        return "Backup recusado: o nome " + platform::Files::fileName(inner) + " não é texto válido; nada foi alterado.";
    }
    if (has("outside the data folder") || has("not a plain file")) return "Backup recusado: nomes de arquivo inseguros.";
    if (has("version of the app")) return "Este backup é de uma versão mais nova do app.";
    // The search is case-sensitive; "No space" is how the system's own error text begins.
    if (has("disk full") || has("No space")) return "Não há espaço livre no disco.";
    if (has("inside the data folder")) return "Salve o backup fora da pasta de dados do app.";
    // These fragments are broad, so they stay below the specific ones, which would otherwise lose
    // their own messages.
    if (has("damaged") || has("checksum") || has("incomplete") || has("cannot be read") || has("does not list") ||
        has("Unrecognized") || has("cannot read"))
        return "O backup está danificado; nada foi alterado.";
    return "Não foi possível concluir; nada foi alterado.";
}

}  // namespace quorane
