// The background of a prayer session: a built-in track, silence or a sound from the device library in
// "/Sons/Explorer/" (shared with the meditation screen), and the volume steps.
#include <cmath>
#include <cstdlib>

#include "core/device_sounds.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"
#include "prayer/pray.h"

namespace quorane {
namespace {

constexpr std::size_t kNameLength = 15;  // characters of a device sound's name in the list
constexpr double kVolumeToast = 3;       // seconds the volume toast stays after the last step

}  // namespace

std::string Pray::explorerDir() const { return device_sounds::folder(*this); }

std::string Pray::explorerName(const std::string& fileName) {
    return device_sounds::displayName(fileName, kNameLength);
}

std::optional<std::string> Pray::importName(const std::string& pickedPath) {
    return device_sounds::importName(pickedPath);
}

std::string Pray::volumeText(float volume) {
    // nearbyint rounds in the current rounding mode, to nearest with halves to even by default.
    return std::to_string(static_cast<long>(std::nearbyint(double(volume) * 100.0))) + "%";
}

// ---- Built-in tracks and silence ---------------------------------------------------------------------------

void Pray::SelectMusic(Element* box) {
    if (!box || started_) return;
    idMusic = std::atoi(box->name.c_str());
    fundo().setClip(services().audio->builtinClip("Trilhas/" + std::to_string(idMusic)));
    Iniciar();
}

void Pray::NoSound() {
    if (started_) return;
    fundo().setMute(true);
    Iniciar();
}

// ---- The device library ------------------------------------------------------------------------------------

Element* Pray::explorerEntry(Element* box) const {
    for (Element* e = box; e; e = e->parent)
        if (e->parent && e->parent == parentMusicsExplorer) return e;
    return box;
}

void Pray::OpenMusic(Element* box) {
    Element* entry = explorerEntry(box);
    if (!entry || started_) return;
    const int k = std::atoi(entry->name.c_str());
    if (k < 0 || std::size_t(k) >= pathExplorer.size()) return;
    idSoundExplorer = k;
    LoadAudioExplorer(pathExplorer[std::size_t(k)]);
}

void Pray::LoadAudioExplorer(const std::string& songPath) {
    if (loadingExplorer_) return;  // one file at a time; the first to load starts the session
    startSequence(LoadExplorerClip(songPath));
}

Sequence Pray::LoadExplorerClip(std::string songPath) {
    loadingExplorer_ = true;
    std::shared_ptr<platform::ClipLoad> load = services().audio->loadFile("file://" + songPath);
    // Polled frame by frame rather than through a temporary Until awaiter: g++ 12 destroys the captures of
    // such a temporary twice, which here released the load early.
    while (!load->done()) co_await NextFrame();
    loadingExplorer_ = false;
    useExplorerClip(songPath, *load);
}

void Pray::useExplorerClip(const std::string& songPath, const platform::ClipLoad& load) {
    auto& s = services();
    if (platform::ClipHandle clip = load.clip()) {
        fundo().setClip(clip);
        Iniciar();
    } else if (!s.files->exists(songPath)) {
        // Nothing to read: the request itself failed.
        s.log->line("Erro: " + songPath + ": " + load.error());
    } else {
        Toast("Erro ao Reproduzir", "Arquivo corrompido");
    }
}

void Pray::LoadMusicsExplorer() {
    device_sounds::rebuildList(*this, {parentMusicsExplorer, boxMusic, 1, 2, kNameLength}, pathExplorer);
}

void Pray::DeleteMusic(Element* box) {
    Element* entry = explorerEntry(box);
    if (!entry) return;
    if (device_sounds::deleteEntry(*this, pathExplorer, std::atoi(entry->name.c_str()))) LoadMusicsExplorer();
}

void Pray::AbrirBrowser() {
    device_sounds::pickAndCopy(*this, alive_,
                               [this](const std::string& from, const std::string& to) { CopyAFile(from, to); });
}

void Pray::CopyAFile(const std::string& copyFrom, const std::string& copyTo) {
    // The copy runs off the frame loop; the list is rebuilt when it is over.
    startSequence(device_sounds::Import(*this, copyFrom, copyTo, [this] { LoadMusicsExplorer(); }));
}

// ---- Volume ------------------------------------------------------------------------------------------------

void Pray::Volume(bool aumentar) {
    platform::AudioPlayer& player = fundo();
    const float v = player.volume();
    float next = v;
    if (aumentar && v < 1) next = v + 0.1f;
    if (!aumentar && v > 0) next = v - 0.1f;
    // Steps of a tenth land on tenths: without this, ten steps down from 1 leave 1.5e-8 rather than 0.
    next = std::round(next * 1000.f) / 1000.f;
    player.setVolume(next);
    const float now = player.volume();
    // The waves show sound: none at 0, and none from a muted background (a session without music).
    if (now <= 0) animatorOf(Waves).setBool("On", false);
    else if (Orando && !player.mute()) animatorOf(Waves).setBool("On", true);

    animatorOf(toastAnim).setBool("On", true);
    if (toastAnim) {
        if (Element* t = toastAnim->child(0)) t->setText("Volume");
        if (Element* m = toastAnim->child(1)) m->setText(volumeText(now));
    }
    cancelInvoke("CloseToast");
    invoke("CloseToast", kVolumeToast);
}

}  // namespace quorane
