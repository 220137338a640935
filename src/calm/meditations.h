#pragma once
// "Meditations": a meditation timed while a chosen sound plays. The clock counts frame time from the
// moment a sound is chosen; pause and resume; the finish button fades the sound out over 3 seconds and
// folds the meditation into "/Meditation.dat" (several meditations may follow each other in one visit);
// a blocking overlay comes up 20 seconds after the last touch. The sound library (meditation_library.cpp):
// six built-in sounds, sounds downloaded once from the file-hosting service into "/Sons/Meditation/", and
// the device sounds of "/Sons/Explorer/" shared with the prayer screen, filtered by category tabs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/screen.h"
#include "platform/audio.h"
#include "platform/datetime.h"

namespace quorane {

// One entry of the library, from the screen set-up.
struct musicMeditation {
    std::string title;
    std::string autor;
    std::string link;  // id of the sound file at the hosting service (entries 6 and up)
    int idCategoria = 0;
    std::string img;  // the picture shown in the row
};

class Meditations final : public Screen {
    QUORANE_BEHAVIOUR(Meditations)
public:
    static constexpr int kBuiltIn = 6;              // entries 0..5 are the built-in "Trilhas/N"
    static constexpr std::size_t kNameLength = 30;  // characters of a device sound's listed name

    // The meditation.
    TimeSpan tempo;
    int idSound = 0;
    int idSoundExplorer = 0;
    double timeToDisplay = 0;  // seconds (a double, so that hours of frames add up)
    float MusicTime = 3;
    bool Meditando = false;
    bool FadeMusic = false;
    bool Finalizado = false;
    bool telaBloqueada = false;
    std::string path;  // the folder of downloaded library sounds, with its trailing slash
    int totalMed = 0;
    DateTime lastMed;
    TimeSpan totalHorasMed;
    TimeSpan recordMed;

    // The library.
    nlohmann::json lista;  // the set-up's entries; read into `entries`
    std::vector<musicMeditation> entries;
    std::vector<std::string> pathExplorer;

    // Display.
    Element* Player = nullptr;
    Element* TimerTxt = nullptr;
    Element* TimerLabel = nullptr;  // "com som", "em silêncio", "em pausa", "concluída"
    Element* IconPlay = nullptr;
    Element* btnFinish = nullptr;
    Color ColorOn{0.25f, 0.31f, 0.55f, 1};
    Color ColorFinish{0.31f, 0.55f, 0.42f, 1};
    Color Colortext{1, 1, 1, 1};
    std::string icon_play = "icon:play_arrow";
    std::string icon_pause = "icon:pause";
    std::string icon_stop = "icon:stop";
    std::string icon_finish = "icon:check";
    std::string Select = "img/tab_on";
    std::string unSelect = "img/tab_off";
    Element* PainelSetup = nullptr;
    Element* BlockScreen = nullptr;
    Element* parentMusics = nullptr;
    Element* boxLibrary = nullptr;  // template of a library row
    Element* parentMusicsExplorer = nullptr;
    Element* boxMusic = nullptr;  // template of a device row
    Element* parentAbas = nullptr;

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void update(float dt) override;

    // The meditation (meditations.cpp).
    void Load();
    void SelectSound(Element* box);
    void OpenMusic(Element* box);
    void PlayClip(platform::ClipHandle clip);  // the playback start step
    void PlayPause();
    void FinalizarMeditation();
    bool Save();
    void OpenPainel();
    void BlockOn();
    void BlockOff();
    void voltar();

    // The library (meditation_library.cpp).
    void LoadMusics(int id);
    void SelectCategory(Element* box);
    void LoadMusicsExplorer();
    void DownloadFile(const std::string& url, const std::string& folderPath, const std::string& fileName);
    void LoadAudio(const std::string& songPath);
    void LoadAudioExplorer(const std::string& songPath);
    void AbrirBrowser();
    void CopyAFile(const std::string& copyFrom, const std::string& copyTo);
    void DeleteMusic(Element* box);

    // The library entries of the set-up's JSON; entries that are not objects are skipped.
    static std::vector<musicMeditation> readLista(const nlohmann::json& lista);

private:
    platform::AudioPlayer& player();
    void finishButton(bool on);
    void newMeditation();
    std::string storedPath(int entry) const;
    // The row under a list container for a control inside it (or the row itself).
    Element* rowOf(Element* box, Element* container) const;
    Sequence Download(std::string url, std::string folderPath, std::string fileName, int entry);
    // Decodes a stored library sound (`entry`) or a device sound and hands the clip to the playback start.
    Sequence Decode(std::string songPath, int entry, bool device);

    std::unique_ptr<platform::AudioPlayer> sparePlayer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // tells late picker answers the screen is gone
};

}  // namespace quorane
