#pragma once
// The fasting screen: a fast of whole hours with its countdown, its draining border, two notifications and
// the running totals in "/Jejum.dat". A fast ended early (by the end button, or replaced by a new start)
// keeps in the hour total only the whole hours really fasted; it still counts as one fast. Each fast goes
// into the history of practice once it is over, with the hours it counts. A start or an end that cannot be
// written changes nothing and says why.
#include "core/screen.h"
#include "platform/datetime.h"

namespace quorane {

struct JejumManager;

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
    Element* RecomecarTxt = nullptr;     // that question, with the hours the running fast will count
    Element* StatusEscolha = nullptr;    // idle status: choose the hours
    Element* StatusConcluido = nullptr;  // idle status: the last fast has been concluded
    Element* painelEncerrar = nullptr;   // bool "Open": asks before the running fast is ended
    Element* EncerrarTxt = nullptr;      // the question, with the hours that will count

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void awake() override;
    void start() override;
    void update(float dt) override;

    void Load();
    void Add(bool b);
    void IniciarJejum();
    bool Save();
    void NotificarAgora();
    void Notificar();
    void AcabouJejum();
    // The start button: starts at once, or asks first while a fast runs.
    void PedirInicio();
    void ConfirmarRecomeco();
    void FecharRecomeco();
    // The end button: asks first, then ends the running fast now.
    void PedirEncerrar();
    void EncerrarJejum();
    void FecharEncerrar();

    // The whole hours fasted between `start` and `end`, at most `planned`.
    static int fastedHours(DateTime start, DateTime end, int planned);

private:
    DateTime now() const;
    // "Contam as 3 horas já jejuadas.": what the running fast will count if it ends now.
    std::string fastedSoFar(DateTime when) const;
    void showIdle();
    void showHours();
    // The running fast stops counting at `when`: the hour total keeps only the hours fasted until then, and
    // its reminders are cancelled.
    void cutRunningFast(DateTime when);
    // The hour total once the running fast stops counting at `when`.
    int hoursAfterCut(DateTime when) const;
    // The last fast, `inicio_` to `TempoParaEncerrar` counting `horasContadas_`, into the history once it is over.
    void recordEndedFast();
    void recordFast(const JejumManager& fast);

    bool lastStarted_ = false;  // a fast has been saved: the idle screen says it was concluded
    bool endedEarly_ = false;   // the last fast was ended on this visit before its time
    DateTime inicio_;           // start of the running or last fast
    int horasContadas_ = 0;     // the hours the running or last fast adds to the total
    bool runningSeen_ = false;  // a frame of this visit saw the fast running
};

}  // namespace quorane
