// The sound panel of the meditation screen: the library rows and their category tabs, downloads from the
// file-hosting service, decoding stored and device files, importing and deleting device sounds.
#include <algorithm>
#include <cstdlib>

#include "calm/meditations.h"
#include "core/app_config.h"
#include "core/device_sounds.h"
#include "platform/file_handling.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane {

std::vector<musicMeditation> Meditations::readLista(const nlohmann::json& lista) {
    std::vector<musicMeditation> out;
    if (!lista.is_array()) return out;
    auto text = [](const nlohmann::json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (const auto& o : lista) {
        if (!o.is_object()) continue;
        musicMeditation m;
        m.title = text(o, "title");
        m.autor = text(o, "autor");
        m.link = text(o, "link");
        m.img = text(o, "img");
        if (auto it = o.find("idCategoria"); it != o.end() && it->is_number_integer()) m.idCategoria = it->get<int>();
        out.push_back(std::move(m));
    }
    return out;
}

std::string Meditations::storedPath(int entry) const {
    return path + std::to_string(entry) + ".mp3";
}

// ---- The library rows and the categories ------------------------------------------------------------------

void Meditations::LoadMusics(int id) {
    auto& files = *services().files;
    // Without an address for the library's downloads nothing can be downloaded: no row says it could be.
    const bool downloads = !config::soundUrl(config::addresses(*services().system), "x").empty();
    if (parentMusics) {
        // The rows are made from the set-up's row template, one per entry, the first time.
        while (boxLibrary && parentMusics->childCount() < entries.size())
            scenes().instantiate(*boxLibrary, *parentMusics).setActive(true);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Element* row = parentMusics->child(i);
            if (!row) break;
            const musicMeditation& m = entries[i];
            row->name = std::to_string(i);
            if (Element* picture = row->child(0)) picture->setSprite(m.img);
            if (Element* author = row->child(2)) {
                author->setText(m.autor);
                if (Element* title = author->child(0)) title->setText(m.title);
            }
            if (Element* marker = row->child(3))
                marker->setActive(downloads && int(i) >= kBuiltIn && !files.exists(storedPath(int(i))));
        }
    }
    if (id == 5) {
        if (parentMusicsExplorer) parentMusicsExplorer->setActive(true);
        if (parentMusics) parentMusics->setActive(false);
        LoadMusicsExplorer();
    } else if (id == 0) {
        if (parentMusics) {
            for (auto& row : parentMusics->children) row->setActive(true);
            parentMusics->setActive(true);
        }
        if (parentMusicsExplorer) parentMusicsExplorer->setActive(true);
    } else {
        if (parentMusicsExplorer) parentMusicsExplorer->setActive(false);
        if (parentMusics) {
            parentMusics->setActive(true);
            for (auto& row : parentMusics->children) row->setActive(false);
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].idCategoria == id)
                    if (Element* row = parentMusics->child(i)) row->setActive(true);
        }
    }
}

void Meditations::SelectCategory(Element* box) {
    Element* tab = rowOf(box, parentAbas);
    if (!tab || !parentAbas) return;
    // A tab's label is a text or an icon: either takes the colour of the tab's state.
    const auto paintLabel = [](Element* label, const Color& c) {
        if (!label) return;
        if (label->sprite().empty()) label->setTextColor(c);
        else label->setColor(c);
    };
    for (auto& t : parentAbas->children) {
        t->setSprite(unSelect);
        paintLabel(t->child(0), ColorOn);
    }
    tab->setSprite(Select);
    paintLabel(tab->child(0), Colortext);
    LoadMusics(std::atoi(tab->name.c_str()));
}

// ---- Device sounds ---------------------------------------------------------------------------------------------

void Meditations::LoadMusicsExplorer() {
    device_sounds::rebuildList(*this, {parentMusicsExplorer, boxMusic, 2, 3, kNameLength}, pathExplorer);
}

void Meditations::AbrirBrowser() {
    device_sounds::pickAndCopy(*this, alive_,
                               [this](const std::string& from, const std::string& to) { CopyAFile(from, to); });
}

void Meditations::CopyAFile(const std::string& copyFrom, const std::string& copyTo) {
    startSequence(device_sounds::Import(*this, copyFrom, copyTo, [this] {
        SelectCategory(parentAbas ? parentAbas->child(0) : nullptr);
        LoadMusicsExplorer();
    }));
}

