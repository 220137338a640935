// The names a backup knows: the record files, the media folders, and what is the app's own work.
#include <string>

#include "core/backup.h"
#include "core/backup_parts.h"
#include "platform/files.h"
#include "platform/work_names.h"

namespace quorane::backup::parts {

const std::map<std::string, std::string>& recordFiles() {
    static const std::map<std::string, std::string> files = {
        {"Jejum.dat", "JejumManager"}, {"Oracao.dat", "MomentPray"},     {"Notas.dat", "ListaNotas"},
        {"Metas.dat", "ListaMetas"},   {"Livro.dat", "Lista"},           {"Manager.dat", "Geral"},
        {"relogio.dat", "RelogioList"}, {"Meditation.dat", "MomentMed"}, {"Leitura.dat", "Read"},
        {"Marcadores.dat", "ListaMarcadores"}, {"Historico.dat", "Historico"},
    };
    return files;
}

bool isMediaFolder(std::string_view name) {
    for (const char* folder : {"Fotos", "Fotos/Livro", "Fotos/Metas", "Sons", "Sons/Meditation", "Sons/Explorer"})
        if (name == folder) return true;
    return false;
}

bool isOwnWorkName(std::string_view name) {
    // The app's log, what a restore leaves to apply, what a backup leaves to sweep, and unfinished writes.
    if (name == "quorane.log" || name == kPendingSettingsName || name == kBackupNoteName) return true;
    if (name == kPendingBiblesName || name.starts_with(std::string(kPendingBiblesName) + "/")) return true;
    // A restore's folders inside a data folder that stays in place, with all they hold.
    for (const std::string_view own : {std::string_view(kInPlaceStaging), std::string_view(kInPlaceAside)})
        if (name.starts_with(own) && (name.size() == own.size() || name[own.size()] == '/' || name[own.size()] == '-'))
            return true;
    const auto slash = name.find_last_of('/');
    return platform::isUnfinishedWorkName(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string normalFolder(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace quorane::backup::parts
