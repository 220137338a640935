#pragma once
// "Promessas": the day's two cards, the verse of the day and the daily advice, 15 seconds each; touching
// pauses, holding shows the hold state, two tap zones step back and forward, and the card can be shared.
#include "core/screen.h"

namespace quorane {

class Plugin;

class Promessas final : public Screen {
    QUORANE_BEHAVIOUR(Promessas)
public:
    int idTexto = 0;
    float time = 0;
    float timeColor = 0;
    bool Tempo = false;
    float toqueDuracao = 0;
    std::vector<Element*> sliders;
    Element* VisorTxt = nullptr;
    Element* TouchAnim = nullptr;
    Element* ZoneBack = nullptr;  // the step zones: they refuse the release of a hold
    Element* ZoneNext = nullptr;
    Element* btnAbrirBiblia = nullptr;  // the verse's chapter in the reader, while the verse shows
    Plugin* plugin = nullptr;

    void describe(Reflect& r) override;
    void start() override;
    void update(float dt) override;
    void Trocar(bool prox);
    void ShareText();
    void AbrirNaBiblia();

private:
    Sequence StartWhenRead();
    // The story's first card: the verse of the day.
    void begin();
    void show(const std::string& text);
    void setSlider(int index, float value);
    void setZonesTakeTaps(bool on);
    void showOpenControl();
};

}  // namespace quorane
