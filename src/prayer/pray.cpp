#include "prayer/pray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/manager.h"
#include "core/records/record_file.h"
#include "core/registro_historico.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace quorane {
namespace {

// Legacy stored-settings keys of the prayer totals, imported into the record once.
const char* const kOldPrayers = "QtdOracoes";
const char* const kOldMinutes = "MinutoOração";
const char* const kOldUnused[] = {"Hora", "Minuto", "UltimaOracao"};

constexpr int kPrompts = 7;          // prompts played in a session
constexpr int kPromptOrder = 10;     // prompt numbers drawn when the screen opens
constexpr double kPromptEvery = 30;  // seconds between two prompts
constexpr double kBlockAfter = 20;   // seconds without a touch before the overlay comes up
constexpr float kFadeSeconds = 3;    // the closing fade of the background

nlohmann::json ticks(TimeSpan t) { return nlohmann::json(t.ticks); }

}  // namespace

void Pray::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast | kFade);
    r.field("PainelResumo", PainelResumo);
    r.field("ResumoTempo", ResumoTempo);
    r.field("ResumoTotal", ResumoTotal);
    r.field("ResumoRecorde", ResumoRecorde);
    r.op("FecharResumo", &Pray::FecharResumo);
    r.op("NovaSessao", &Pray::NovaSessao);
    r.field("btnNovaSessao", btnNovaSessao);
    r.field("TimerLabel", TimerLabel);
    r.field("FinishLabel", FinishLabel);
    r.field("Voice", Voice);
    r.field("Orando", Orando);
    r.field("Finalizar", Finalizar);
    r.field("MusicTime", MusicTime);
    r.field("idFala", idFala);
    r.field("idAudio", idAudio);
    r.field("qtdAudios", qtdAudios);
    r.field("totalPrayers", totalPrayers);
    r.field("titles", titles);
    r.field("Voz", Voz);
    r.field("Fundo", Fundo);
    r.field("intro", intro);
    r.field("inicio", inicio);
    r.field("noSequence", noSequence);
    r.field("fim", fim);
    r.field("TimerTxt", TimerTxt);
    r.field("RecordTxt", RecordTxt);
    r.field("UltimaOracaoTxt", UltimaOracaoTxt);
    r.field("TopTitle", TopTitle);
    r.field("VoiceTxt", VoiceTxt);
    r.field("VoiceIcon", VoiceIcon);
    r.field("btnFinish", btnFinish);
    r.field("ColorOn", ColorOn);
    r.field("ColorFinish", ColorFinish);
    r.field("icon_stop", icon_stop);
    r.field("icon_finish", icon_finish);
    r.field("icon_voice_on", icon_voice_on);
    r.field("icon_voice_off", icon_voice_off);
    r.field("PainelSetup", PainelSetup);
    r.field("AbasIntro", AbasIntro);
    r.field("sliderVoz", sliderVoz);
    r.field("Waves", Waves);
    r.field("BlockScreen", BlockScreen);
    r.field("idMusic", idMusic);
    r.field("pathExplorer", pathExplorer);
    r.field("idSoundExplorer", idSoundExplorer);
    r.field("parentMusicsExplorer", parentMusicsExplorer);
    r.field("boxMusic", boxMusic);

    r.op("Load", &Pray::Load);
    r.op("CreateList", &Pray::CreateList);
    r.op("Iniciar", &Pray::Iniciar);
    r.op("MudaTexto", &Pray::MudaTexto);
    r.op("Finish", &Pray::Finish);
    r.op("Sound", &Pray::Sound);
    r.op("BlockOn", &Pray::BlockOn);
    r.op("BlockOff", &Pray::BlockOff);
    r.op("Aba", &Pray::Aba);
    r.op("VoltarIntro", &Pray::VoltarIntro);
    r.op("Voltar", &Pray::Voltar);
    r.op("SelectMusic", &Pray::SelectMusic);
    r.op("NoSound", &Pray::NoSound);
    r.op("OpenMusic", &Pray::OpenMusic);
    r.op("LoadAudioExplorer", &Pray::LoadAudioExplorer);
    r.op("LoadMusicsExplorer", &Pray::LoadMusicsExplorer);
    r.op("DeleteMusic", &Pray::DeleteMusic);
    r.op("AbrirBrowser", &Pray::AbrirBrowser);
    r.op("CopyAFile", &Pray::CopyAFile);
    r.op("Volume", &Pray::Volume);
}

void Pray::showState(StateView& s) {
    s.value("timeToDisplay", timeToDisplay);
    s.value("tempo", [this] { return ticks(tempo); });
    s.value("totalHorasPray", [this] { return ticks(totalHorasPray); });
    s.value("recordPray", [this] { return ticks(recordPray); });
}

