#pragma once
// Appends the practices to the history ("/Historico.dat"): each prayer session, fast, meditation and
// breathing exercise once, as it ends. The file is read, the entry added and the file replaced whole
// (atomically); an entry whose save failed waits in the data hub and goes with the next one.
#include <cstdint>

#include "core/records/records.h"
#include "platform/result.h"
#include "platform/services.h"

namespace quorane {

class Manager;

class RegistroHistorico {
public:
    enum Tipo : std::int32_t { kOracao = 0, kJejum = 1, kMeditacao = 2, kRespiracao = 3 };

    RegistroHistorico(platform::Services& services, Manager* hub) : s_(services), hub_(hub) {}

    // Appends a practice that began at `inicio` and lasted `duracao`.
    Result<void> registrar(Tipo tipo, DateTime inicio, TimeSpan duracao);
    // Appends the last fast once it is over (its end has passed), with the hours it counts, unless the
    // history already holds it: a fast is known by the moment it began. Nothing to do is a success.
    Result<void> registrarJejum(const JejumManager& jejum, DateTime agora);

    // The whole minutes of a span, to the nearest (30 s count as a minute), never below 0.
    static std::int32_t minutos(TimeSpan duracao);
    // True when the history, or what waits to be saved, holds the fast that began at `inicio`.
    static bool temJejum(const std::vector<Pratica>& praticas, DateTime inicio);

private:
    Result<void> salvar(Pratica nova);

    platform::Services& s_;
    Manager* hub_;
};

}  // namespace quorane
