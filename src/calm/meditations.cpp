#include "calm/meditations.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/app_config.h"
#include "core/manager.h"
#include "core/records/record_file.h"
#include "core/registro_historico.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"

namespace quorane {
namespace {

constexpr double kBlockAfter = 20;  // seconds without a touch before the overlay comes up
constexpr float kFadeSeconds = 3;   // the closing fade of the sound

nlohmann::json ticks(TimeSpan t) {
    return nlohmann::json(t.ticks);
}

}  // namespace

void Meditations::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast);
    r.field("idSound", idSound);
    r.field("idSoundExplorer", idSoundExplorer);
    r.field("MusicTime", MusicTime);
    r.field("Meditando", Meditando);
    r.field("FadeMusic", FadeMusic);
    r.field("Finalizado", Finalizado);
    r.field("telaBloqueada", telaBloqueada);
    r.field("totalMed", totalMed);
    r.field("lista", lista);
    r.field("pathExplorer", pathExplorer);
    r.field("Player", Player);
    r.field("TimerTxt", TimerTxt);
    r.field("TimerLabel", TimerLabel);
    r.field("IconPlay", IconPlay);
    r.field("btnFinish", btnFinish);
    r.field("ColorOn", ColorOn);
    r.field("ColorFinish", ColorFinish);
    r.field("Colortext", Colortext);
    r.field("icon_play", icon_play);
    r.field("icon_pause", icon_pause);
    r.field("icon_stop", icon_stop);
    r.field("icon_finish", icon_finish);
    r.field("Select", Select);
    r.field("unSelect", unSelect);
    r.field("PainelSetup", PainelSetup);
    r.field("BlockScreen", BlockScreen);
    r.field("parentMusics", parentMusics);
    r.field("boxLibrary", boxLibrary);
    r.field("parentMusicsExplorer", parentMusicsExplorer);
    r.field("boxMusic", boxMusic);
    r.field("parentAbas", parentAbas);

    r.op("Load", &Meditations::Load);
    r.op("SelectSound", &Meditations::SelectSound);
    r.op("OpenMusic", &Meditations::OpenMusic);
    r.op("PlayPause", &Meditations::PlayPause);
    r.op("FinalizarMeditation", &Meditations::FinalizarMeditation);
    r.op("OpenPainel", &Meditations::OpenPainel);
    r.op("BlockOn", &Meditations::BlockOn);
    r.op("BlockOff", &Meditations::BlockOff);
    r.op("voltar", &Meditations::voltar);
    r.op("LoadMusics", &Meditations::LoadMusics);
    r.op("SelectCategory", &Meditations::SelectCategory);
    r.op("LoadMusicsExplorer", &Meditations::LoadMusicsExplorer);
    r.op("DownloadFile", &Meditations::DownloadFile);
    r.op("LoadAudio", &Meditations::LoadAudio);
    r.op("LoadAudioExplorer", &Meditations::LoadAudioExplorer);
    r.op("AbrirBrowser", &Meditations::AbrirBrowser);
    r.op("CopyAFile", &Meditations::CopyAFile);
    r.op("DeleteMusic", &Meditations::DeleteMusic);
}

void Meditations::showState(StateView& s) {
    s.value("tempo", [this] { return ticks(tempo); });
    s.value("timeToDisplay", timeToDisplay);
    s.value("path", path);
    s.value("lastMed", [this] { return nlohmann::json(lastMed.iso()); });
    s.value("totalHorasMed", [this] { return ticks(totalHorasMed); });
    s.value("recordMed", [this] { return ticks(recordMed); });
}

void Meditations::start() {
    // 1. The hub; 2. the folder of downloaded sounds.
    findHub();
    path = services().files->dataPath() + "/Sons/Meditation/";
    entries = readLista(lista);
    player().setLoop(true);  // a sound plays for as long as the meditation lasts
    // 3. The library with every category, and the device sounds.
    LoadMusics(0);
    LoadMusicsExplorer();
    // 4. The display stays awake while the screen is open.
    keepAwake();
    // 5. The totals so far; 6. the incoming transition.
    Load();
    incomingTransition();
}

