/*
 * Keeps the folder of sounds a user has imported on the device: picking a file, copying it in,
 * listing the folder and deleting from it. An import runs in two halves: pickAndCopy turns the
 * picker's answer into a destination path and gives both paths to its callback, and Import takes
 * such a pair, copies on a background task and ends with `after`. importName guards both halves,
 * so a copy lands directly in the folder. The caller owns the `paths` vector; rebuildList fills it
 * in row order, and deleteEntry relies on that order to find the file of a row.
 */
#include "core/device_sounds.h"

#include <memory>

#include "core/screen.h"
#include "platform/file_copy.h"
#include "platform/work_names.h"
#include "platform/tasks.h"
#include "platform/file_handling.h"
#include "platform/file_picker.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane::device_sounds {
namespace {

constexpr double kProgressAfter = 0.5;  // seconds of copying before the progress shows
// 256 MiB, or 268,435,456 bytes; a file of exactly this size is still accepted, one byte more is
// not.
constexpr std::uint64_t kMaxSoundBytes = 256u * 1024u * 1024u;  // the largest sound file the player decodes

}  // namespace

// The closing slash is relied on: names are appended straight to it, and without it Import's
// prefix test would also accept a neighbour such as "/Sons/Explorer2.mp3".
std::string folder(const Screen& screen) {
    return screen.services().files->dataPath() + "/Sons/Explorer/";
}

std::optional<std::string> importName(const std::string& pickedPath) {
    const std::string name = platform::Files::fileName(pickedPath);
    // Appended to the folder, "." would mean the folder itself and ".." its parent.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In UTF-8 each byte after a character's first has the form 10xxxxxx, so only first bytes
        // are counted.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        // The cut falls on the first byte of the character after the last one kept, so no
        // character is split: "Oração" with a count of 4 stops at byte 5 and gives "Oraç". Text
        // with no more than `count` characters is returned whole.
        if (chars == count) return text.substr(0, i);
        ++chars;
    }
    return text;
}

std::string displayName(const std::string& fileName, std::size_t length) {
    std::string name = fileName;
    static const std::string kExt = ".mp3";
    // The search resumes where the erased part began, so "a.mp3.mp3" becomes "a". The match is
    // case-sensitive.
    for (auto at = name.find(kExt); at != std::string::npos; at = name.find(kExt, at)) name.erase(at, kExt.size());
    return firstCharacters(name, length);
}

void rebuildList(Screen& screen, const DeviceList& list, std::vector<std::string>& paths) {
    auto& files = *screen.services().files;
    const std::string dir = folder(screen);
    if (!files.dirExists(dir)) return;
    // Paths and rows are emptied together and refilled in one loop, which keeps row j and paths[j]
    // the same file. Without a template or a container the paths are still filled.
    paths.clear();
    if (list.parent) screen.scenes().clearChildren(*list.parent);
    int j = 0;
    for (const std::string& file : files.listFiles(dir)) {
        // What an import cut short left is no sound of the library.
        if (platform::isUnfinishedWorkName(platform::Files::fileName(file))) continue;
        paths.push_back(file);
        if (list.templ && list.parent) {
            Element& row = screen.scenes().instantiate(*list.templ, *list.parent, std::to_string(j));
            row.setActive(true);
            if (Element* name = row.child(list.nameChild))
                name->setText(displayName(platform::Files::fileName(file), list.nameLength));
            if (Element* origin = row.child(list.originChild)) origin->setText("Dispositivo");
        }
        ++j;
    }
}

bool deleteEntry(Screen& screen, std::vector<std::string>& paths, int j) {
    if (j < 0 || std::size_t(j) >= paths.size()) return false;
    auto& s = screen.services();
    if (auto removed = s.files->remove(paths[std::size_t(j)]); !removed) s.log->line("Erro: " + removed.error());
    // Entries after j move down by one: with row 1 of four deleted, the old entry 2 becomes entry
    // 1. The rows on the screen are not touched here, so rebuildList has to run before their
    // numbers are used again.
    paths.erase(paths.begin() + j);
    screen.Toast("Removido", "Arquivo deletado");
    return true;
}