// The hub is known from the moment the controller exists, before any other opening step.
void Pray::awake() { findHub(); }

void Pray::start() {
    fundo().setLoop(true);  // a track plays for as long as the prayer lasts
    startSequence(Opening());
    showVoice();
    Load();
    keepAwake();
    CreateList();
    if (btnFinish) btnFinish->setInteractable(false);  // nothing to finish before a session starts
    if (btnNovaSessao) btnNovaSessao->setActive(false);
    if (TopTitle && !titles.empty()) Aba(0);            // the welcome tab's title, in the current language
}

Sequence Pray::Opening() {
    // The screen opens on its set-up panel, shown whole at once (under the incoming transition): the
    // sanctuary behind it is not drawn until the panel goes.
    animatorOf(PainelSetup).setBool("Open", true);
    animatorOf(PainelSetup).snap();
    LoadMusicsExplorer();
    openFade();
    co_await Wait(1);
    playRandom(intro);
}

platform::AudioPlayer& Pray::voz() {
    if (Voz && Voz->audio) return *Voz->audio;
    if (!spareVoz_) spareVoz_ = services().audio->createPlayer("Voz");
    return *spareVoz_;
}

platform::AudioPlayer& Pray::fundo() {
    if (Fundo && Fundo->audio) return *Fundo->audio;
    if (!spareFundo_) spareFundo_ = services().audio->createPlayer("Fundo");
    return *spareFundo_;
}

void Pray::playRandom(const std::vector<std::string>& set) {
    if (set.empty()) return;
    const int i = services().random->range(0, int(set.size()));
    voz().setClip(services().audio->builtinClip(set[std::size_t(i)]));
    voz().play();
}

void Pray::showVoice() {
    animatorOf(sliderVoz).setBool("On", Voice);
    static const char* const words[3][2] = {{"Desativada", "Ativada"}, {"Off", "On"}, {"Desactivada", "Activada"}};
    if (VoiceTxt) VoiceTxt->setText(words[language()][Voice ? 1 : 0]);
    if (VoiceIcon) VoiceIcon->setSprite(Voice ? icon_voice_on : icon_voice_off);
}

void Pray::Load() {
    auto& s = services();
    const RecordFile<MomentPray> file(s);
    bool shown = false;
    if (file.exists()) {
        if (auto pray = file.load()) {
            if (UltimaOracaoTxt) UltimaOracaoTxt->setText(pray->last.format("dd/MM"));
            totalPrayers = pray->total;
            totalHorasPray = pray->horas;
            recordPray = pray->record;
            if (RecordTxt) RecordTxt->setText(recordText(recordPray));
            shown = true;
        }
    }
    if (!shown) {
        if (RecordTxt) RecordTxt->setText("-");
        if (UltimaOracaoTxt) UltimaOracaoTxt->setText("-");
    }
}

void Pray::CreateList() {
    // Ten distinct prompt numbers; a set-up with fewer clips than that gets them all.
    idAudio.clear();
    const int wanted = std::min(kPromptOrder, std::max(0, qtdAudios));
    auto& random = *services().random;
    while (int(idAudio.size()) < wanted) {
        int n = random.range(0, qtdAudios);
        while (std::find(idAudio.begin(), idAudio.end(), n) != idAudio.end()) n = random.range(0, qtdAudios);
        idAudio.push_back(n);
    }
}

void Pray::Iniciar() {
    // One session a visit: a second background choice (a device file that finished loading late) is ignored.
    if (started_) return;
    started_ = true;
    voiceChosen_ = Voice;
    animatorOf(PainelSetup).setBool("Open", false);
    invoke("BlockOn", kBlockAfter);
    if (Voice) {
        playRandom(inicio);
        invoke("MudaTexto", kPromptEvery);
    }
    fundo().setVolume(1);
    timeToDisplay = 0;
    tempo = {};
    MusicTime = kFadeSeconds;
    fundo().play();
    Orando = true;
    finishButton(true);
    if (!fundo().mute()) animatorOf(Waves).setBool("On", true);
}

void Pray::finishButton(bool running) {
    if (!btnFinish) return;
    btnFinish->setInteractable(running);
    btnFinish->setColor(running ? ColorOn : ColorFinish);
    if (Element* icon = btnFinish->child(0)) icon->setSprite(running ? icon_stop : icon_finish);
}