platform::AudioPlayer& Meditations::player() {
    if (Player && Player->audio) return *Player->audio;
    if (!sparePlayer_) sparePlayer_ = services().audio->createPlayer("Player");
    return *sparePlayer_;
}

void Meditations::Load() {
    if (auto med = RecordFile<MomentMed>(services()).load()) {
        totalMed = med->total;
        lastMed = med->last;
        totalHorasMed = med->horas;
        recordMed = med->record;
    }
}

void Meditations::update(float dt) {
    // 1. The clock, in frame time only.
    if (Meditando) {
        timeToDisplay += dt;
        tempo = TimeSpan::fromSeconds(timeToDisplay);
        if (TimerTxt) TimerTxt->setText(elapsedText(tempo));
        if (IconPlay) IconPlay->setSprite(icon_pause);
    } else if (IconPlay) {
        IconPlay->setSprite(icon_play);
    }
    // What the clock counts: with a sound, in silence, paused or ended.
    if (TimerLabel) {
        const bool sounding = player().isPlaying() && !FadeMusic;
        static const char* const kWords[3][4] = {{"com som", "em silêncio", "em pausa", "concluída"},
                                                 {"with sound", "in silence", "paused", "finished"},
                                                 {"con sonido", "en silencio", "en pausa", "concluida"}};
        const int lang = std::clamp(language(), 0, 2);
        const int k = (Finalizado && timeToDisplay > 0) ? 3 : sounding ? 0 : (Meditando || !player().clip()) ? 1 : 2;
        TimerLabel->setText(kWords[lang][k]);
    }
    // 2. The closing fade.
    if (FadeMusic) {
        MusicTime -= dt;
        player().setVolume(MusicTime / kFadeSeconds);
        if (player().volume() <= 0) {
            FadeMusic = false;
            player().stop();
        }
    }
    // 3. A touch of the first finger lifts the overlay; it comes back later only while the meditation runs
    // with the panel closed.
    for (int i = 0; i < scenes().touchCount(); ++i) {
        if (scenes().touch(i).fingerId != 0) continue;
        if (Meditando && !animatorOf(PainelSetup).getBool("Open")) {
            BlockOff();
        } else {
            cancelInvoke("BlockOff");
            cancelInvoke("BlockOn");
            telaBloqueada = false;
            animatorOf(BlockScreen).setBool("Block", false);
        }
    }
}

void Meditations::finishButton(bool on) {
    if (!btnFinish) return;
    btnFinish->setInteractable(on);
    btnFinish->setColor(on ? ColorOn : ColorFinish);
    if (Element* icon = btnFinish->child(0)) icon->setSprite(on ? icon_stop : icon_finish);
}

// A meditation after a finished one starts from 00:00 at full volume. The closing fade of the one before
// stops here, or it would go on lowering and then stop the new meditation's sound.
void Meditations::newMeditation() {
    player().setVolume(1);
    timeToDisplay = 0;
    tempo = {};
    MusicTime = kFadeSeconds;
    FadeMusic = false;
    Finalizado = false;
}

Element* Meditations::rowOf(Element* box, Element* container) const {
    for (Element* e = box; e; e = e->parent)
        if (e->parent && e->parent == container) return e;
    return box;
}

