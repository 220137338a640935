#pragma once
// The statistics screen: totals of fasting, prayer and meditation, and the achievements pending and reached;
// from the history of practice, the current and the best streak of days, a calendar of the last 12 weeks
// shaded by each day's minutes and the minutes of each of those weeks as bars.
#include "core/screen.h"
#include <optional>

#include "core/records/records.h"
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

    // Each value yields one achievement row, in the order given; adding one shifts the titles that
    // later rows take from selos.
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
    // Index 0 heads the pending group and index 1 the reached one.
    std::vector<Element*> Divisor;
    Element* box = nullptr;
    Color trophyOn{0.88f, 0.66f, 0.23f, 1};
    Color trophyOff{0.75f, 0.75f, 0.78f, 1};

    // The history's pictures.
    int sequenciaAtual = 0;
    int melhorSequencia = 0;
    Element* SequenciaAtualTxt = nullptr;   // "5 dias"
    Element* MelhorSequenciaTxt = nullptr;  // "12 dias"
    Element* SequenciaDica = nullptr;       // what today means for the streak
    Element* Dias = nullptr;                // the calendar's squares, by weeks (columns) and weekdays (rows)
    Element* Meses = nullptr;               // the month names over the calendar's columns
    Element* dia = nullptr;                 // template of a square
    Element* mes = nullptr;                 // template of a month name
    Element* Barras = nullptr;              // the minutes of each week
    // Template of a bar: its figure, the bar (a part for each kind of practice, from the bottom: prayer,
    // fast, meditation, breathing) and the week's first day.
    Element* barra = nullptr;
    Element* SemanasTotalTxt = nullptr;     // every minute of the 12 weeks
    // The squares' shades, from no practice to an hour or more; today's square takes `hojeCor` round it.
    std::vector<std::string> tons{"#EDE6DA", "#CBD2EE", "#98A5DA", "#6474B8", "#3F4E8C"};
    Color hojeCor{0.88f, 0.66f, 0.23f, 1};
    Color semanaAtualCor{0.17f, 0.18f, 0.26f, 1};  // the label of this week's bar

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void Dados();

    // "45 min", "01h05", "26h10".
    static std::string timeText(TimeSpan span);
    // The shade of a day of `minutos` (0 none, 1 under 15 min, 2 under 30, 3 under an hour, 4 more).
    static int nivel(bool praticou, long long minutos);

private:
    void reachedFirst();
    // The streaks, the calendar and the bars from the history (and the last fast, once it is over).
    void historico(const std::optional<JejumManager>& fast);
};

}  // namespace quorane