void Pray::update(float dt) {
    if (Orando) {
        timeToDisplay += dt;
        tempo = TimeSpan::fromSeconds(timeToDisplay);
        if (TimerTxt) TimerTxt->setText(clockText(tempo));
    }
    if (Finalizar) {
        MusicTime -= dt;
        fundo().setVolume(MusicTime / kFadeSeconds);
        if (fundo().volume() <= 0) {
            Finalizar = false;
            fundo().stop();
        }
    }
    for (int i = 0; i < scenes().touchCount(); ++i) {
        if (scenes().touch(i).fingerId != 0) continue;
        if (Orando) {
            BlockOff();
        } else {
            cancelInvoke("BlockOff");
            cancelInvoke("BlockOn");
            animatorOf(BlockScreen).setBool("Block", false);
        }
    }
    moveWaves();
}

// The sound-wave bars rise and fall while the wave look is on, and lie flat otherwise.
void Pray::moveWaves() {
    if (!Waves) return;
    const bool on = animatorOf(Waves).getBool("On");
    const double t = scenes().time();
    int k = 0;
    std::function<void(Element&)> visit = [&](Element& e) {
        for (auto& c : e.children) {
            if (c->name == "Bar") {
                const double phase = 0.9 * k, speed = 2.1 + 0.37 * (k % 4);
                ++k;
                c->setScaleY(on ? float(0.3 + 0.7 * (0.5 + 0.5 * std::sin(t * speed + phase))) : 0.3f);
            } else {
                visit(*c);
            }
        }
    };
    visit(*Waves);
}

void Pray::BlockOn() { animatorOf(BlockScreen).setBool("Block", true); }

void Pray::BlockOff() {
    cancelInvoke("BlockOff");
    cancelInvoke("BlockOn");
    animatorOf(BlockScreen).setBool("Block", false);
    invoke("BlockOn", kBlockAfter);
}

void Pray::MudaTexto() {
    if (!Voice || !Orando) return;
    if (idFala < kPrompts) {
        const int n = std::size_t(idFala) < idAudio.size() ? idAudio[std::size_t(idFala)] : -1;
        // A missing clip leaves the voice silent for this step; the chain goes on.
        voz().setClip(n >= 0 ? services().audio->builtinClip("Sons/Pray/Audios/" + std::to_string(n)) : nullptr);
        voz().play();
        ++idFala;
        invoke("MudaTexto", kPromptEvery);
    } else {
        playRandom(noSequence);
    }
}

void Pray::Finish() {
    // Only a running session is ended and saved, once (a save that fails says why in the toast).
    if (!Finalizar && Orando) {
        if (Voice) playRandom(fim);
        Voice = false;
        Orando = false;
        Finalizar = true;
        cancelInvoke("MudaTexto");
        // A record beats an earlier session: the very first one is no record yet.
        const bool newRecord = totalPrayers > 0 && tempo > recordPray;
        Save();
        animatorOf(Waves).setBool("On", false);
        showSummary(newRecord);
        showEnded(true);
    }
    finishButton(false);
}

// The ended session reads as ended: the clock keeps its time under "sessão concluída", and the finish
// button gives its place to the one that starts a new session.
void Pray::showEnded(bool ended) {
    static const char* const labels[3][4] = {{"em oração", "sessão concluída", "Finalizar", "Nova sessão"},
                                             {"in prayer", "session complete", "Finish", "New session"},
                                             {"en oración", "sesión concluida", "Finalizar", "Nueva sesión"}};
    const auto& w = labels[language()];
    if (TimerLabel) TimerLabel->setText(w[ended ? 1 : 0]);
    if (FinishLabel) FinishLabel->setText(w[ended ? 3 : 2]);
    if (btnFinish) btnFinish->setActive(!ended);
    if (btnNovaSessao) btnNovaSessao->setActive(ended);
}

void Pray::NovaSessao() {
    if (Orando || !started_) return;
    animatorOf(PainelResumo).setBool("Open", false);
    cancelInvoke("BlockOn");
    animatorOf(BlockScreen).setBool("Block", false);
    // The closing fade of the last session stops here; the next one starts its track anew.
    Finalizar = false;
    fundo().stop();
    fundo().setVolume(1);
    voz().stop();
    Voice = voiceChosen_;
    showVoice();
    idFala = 0;
    CreateList();
    timeToDisplay = 0;
    tempo = {};
    if (TimerTxt) TimerTxt->setText(clockText(tempo));
    started_ = false;
    showEnded(false);
    if (btnFinish) btnFinish->setInteractable(false);
    Aba(0);
    animatorOf(PainelSetup).setBool("Open", true);
}

// The session's time as a person says it: 45 s, 12 min 30 s, 1 h 05 min.
std::string Pray::sessionText(TimeSpan span) {
    const long long total = span.ticks / kTicksPerSecond;
    char buf[48];
    if (total < 60) std::snprintf(buf, sizeof buf, "%lld s", total);
    else if (total < 3600) std::snprintf(buf, sizeof buf, "%lld min %02lld s", total / 60, total % 60);
    else std::snprintf(buf, sizeof buf, "%lld h %02lld min", total / 3600, (total / 60) % 60);
    return buf;
}

