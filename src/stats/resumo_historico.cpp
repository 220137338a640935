/*
 * Places each practice on its local day, once in the 84-cell calendar that the week and total
 * queries later sum, and once in a plain list of days that gives the streaks. The constructor does
 * all the work, so the queries only read finished tables. The calendar ends with today's week,
 * while the best streak looks at every day in the list.
 */
#include "stats/resumo_historico.h"

#include <algorithm>

namespace quorane {
namespace {

std::int64_t dayNumber(DateTime t) { return t.ticks / kTicksPerDay; }

}  // namespace

ResumoHistorico::ResumoHistorico(const std::vector<Pratica>& praticas, DateTime hoje) {
    const std::int64_t today = dayNumber(hoje);
    // On a Wednesday (3) this is 77 + 3 = 80, so cells 81 to 83 are still ahead.
    hoje_ = 7 * (kSemanas - 1) + hoje.dayOfWeek();
    const std::int64_t first = today - hoje_;
    primeiro_ = DateTime{first * kTicksPerDay, DateTimeKind::Local};

    std::vector<std::int64_t> days;
    days.reserve(praticas.size());
    for (const Pratica& p : praticas) {
        const std::int64_t d = dayNumber(p.data);
        days.push_back(d);
        if (d >= first && d <= today) {
            const auto i = std::size_t(d - first);
            // Negative minutes add nothing, yet the day still counts as practised.
            const std::int64_t m = std::max<std::int64_t>(0, p.minutos);
            dia_[i] += m;
            praticou_[i] = true;
            if (p.tipo >= 0 && p.tipo < kTipos) semanaTipo_[i / 7][std::size_t(p.tipo)] += m;
        }
    }
    // The history is appended in order, so the days are nearly sorted already.
    std::sort(days.begin(), days.end());
    // Two practices on one day must become one entry, or the second would reset the run to 1.
    days.erase(std::unique(days.begin(), days.end()), days.end());

    int run = 0;
    for (std::size_t k = 0; k < days.size(); ++k) {
        run = (k > 0 && days[k] == days[k - 1] + 1) ? run + 1 : 1;
        melhor_ = std::max(melhor_, run);
    }
    // The run that reaches today, or yesterday while today has nothing yet.
    auto upTo = std::upper_bound(days.begin(), days.end(), today);
    // Days dated after today are passed over here.
    if (upTo != days.begin()) {
        auto k = std::prev(upTo);
        if (*k == today || *k == today - 1) {
            atual_ = 1;
            while (k != days.begin() && *std::prev(k) == *k - 1) {
                ++atual_;
                --k;
            }
        }
    }
}

std::int64_t ResumoHistorico::minutosDaSemana(int w) const {
    if (w < 0 || w >= kSemanas) return 0;
    std::int64_t sum = 0;
    for (int d = 0; d < 7; ++d) sum += dia_[std::size_t(7 * w + d)];
    return sum;
}

std::int64_t ResumoHistorico::minutosDaSemana(int w, int tipo) const {
    if (w < 0 || w >= kSemanas || tipo < 0 || tipo >= kTipos) return 0;
    return semanaTipo_[std::size_t(w)][std::size_t(tipo)];
}

std::int64_t ResumoHistorico::minutosTotais() const {
    std::int64_t sum = 0;
    for (std::int64_t m : dia_) sum += m;
    return sum;
}

}  // namespace quorane
