#pragma once
// "Santuario", the prayer session: a set-up panel (a welcome tab and the background choice), a clock that
// counts frame time, a spoken prompt every 30 seconds, a blocking overlay after 20 seconds without a touch,
// the finish button, and the prayer totals in "/Oracao.dat". The background sound (built-in tracks, silence,
// the device sound library in "/Sons/Explorer/" and the volume) is in pray_sound.cpp.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/screen.h"
#include "platform/audio.h"
#include "platform/datetime.h"

namespace quorane {

class Pray final : public Screen {
    QUORANE_BEHAVIOUR(Pray)
public:
    // Session state.
    bool Voice = true;
    bool Orando = false;
    bool Finalizar = false;
    double timeToDisplay = 0;  // seconds of the running session (a double, so that an hour of frames adds up)
    TimeSpan tempo;
    float MusicTime = 3;
    int idFala = 0;
    std::vector<int> idAudio;
    int qtdAudios = 12;
    int totalPrayers = 0;
    TimeSpan totalHorasPray;
    TimeSpan recordPray;
    std::vector<std::string> titles{"Intro", "Trilha"};

    // Audio: the voice guidance and the background track, and the clip sets (resource names).
    Element* Voz = nullptr;
    Element* Fundo = nullptr;
    std::vector<std::string> intro, inicio, noSequence, fim;

    // Display.
    Element* TimerTxt = nullptr;
    Element* RecordTxt = nullptr;
    Element* UltimaOracaoTxt = nullptr;
    Element* TopTitle = nullptr;
    Element* VoiceTxt = nullptr;
    Element* VoiceIcon = nullptr;  // the voice button of the running session: its sprite follows `Voice`
    Element* btnFinish = nullptr;
    Element* btnNovaSessao = nullptr;  // in the finish button's place once the session has ended
    Element* TimerLabel = nullptr;     // under the clock: "em oração", then "sessão concluída"
    Element* FinishLabel = nullptr;    // under the finish button: what it does
    Color ColorOn{0.76f, 0.33f, 0.42f, 1};
    Color ColorFinish{0.31f, 0.55f, 0.42f, 1};
    std::string icon_stop = "icon:stop";
    std::string icon_finish = "icon:check";
    std::string icon_voice_on = "icon:record_voice_over";
    std::string icon_voice_off = "icon:voice_over_off";
    Element* PainelSetup = nullptr;
    Element* AbasIntro = nullptr;
    Element* sliderVoz = nullptr;
    Element* Waves = nullptr;
    Element* BlockScreen = nullptr;
    Element* PainelResumo = nullptr;   // bool "Open": the summary after a session
    Element* ResumoTempo = nullptr;    // the session's time
    Element* ResumoTotal = nullptr;    // sessions and time so far
    Element* ResumoRecorde = nullptr;  // shown when the session is the new record

    // Background sound.
    int idMusic = 0;
    std::vector<std::string> pathExplorer;
    int idSoundExplorer = 0;
    Element* parentMusicsExplorer = nullptr;
    Element* boxMusic = nullptr;

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void awake() override;
    void start() override;
    void update(float dt) override;

    void Load();
    void CreateList();
    void Iniciar();
    void MudaTexto();
    void Finish();
    bool Save();
    void Sound();
    void BlockOn();
    void BlockOff();
    void Aba(int i);
    void VoltarIntro();
    void Voltar();

    // The background (pray_sound.cpp).
    void SelectMusic(Element* box);
    void NoSound();
    void OpenMusic(Element* box);
    void LoadAudioExplorer(const std::string& songPath);
    void LoadMusicsExplorer();
    void DeleteMusic(Element* box);
    void AbrirBrowser();
    void CopyAFile(const std::string& copyFrom, const std::string& copyTo);
    void Volume(bool aumentar);

    // Texts.
    // The clock: "mm:ss" under an hour, "hh:mm:ss" from then on (hours counted past a day).
    static std::string clockText(TimeSpan span);
    // The record: "45s", "12 min", "01h5", "02h30".
    static std::string recordText(TimeSpan span);
    // A volume of 0..1 as a whole percentage, halves to even: "90%".
    static std::string volumeText(float volume);
    // The name a device sound is listed under: its file name without ".mp3", at most 15 characters.
    static std::string explorerName(const std::string& fileName);
    // The file name a picked file is copied under, or nothing when the picked path gives no usable name
    // (empty, "." or "..", or one that holds a "/" or a NUL).
    static std::optional<std::string> importName(const std::string& pickedPath);

    // The device sound folder, with its trailing slash.
    std::string explorerDir() const;

    void FecharResumo();
    // After a session: the screen as it opened, the set-up panel up, for another session.
    void NovaSessao();
    static std::string sessionText(TimeSpan span);

private:
    void showSummary(bool newRecord);
    Sequence Opening();
    Sequence LoadExplorerClip(std::string songPath);
    void useExplorerClip(const std::string& songPath, const platform::ClipLoad& load);
    platform::AudioPlayer& voz();
    platform::AudioPlayer& fundo();
    void playRandom(const std::vector<std::string>& set);
    void showVoice();
    void finishButton(bool running);
    void showEnded(bool ended);
    void moveWaves();
    // A list entry of the device library, from the entry itself or any control inside it.
    Element* explorerEntry(Element* box) const;

    std::unique_ptr<platform::AudioPlayer> spareVoz_, spareFundo_;  // when the set-up lacks a player
    bool started_ = false;  // a session was started and not yet followed by "Nova sessão"
    bool voiceChosen_ = true;  // the guidance as chosen for the session, which its end turns off
    bool loadingExplorer_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // tells late answers (the picker) the screen is gone
};

}  // namespace quorane