void Meditations::DeleteMusic(Element* box) {
    Element* row = rowOf(box, parentMusicsExplorer);
    if (!row) return;
    if (device_sounds::deleteEntry(*this, pathExplorer, std::atoi(row->name.c_str()))) LoadMusicsExplorer();
}

// ---- Downloads and decoding -----------------------------------------------------------------------------------

void Meditations::DownloadFile(const std::string& url, const std::string& folderPath, const std::string& fileName) {
    startSequence(Download(url, folderPath, fileName, idSound));
}

// The steps that name the entry (the marker to hide, the file to remove) use the entry this download was
// started for, so a second choice made meanwhile never loses another entry's stored file.
Sequence Meditations::Download(std::string url, std::string folderPath, std::string fileName, int entry) {
    auto& s = services();
    if (url.empty()) {
        // No address for the library's downloads: say so, and leave the stored sounds as they are.
        s.log->line("Erro: no address for the sound library");
        Toast("Biblioteca indisponível", "Os sons para baixar não estão configurados");
        co_return;
    }
    animatorOf(toastAnim).setBool("On", true);
    if (toastAnim) {
        if (Element* t = toastAnim->child(0)) t->setText("Baixando");
        if (Element* m = toastAnim->child(1)) m->setText("Aguarde o download");
    }
    s.fileHandling->requestStorageWritePermission();
    std::shared_ptr<platform::HttpRequest> request = s.http->get(url);
    platform::HttpRequest* pending = request.get();
    // The row says how far its download has come, in place of its author.
    Element* row = parentMusics ? parentMusics->child(std::size_t(entry)) : nullptr;
    Element* author = row ? row->child(2) : nullptr;
    const std::string authorText = author ? author->text() : std::string();
    while (!pending->done()) {
        if (author) {
            const int percent = int(std::clamp(pending->progress(), 0.0, 1.0) * 100 + 0.5);
            author->setText(percent > 0 ? "Baixando… " + std::to_string(percent) + "%" : "Baixando…");
        }
        co_await NextFrame();
    }
    if (author) author->setText(authorText);
    const std::string stored = path + std::to_string(entry) + ".mp3";
    if (pending->result() == platform::HttpResult::ConnectionError) {
        s.log->line("Erro: " + pending->error());
        if (toastAnim) {
            if (Element* t = toastAnim->child(0)) t->setText("Falha no download");
            if (Element* m = toastAnim->child(1)) m->setText("Verifique sua conexão");
        }
        if (s.files->exists(stored))
            if (auto removed = s.files->remove(stored); !removed) s.log->line("Erro: " + removed.error());
        co_return;
    }
    animatorOf(toastAnim).setBool("On", false);
    if (!s.files->dirExists(folderPath))
        if (auto made = s.files->createDir(folderPath); !made) s.log->line("Erro: " + made.error());
    const std::string target = folderPath + fileName;
    if (auto written = s.files->writeAll(target, pending->body()); !written) {
        s.log->line("Erro: " + written.error());
        co_return;
    }
    if (parentMusics)
        if (Element* row = parentMusics->child(std::size_t(entry)))
            if (Element* marker = row->child(3)) marker->setActive(false);
    startSequence(Decode(target, entry, false));
}

void Meditations::LoadAudio(const std::string& songPath) {
    startSequence(Decode(songPath, idSound, false));
}

void Meditations::LoadAudioExplorer(const std::string& songPath) {
    startSequence(Decode(songPath, -1, true));
}

Sequence Meditations::Decode(std::string songPath, int entry, bool device) {
    auto& s = services();
    std::shared_ptr<platform::ClipLoad> load = s.audio->loadFile("file://" + songPath);
    platform::ClipLoad* pending = load.get();
    while (!pending->done()) co_await NextFrame();
    if (platform::ClipHandle clip = pending->clip()) {
        PlayClip(clip);
        co_return;
    }
    if (!s.files->exists(songPath)) {
        // Nothing to read: the request itself failed.
        s.log->line("Erro: " + songPath + ": " + pending->error());
    } else if (device) {
        // A device file that does not play stays in the library.
        Toast("Erro ao Reproduzir", "Arquivo corrompido");
    } else {
        // A stored library file that does not decode (a page the hosting service sent instead of the sound)
        // is removed, so that the next choice of the entry downloads it again.
        s.log->line("Erro: " + songPath + ": " + pending->error());
        if (songPath != storedPath(entry)) co_return;
        if (auto removed = s.files->remove(songPath); removed)
            s.log->line("Deletado");
        else
            s.log->line("Erro: " + removed.error());
    }
}

}  // namespace quorane
