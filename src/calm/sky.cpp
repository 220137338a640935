/*
 * Runs the ambient sound, the timed overlay and the stars. start() prepares the player and
 * schedules ScreenOn; Voltar just raises Finalizar, and the per-frame update then lowers the
 * volume and calls LoadScene once it is silent. Overlay and stars are shown through animator
 * flags.
 */
#include "calm/sky.h"

#include "core/manager.h"
#include "platform/audio.h"
#include "platform/services.h"

namespace quorane {
namespace {

// Each star glows again after its own period, so that the sky never pulses in step.
float twinklePeriod(std::size_t i) {
    // 7 and 11 share no factor, so eleven stars in a row get eleven different periods between 3.5
    // and 8 seconds; star 1 gets 3.5 + 7 × 0.45 = 6.65.
    return 3.5f + float((i * 7) % 11) * 0.45f;
}
float twinkleOffset(std::size_t i) {
    return 0.8f + float((i * 5) % 13) * 0.35f;
}

}  // namespace

void Sky::describe(Reflect& r) {
    describeConventions(r, kTransition | kFade);
    r.field("Finalizar", Finalizar);
    r.field("MusicTime", MusicTime);
    r.field("clip", clip);
    r.field("loop", loop);
    r.field("playOnOpen", playOnOpen);
    r.field("Fundo", Fundo);
    r.field("Block", Block);
    r.field("Estrela", Estrela);
    r.op("ScreenOn", &Sky::ScreenOn);
    r.op("Voltar", &Sky::Voltar);
}

void Sky::start() {
    findHub();
    keepAwake();
    startSequence(Opening());
    invoke("ScreenOn", kOverlayAfter);

    platform::AudioPlayer& player = fundo();
    player.setLoop(loop);
    if (!clip.empty()) player.setClip(services().audio->builtinClip(clip));
    player.setVolume(1);
    if (playOnOpen && player.clip()) player.play();

    twinkleLeft_.clear();
    for (std::size_t i = 0; i < Estrela.size(); ++i) twinkleLeft_.push_back(twinkleOffset(i));
}

// The second half of Home's long fade; nothing follows it.
Sequence Sky::Opening() {
    openFade();
    co_await Wait(0.5);
}

platform::AudioPlayer& Sky::fundo() {
    if (Fundo && Fundo->audio) return *Fundo->audio;
    if (!spareFundo_) spareFundo_ = services().audio->createPlayer("Fundo");
    return *spareFundo_;
}

void Sky::ScreenOn() {
    // Drops a call still pending, so that an overlay toggled early is not toggled again by the old
    // timer.
    cancelInvoke("ScreenOn");
    Animator& block = animatorOf(Block);
    const bool on = !block.getBool("On");
    block.setBool("On", on);
    if (on) invoke("ScreenOn", kOverlayFor);
}

void Sky::Voltar() {
    if (leaving_) return;
    leaving_ = true;
    Finalizar = true;
}

void Sky::update(float dt) {
    if (Finalizar) {
        MusicTime -= dt;
        fundo().setVolume(MusicTime);
        if (fundo().volume() <= 0) {
            // Cleared before leaving, so that a further frame does not call LoadScene again.
            Finalizar = false;
            LoadScene();
        }
    }
    twinkle(dt);
}

void Sky::twinkle(float dt) {
    for (std::size_t i = 0; i < Estrela.size() && i < twinkleLeft_.size(); ++i) {
        twinkleLeft_[i] -= dt;
        if (twinkleLeft_[i] > 0) continue;
        // Added rather than assigned, to keep the overshoot: star 0 at -0.02 waits 3.48 seconds,
        // not 3.5.
        twinkleLeft_[i] += twinklePeriod(i);
        if (Estrela[i] && Estrela[i]->animator) Estrela[i]->animator->setBool("Brilho", true);
    }
}

}  // namespace quorane