void pickAndCopy(Screen& screen, std::weak_ptr<int> alive,
                 std::function<void(const std::string& from, const std::string& to)> copy) {
    // A plain pointer does not keep the screen alive, so the callback must test `alive` before it
    // uses it.
    Screen* at = &screen;
    screen.services().filePicker->pickFile("mp3", [at, alive, copy](std::optional<std::string> picked) {
        if (alive.expired()) return;  // the screen was left while the picker was open
        if (!picked) {
            at->Toast("Cancelado", "Falha ao importar arquivo");
            return;
        }
        // The picked file keeps its own name in the library, and that name alone decides where the copy
        // lands: a path that gives no plain file name is refused.
        const std::optional<std::string> name = importName(*picked);
        if (!name) {
            at->services().log->line("Erro: no file name in " + *picked);
            at->Toast("Cancelado", "Falha ao importar arquivo");
            return;
        }
        at->Toast("Concluído", "Arquivo selecionado");
        auto& files = *at->services().files;
        const std::string dir = folder(*at);
        if (!files.dirExists(dir))
            if (auto made = files.createDir(dir); !made) at->services().log->line("Erro: " + made.error());
        copy(*picked, dir + *name);
    });
}

Sequence Import(Screen& screen, std::string copyFrom, std::string copyTo, std::function<void()> after) {
    auto& s = screen.services();
    const std::string dir = folder(screen);
    const bool inside = copyTo.compare(0, dir.size(), dir) == 0;
    const std::string rest = inside ? copyTo.substr(dir.size()) : std::string();
    // The part after the folder must pass through importName unchanged, so "sub/a.mp3" is refused.
    // A refusal ends the sequence before permission is asked or anything copied, and `after` does
    // not run.
    if (!inside || !importName(rest) || *importName(rest) != rest) {
        s.log->line("Erro: refused to copy to " + copyTo);
        co_return;
    }
    s.fileHandling->requestStorageWritePermission();
    auto copy = std::make_shared<platform::Task<std::uint64_t>>();
    // The task holds its own copies of both paths and touches only the file services, leaving the
    // screen to the frame loop.
    copy->start(*s.tasks, [&copier = *s.fileCopier, &files = *s.files, copyFrom,
                           copyTo](platform::TaskProgress& progress) -> Result<std::uint64_t> {
        // A sound larger than the player decodes is never copied (what is not a regular file the copier refuses).
        if (files.exists(copyFrom))
            if (auto in = files.openRead(copyFrom); in && (*in)->size() > kMaxSoundBytes)
                return Error{copyFrom + " is too large for a sound (" + std::to_string((*in)->size()) + " bytes)"};
        return copier.copy(copyFrom, copyTo, progress);
    });
    const double started = screen.scenes().time();
    bool progressShown = false;
    // Looked at each frame: the copy's share shows once it has taken half a second.
    auto finished = [&] {
        if (copy->done()) return true;
        if (screen.scenes().time() - started >= kProgressAfter && screen.toastAnim) {
            animatorOf(screen.toastAnim).setBool("On", true);
            if (Element* t = screen.toastAnim->child(0)) t->setText("Importando");
            if (Element* m = screen.toastAnim->child(1)) m->setText(std::to_string(int(copy->progress() * 100)) + "%");
            progressShown = true;
        }
        return false;
    };
    // The lambda and the locals it captures live in the coroutine's frame, which lasts through the
    // wait, so passing a reference is enough.
    co_await Until(std::ref(finished));
    if (Result<std::uint64_t> copied = copy->take(); !copied) {
        s.log->line("Erro: " + copied.error());
        screen.Toast("Cancelado", "Falha ao importar arquivo");
    } else if (progressShown) {
        // Only a toast raised by the progress display is closed; a copy done in 0.3 seconds raised
        // none.
        screen.CloseToast();
    }
    if (after) after();
}

}  // namespace quorane::device_sounds
