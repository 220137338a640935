#pragma once
// The history of practice ("/Historico.dat"): one entry for each prayer session, fast, meditation and
// breathing exercise, appended as each one ends. The totals of the practices live in their own files; the
// history says on which days, and for how long.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/datetime.h"

namespace quorane {

// One practice.
struct Pratica {
    DateTime data;  // when it began, on the local clock
    // What it was: 0 prayer, 1 fast, 2 meditation, 3 breathing exercise.
    std::int32_t tipo = 0;
    std::int32_t minutos = 0;  // how long it lasted, in whole minutes
    friend bool operator==(const Pratica&, const Pratica&) = default;
};

// The history, in the order the practices ended.
struct Historico {
    std::optional<std::vector<Pratica>> praticas;
    friend bool operator==(const Historico&, const Historico&) = default;
};

}  // namespace quorane