void Meditations::SelectSound(Element* box) {
    Element* row = rowOf(box, parentMusics);
    if (!row) return;
    char* end = nullptr;
    const long i = std::strtol(row->name.c_str(), &end, 10);
    if (row->name.empty() || *end || i < 0 || std::size_t(i) >= entries.size()) return;
    // 1. to 3.
    idSound = int(i);
    Meditando = true;
    finishButton(true);
    if (idSound < kBuiltIn) {
        // 4. A built-in sound plays at once.
        platform::ClipHandle clip = services().audio->builtinClip("Trilhas/" + std::to_string(idSound));
        const platform::ClipHandle current = player().clip();
        if (Finalizado) {
            newMeditation();
            player().setClip(clip);
            player().play();
        } else if (!current || !clip || current->name != clip->name) {
            player().setClip(clip);
            player().play();
        } else if (!player().isPlaying()) {
            player().unPause();
        }
        invoke("BlockOn", kBlockAfter);
        OpenPainel();
        return;
    }
    // 5. A stored sound is decoded; 6. otherwise it is downloaded first.
    const std::string stored = storedPath(idSound);
    if (services().files->exists(stored)) {
        LoadAudio(stored);
        return;
    }
    DownloadFile(config::soundUrl(config::addresses(*services().system), entries[std::size_t(idSound)].link), path,
                 std::to_string(idSound) + ".mp3");
}

void Meditations::OpenMusic(Element* box) {
    Element* row = rowOf(box, parentMusicsExplorer);
    if (!row) return;
    const int j = std::atoi(row->name.c_str());
    if (j < 0 || std::size_t(j) >= pathExplorer.size()) return;
    idSoundExplorer = j;
    Meditando = true;
    finishButton(true);
    LoadAudioExplorer(pathExplorer[std::size_t(j)]);
}

void Meditations::PlayClip(platform::ClipHandle clip) {
    player().setClip(std::move(clip));
    if (Finalizado) {
        newMeditation();
        finishButton(true);
    }
    player().play();
    invoke("BlockOn", kBlockAfter);
    OpenPainel();
}

void Meditations::PlayPause() {
    if (player().isPlaying()) {
        player().pause();
        Meditando = false;
    } else if (!player().clip() || Finalizado) {
        OpenPainel();
    } else {
        player().unPause();
        Meditando = true;
    }
}

void Meditations::FinalizarMeditation() {
    // A meditation is finished and counted once. After a finished one, a sound that was chosen but never
    // came (a failed download) has only set the clock going again: the button stops it, and nothing is
    // counted twice.
    if (Finalizado) {
        Meditando = false;
        finishButton(false);
        return;
    }
    FadeMusic = true;
    Finalizado = true;
    finishButton(false);
    Meditando = false;
    if (Save()) Toast("Concluída", "Sessão finalizada");
}

bool Meditations::Save() {
    auto& s = services();
    // The file is replaced whole once the new record is ready, so an interruption leaves the old totals.
    totalMed = saturatingAdd(totalMed, 1);
    totalHorasMed = saturatingAdd(totalHorasMed, tempo);
    MomentMed record;
    record.total = totalMed;
    record.horas = totalHorasMed;
    record.last = s.clock->now();
    if (tempo > recordMed) {
        record.record = tempo;
        s.log->line("Recorde!");
    } else {
        record.record = recordMed;
    }
    recordMed = record.record;
    lastMed = record.last;
    // The meditation goes into the history too, whatever became of the totals' file.
    const bool inHistory = saveWritten(RegistroHistorico(s, manager).registrar(
        RegistroHistorico::kMeditacao, record.last + TimeSpan{-tempo.ticks}, tempo));
    return saveWritten(RecordFile<MomentMed>(s).save(record)) && inHistory;
}

void Meditations::OpenPainel() {
    Animator& a = animatorOf(PainelSetup);
    a.setBool("Open", !a.getBool("Open"));
}

void Meditations::BlockOn() {
    telaBloqueada = true;
    animatorOf(BlockScreen).setBool("Block", true);
}

void Meditations::BlockOff() {
    cancelInvoke("BlockOff");
    cancelInvoke("BlockOn");
    telaBloqueada = false;
    animatorOf(BlockScreen).setBool("Block", false);
    invoke("BlockOn", kBlockAfter);
}

void Meditations::voltar() {
    if (!animatorOf(PainelSetup).getBool("Open") && !Finalizado) {
        Toast("Sair", "Finalize a sessão primeiro");
        return;
    }
    allowSleep();
    LoadScene();
}

}  // namespace quorane
