#include "core/device_sounds.h"

#include <memory>

#include "core/screen.h"
#include "platform/file_copy.h"
#include "platform/file_handling.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane::device_sounds {
namespace {

constexpr double kProgressAfter = 0.5;  // seconds of copying before the progress shows

}  // namespace

std::string folder(const Screen& screen) { return screen.services().files->dataPath() + "/Sons/Explorer/"; }

std::optional<std::string> importName(const std::string& pickedPath) {
    const std::string name = platform::Files::fileName(pickedPath);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (chars == count) return text.substr(0, i);
        ++chars;
    }
    return text;
}

std::string displayName(const std::string& fileName, std::size_t length) {
    std::string name = fileName;
    static const std::string kExt = ".mp3";
    for (auto at = name.find(kExt); at != std::string::npos; at = name.find(kExt, at)) name.erase(at, kExt.size());
    return firstCharacters(name, length);
}

Sequence Import(Screen& screen, std::string copyFrom, std::string copyTo, std::function<void()> after) {
    auto& s = screen.services();
    const std::string dir = folder(screen);
    const bool inside = copyTo.compare(0, dir.size(), dir) == 0;
    const std::string rest = inside ? copyTo.substr(dir.size()) : std::string();
    if (!inside || !importName(rest) || *importName(rest) != rest) {
        s.log->line("Erro: refused to copy to " + copyTo);
        co_return;
    }
    s.fileHandling->requestStorageWritePermission();
    std::shared_ptr<platform::CopyJob> job = s.fileCopier->copy(copyFrom, copyTo);
    platform::CopyJob* pending = job.get();
    const double started = screen.scenes().time();
    bool progressShown = false;
    while (!pending->done()) {
        if (screen.scenes().time() - started >= kProgressAfter && screen.toastAnim) {
            const std::uint64_t total = pending->total();
            const int percent = total ? int(pending->copied() * 100 / total) : 0;
            animatorOf(screen.toastAnim).setBool("On", true);
            if (Element* t = screen.toastAnim->child(0)) t->setText("Importando");
            if (Element* m = screen.toastAnim->child(1)) m->setText(std::to_string(percent) + "%");
            progressShown = true;
        }
        co_await NextFrame();
    }
    if (Result<void> copied = pending->result(); !copied) {
        s.log->line("Erro: " + copied.error());
        screen.Toast("Cancelado", "Falha ao importar arquivo");
    } else if (progressShown) {
        screen.CloseToast();
    }
    if (after) after();
}

}  // namespace quorane::device_sounds
