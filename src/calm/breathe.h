#pragma once
// The breathing exercise: a fixed rhythm (inhale 4 s, hold 2 s, exhale 6 s) for a chosen number of breaths,
// with the phase word, a growing and shrinking circle and, when the voice is on, a spoken cue drawn at random
// for each phase. Each exercise goes into the history of practice as it ends, or as it is left after a
// breath or more.
#include <memory>
#include <string>
#include <vector>

#include "core/screen.h"
#include "runtime/ui.h"

namespace quorane {

namespace platform {
class AudioPlayer;
}

class Breathe final : public Screen {
    QUORANE_BEHAVIOUR(Breathe)
public:
    bool Respirando = false;  // the exercise is running
    bool Som = true;          // voice cues on
    int count = 5;            // breaths chosen, 1 to 99
    int round = 0;            // breaths completed in the running exercise

    // Clip sets (built-in clip names); one clip of a set is drawn at random each time the set is used.
    std::vector<std::string> iniciada, inspire, segure, expire, finalizada;
    Color SoundOn{1, 1, 1, 1};
    Color SoundOff{1, 1, 1, 0.4f};

    Element* Voz = nullptr;
    Element* VisorTxt = nullptr;
    Element* CountTxt = nullptr;
    Element* VezesTxt = nullptr;
    Element* btnSound = nullptr;
    Element* ScreenAnim = nullptr;  // bool "On": the exercise layout
    Element* Circulo = nullptr;     // the breathing circle: bools "Inspire" (grows) and "Expire" (shrinks)
    Element* RoundTxt = nullptr;    // the breath under way, "2 / 5"

    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 99;
    static constexpr double kFirstInhale = 2;  // seconds from the start to the first inhale
    static constexpr double kInhale = 4;
    static constexpr double kHold = 2;
    static constexpr double kExhale = 6;

    void describe(Reflect& r) override;
    void start() override;
    void onDestroy() override;

    void Iniciar();
    void Inspire();
    void Segure();
    void Expire();
    void Add(bool b);
    void Sound();
    void Voltar();

private:
    platform::AudioPlayer& voz();
    void playRandom(const std::vector<std::string>& set);
    void showCount();
    void showSound();
    // The running exercise ends here: it goes into the history once it has taken a breath.
    void endExercise();

    std::unique_ptr<platform::AudioPlayer> spareVoz_;  // when the set-up lacks a player
    double startedAt_ = 0;  // frame time at the start of the running exercise
};

}  // namespace quorane
