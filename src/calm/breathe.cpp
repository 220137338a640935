#include "calm/breathe.h"

#include <algorithm>

#include "core/manager.h"
#include "core/registro_historico.h"
#include "platform/clock.h"
#include "platform/audio.h"
#include "platform/random.h"
#include "platform/services.h"

namespace quorane {

void Breathe::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast);
    r.field("Respirando", Respirando);
    r.field("Som", Som);
    r.field("count", count);
    r.field("round", round);
    r.field("iniciada", iniciada);
    r.field("inspire", inspire);
    r.field("segure", segure);
    r.field("expire", expire);
    r.field("finalizada", finalizada);
    r.field("SoundOn", SoundOn);
    r.field("SoundOff", SoundOff);
    r.field("Voz", Voz);
    r.field("VisorTxt", VisorTxt);
    r.field("CountTxt", CountTxt);
    r.field("VezesTxt", VezesTxt);
    r.field("btnSound", btnSound);
    r.field("ScreenAnim", ScreenAnim);
    r.field("Circulo", Circulo);
    r.field("RoundTxt", RoundTxt);
    r.op("Iniciar", &Breathe::Iniciar);
    r.op("Inspire", &Breathe::Inspire);
    r.op("Segure", &Breathe::Segure);
    r.op("Expire", &Breathe::Expire);
    r.op("Add", &Breathe::Add);
    r.op("Sound", &Breathe::Sound);
    r.op("Voltar", &Breathe::Voltar);
}

void Breathe::start() {
    findHub();
    keepAwake();
    incomingTransition();
    count = std::clamp(count, kMinCount, kMaxCount);  // a set-up value out of range is brought in
    showCount();
    showSound();
}

platform::AudioPlayer& Breathe::voz() {
    if (Voz && Voz->audio) return *Voz->audio;
    if (!spareVoz_) spareVoz_ = services().audio->createPlayer("Voz");
    return *spareVoz_;
}

void Breathe::playRandom(const std::vector<std::string>& set) {
    if (!Som || set.empty()) return;
    const int i = services().random->range(0, int(set.size()));
    voz().setClip(services().audio->builtinClip(set[std::size_t(i)]));
    voz().play();
}

void Breathe::Iniciar() {
    // One exercise at a time: a second start while breathing would run two phase chains side by side.
    if (Respirando) return;
    playRandom(iniciada);
    if (VisorTxt) VisorTxt->setText("Pronto");  // until the first breath in, as when the screen opened
    round = 0;
    Respirando = true;
    startedAt_ = scenes().time();
    animatorOf(ScreenAnim).setBool("On", true);
    invoke("Inspire", kFirstInhale);
}

void Breathe::Inspire() {
    // The count is read at each inhale, so that changing it while breathing lengthens or shortens the
    // exercise; a count lowered below the breaths already taken ends it here too.
    if (round < count) {
        if (VisorTxt) VisorTxt->setText("Inspire");
        playRandom(inspire);
        if (RoundTxt) RoundTxt->setText(std::to_string(round + 1) + " / " + std::to_string(count));
        animatorOf(Circulo).setBool("Inspire", true);
        invoke("Segure", kInhale);
        return;
    }
    // The circle at rest says that the exercise is over, not to breathe in.
    if (VisorTxt) VisorTxt->setText("Concluído");
    endExercise();
    animatorOf(ScreenAnim).setBool("On", false);
    playRandom(finalizada);
}

void Breathe::Segure() {
    if (VisorTxt) VisorTxt->setText("Segure");
    playRandom(segure);
    invoke("Expire", kHold);
}

void Breathe::Expire() {
    playRandom(expire);
    if (VisorTxt) VisorTxt->setText("Expire");
    animatorOf(Circulo).setBool("Expire", true);
    round += 1;
    invoke("Inspire", kExhale);
}

void Breathe::Add(bool b) {
    if (b && count < kMaxCount) count += 1;
    if (!b && count > kMinCount) count -= 1;
    showCount();
}

void Breathe::showCount() {
    if (CountTxt) CountTxt->setText(std::to_string(count));
    if (VezesTxt) VezesTxt->setText(count == 1 ? "Vez" : "Vezes");
}

void Breathe::Sound() {
    Som = !Som;
    showSound();
}

// The switch image and the player's mute follow `Som`; muting also silences a cue already playing.
void Breathe::showSound() {
    if (btnSound)
        if (Element* image = btnSound->child(0)) image->setColor(Som ? SoundOn : SoundOff);
    voz().setMute(!Som);
}

void Breathe::endExercise() {
    if (!Respirando) return;
    Respirando = false;
    if (round < 1) return;
    auto& s = services();
    const TimeSpan breathed = TimeSpan::fromSeconds(std::max(0.0, scenes().time() - startedAt_));
    const DateTime now = s.clock->now();
    saveWritten(RegistroHistorico(s, manager).registrar(RegistroHistorico::kRespiracao, now + TimeSpan{-breathed.ticks},
                                                       breathed));
}

// Left while breathing (the back control, another screen, the app closing): the breaths taken count.
void Breathe::onDestroy() { endExercise(); }

void Breathe::Voltar() {
    endExercise();
    allowSleep();
    LoadScene();
}

}  // namespace quorane
