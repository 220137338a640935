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
    Element* painelRecomecar = nullptr;  // bool "Open": asks before a running fast is replaced
    Element* StatusEscolha = nullptr;    // idle status: choose the hours
    Element* StatusConcluido = nullptr;  // idle status: the last fast has been concluded

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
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
    // The start button: starts at once, or asks first while a fast runs.
    void PedirInicio();
    void ConfirmarRecomeco();
    void FecharRecomeco();

private:
    DateTime now() const;
    void showIdle();
    void showHours();

    bool lastStarted_ = false;  // a fast has been saved: the idle screen says it was concluded
};

}  // namespace quorane
