#pragma once
// The statistics screen: totals of fasting, prayer and meditation, and the achievements pending and reached.
#include "core/screen.h"
#include "platform/datetime.h"

namespace quorane {

class Stats final : public Screen {
    QUORANE_BEHAVIOUR(Stats)
public:
    int totalJejum = 0;
    int totalHoras = 0;
    int totalPray = 0;
    int totalMed = 0;
    TimeSpan HorasPray;
    TimeSpan HorasMed;

    std::vector<int> OracaoMin, OracaoQtd, JejumHora, JejumQtd, MeditationMin, MeditationQtd;
    std::vector<std::string> selos;

    Element* TotalJejumTxt = nullptr;
    Element* TotalHorasJejumTxt = nullptr;
    Element* TotalPray = nullptr;
    Element* TotalHoraPray = nullptr;
    Element* TotalMed = nullptr;
    Element* TotalHoraMed = nullptr;
    Element* parentPendente = nullptr;
    Element* parentConcluidos = nullptr;
    std::vector<Element*> Divisor;
    Element* box = nullptr;
    Color trophyOn{0.88f, 0.66f, 0.23f, 1};
    Color trophyOff{0.75f, 0.75f, 0.78f, 1};

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void Dados();

    // "45 min", "01h05", "26h10".
    static std::string timeText(TimeSpan span);

private:
    void reachedFirst();
};

}  // namespace quorane
