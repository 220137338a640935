#pragma once
// What the statistics show of the history of practice: the current and the best streak of days with any
// practice, the minutes of each day of the last 12 weeks (a calendar, Sunday to Saturday) and of each of
// those weeks. A day is a day of the local clock, as the history's times are. Built in one pass over the
// history: each practice is counted on the day it began.
#include <array>
#include <cstdint>
#include <vector>

#include "core/records/records.h"

namespace quorane {

class ResumoHistorico {
public:
    static constexpr int kSemanas = 12;
    static constexpr int kDias = 7 * kSemanas;
    static constexpr int kTipos = 4;  // prayer, fast, meditation, breathing (Pratica::tipo)

    ResumoHistorico(const std::vector<Pratica>& praticas, DateTime hoje);

    // Days in a row with a practice, up to today; while today has none yet, up to yesterday.
    int sequenciaAtual() const { return atual_; }
    // The longest such run in the whole history.
    int melhorSequencia() const { return melhor_; }

    // The calendar's first day: the Sunday eleven weeks before this week's.
    DateTime primeiroDia() const { return primeiro_; }
    // Day i of the calendar (0 .. kDias - 1, by weeks: i / 7 the week, i % 7 the weekday).
    bool futuro(int i) const { return i > hoje_; }
    bool praticou(int i) const { return i >= 0 && i < kDias && praticou_[std::size_t(i)]; }
    std::int64_t minutosDoDia(int i) const { return i >= 0 && i < kDias ? dia_[std::size_t(i)] : 0; }
    int indiceDeHoje() const { return hoje_; }
    // Minutes of week w (0 the oldest, kSemanas - 1 this one).
    std::int64_t minutosDaSemana(int w) const;
    // The part of them of one kind of practice (a kind the app does not know counts with none).
    std::int64_t minutosDaSemana(int w, int tipo) const;
    // Every minute of the 12 weeks.
    std::int64_t minutosTotais() const;

private:
    int atual_ = 0, melhor_ = 0;
    DateTime primeiro_;
    int hoje_ = 0;  // today's place in the calendar
    std::array<std::int64_t, kDias> dia_{};
    std::array<bool, kDias> praticou_{};
    std::array<std::array<std::int64_t, kTipos>, kSemanas> semanaTipo_{};
};

}  // namespace quorane