// The summary after a session: its time, the totals with it, and whether it is the new record.
void Pray::showSummary(bool newRecord) {
    if (ResumoTempo) ResumoTempo->setText(sessionText(tempo));
    if (ResumoRecorde) ResumoRecorde->setActive(newRecord);
    if (ResumoTotal) {
        const long long hours = totalHorasPray.ticks / kTicksPerHour;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%d %s · %lldh%02d no total", totalPrayers,
                      totalPrayers == 1 ? "oração" : "orações", hours, totalHorasPray.minutes());
        ResumoTotal->setText(buf);
    }
    animatorOf(PainelResumo).setBool("Open", true);
}

void Pray::FecharResumo() { animatorOf(PainelResumo).setBool("Open", false); }

bool Pray::Save() {
    auto& s = services();
    // The file is replaced whole once the new record is ready (Files::writeAll is atomic), so an
    // interruption leaves the old totals rather than an empty file.
    // The totals stop at their largest value rather than wrap into negative ones.
    totalPrayers = saturatingAdd(totalPrayers, 1);
    totalHorasPray = saturatingAdd(totalHorasPray, tempo);

    auto& settings = *s.settings;
    if (settings.hasKey(kOldPrayers) || settings.hasKey(kOldMinutes)) {
        if (settings.hasKey(kOldPrayers)) {
            totalPrayers = saturatingAdd(totalPrayers, settings.getInt(kOldPrayers));
            settings.deleteKey(kOldPrayers);
        }
        if (settings.hasKey(kOldMinutes)) {
            // A time that is not a number (infinity, NaN) says nothing about what was prayed: it adds nothing.
            const double minutes = settings.getFloat(kOldMinutes);
            if (std::isfinite(minutes))
                totalHorasPray = saturatingAdd(totalHorasPray, TimeSpan::fromMinutes(minutes));
            settings.deleteKey(kOldMinutes);
        }
        for (const char* key : kOldUnused) settings.deleteKey(key);
    }

    const DateTime now = s.clock->now();
    MomentPray record;
    record.total = totalPrayers;
    record.horas = totalHorasPray;
    record.last = now;
    if (tempo > recordPray) {
        record.record = tempo;
        s.log->line("Recorde!");
    } else {
        record.record = recordPray;
    }
    if (RecordTxt) RecordTxt->setText(recordText(record.record));

    // The session goes into the history too, whatever became of the totals' file.
    const bool inHistory = saveWritten(RegistroHistorico(s, manager).registrar(RegistroHistorico::kOracao,
                                                                             now + TimeSpan{-tempo.ticks}, tempo));
    if (!saveWritten(RecordFile<MomentPray>(s).save(record))) return false;
    if (UltimaOracaoTxt) UltimaOracaoTxt->setText(now.format("dd/MM"));
    return inHistory;
}

void Pray::Sound() {
    Voice = !Voice;
    showVoice();
    Toast("Voz", Voice ? "Ativada" : "Desativada");
}

void Pray::Aba(int i) {
    if (i < 0 || std::size_t(i) >= titles.size()) return;
    animatorOf(AbasIntro).setInteger("idAba", i);
    // The set-up's titles are the Portuguese ones; the other languages have their own.
    static const char* const others[2][2] = {{"Sanctuary", "Track"}, {"Santuario", "Pista"}};
    const int lang = language();
    if (TopTitle) TopTitle->setText(lang == 0 || i > 1 ? titles[std::size_t(i)] : others[lang - 1][i]);
}

void Pray::VoltarIntro() {
    if (animatorOf(AbasIntro).getInteger("idAba") == 1) {
        Aba(0);
        return;
    }
    // Leaving from the panel ends the keep-awake of this screen too, as the screen's own back does.
    allowSleep();
    LoadScene();
}

void Pray::Voltar() {
    if (Orando) {
        Toast("Sair", "Finalize a sessão");
        return;
    }
    allowSleep();
    LoadScene();
}

std::string Pray::clockText(TimeSpan span) { return elapsedText(span); }

std::string Pray::recordText(TimeSpan span) {
    const long long hours = span.ticks / kTicksPerHour;
    char buf[32];
    if (hours >= 1) std::snprintf(buf, sizeof buf, "%02lldh%d", hours, span.minutes());
    else if (span.minutes() > 0) std::snprintf(buf, sizeof buf, "%d min", span.minutes());
    else std::snprintf(buf, sizeof buf, "%ds", span.seconds());
    return buf;
}

}  // namespace quorane
