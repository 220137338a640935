#pragma once
// The fasting screen: a fast of whole hours with its countdown, its draining border, two notifications and
// the running totals in "/Jejum.dat".
#include "core/screen.h"
#include "platform/datetime.h"

namespace quorane {

class AlertaJejum final : public Screen {
    QUORANE_BEHAVIOUR(AlertaJejum)
public:
    int hour = 16;
    bool Jejuando = false;
    DateTime TempoParaEncerrar;
    int totalTime = 0;
    float timeBorder = 0;
    int totalJejum = 0;
    int totalHorasJejum = 0;
    int id = 0;

    Element* Timer = nullptr;
    Element* HorasTxt = nullptr;
    Element* InfoHour = nullptr;
    Element* InicioTxt = nullptr;
    Element* TerminoTxt = nullptr;
    Element* Border = nullptr;
    Element* ScreenAnim = nullptr;

    void describe(Reflect& r) override;
    void awake() override;
    void start() override;
    void update(float dt) override;

    void Load();
    void Add(bool b);
    void IniciarJejum();
    void Save();
    void NotificarAgora();
    void Notificar();
    void AcabouJejum();

private:
    DateTime now() const;
};

}  // namespace quorane
