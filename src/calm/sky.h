#pragma once
// The ambient sky: a night sky with twinkling stars and a looping ambient sound. The screen finishes Home's
// long fade when it opens, keeps the display awake, raises a quiet overlay once after 75 seconds for 15
// seconds, and on back fades the sound to silence before returning to "Home". Nothing is stored.
#include <memory>
#include <string>
#include <vector>

#include "core/screen.h"

namespace quorane {

namespace platform {
class AudioPlayer;
}

class Sky final : public Screen {
    QUORANE_BEHAVIOUR(Sky)
public:
    bool Finalizar = false;  // the closing fade of the ambient sound runs
    float MusicTime = 1;     // what is left of the closing fade, in seconds (the volume follows it)

    // The ambient sound: its built-in clip, whether it loops, whether it starts when the screen opens.
    std::string clip = "Sons/Ambient/0";
    bool loop = true;
    bool playOnOpen = true;

    Element* Fundo = nullptr;       // the ambient sound player
    Element* Block = nullptr;       // the overlay (bool "On")
    std::vector<Element*> Estrela;  // stars that twinkle (bool "Brilho" replays a soft glow)

    static constexpr double kOverlayAfter = 75;  // seconds from opening until the overlay comes up
    static constexpr double kOverlayFor = 15;    // seconds the overlay stays up by itself

    void describe(Reflect& r) override;
    void start() override;
    void update(float dt) override;

    void ScreenOn();
    void Voltar();

private:
    Sequence Opening();
    platform::AudioPlayer& fundo();
    void twinkle(float dt);

    std::unique_ptr<platform::AudioPlayer> spareFundo_;  // when the set-up lacks a player
    bool leaving_ = false;                               // back was handled; later taps do nothing
    std::vector<float> twinkleLeft_;                     // seconds until each star glows again
};

}  // namespace quorane
