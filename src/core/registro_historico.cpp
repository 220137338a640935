#include "core/registro_historico.h"

#include <algorithm>
#include <limits>

#include "core/manager.h"
#include "core/records/record_file.h"

namespace quorane {

std::int32_t RegistroHistorico::minutos(TimeSpan duracao) {
    if (duracao.ticks <= 0) return 0;
    const std::int64_t m = (duracao.ticks + kTicksPerMinute / 2) / kTicksPerMinute;
    return std::int32_t(std::min<std::int64_t>(m, std::numeric_limits<std::int32_t>::max()));
}

bool RegistroHistorico::temJejum(const std::vector<Pratica>& praticas, DateTime inicio) {
    // The history keeps the start to the second.
    const std::int64_t second = inicio.ticks / kTicksPerSecond;
    return std::any_of(praticas.begin(), praticas.end(), [&](const Pratica& p) {
        return p.tipo == kJejum && p.data.ticks / kTicksPerSecond == second;
    });
}

Result<void> RegistroHistorico::registrar(Tipo tipo, DateTime inicio, TimeSpan duracao) {
    Pratica p;
    // To the second: what is kept is when, not how precisely the clock told it.
    p.data = DateTime{inicio.ticks - inicio.ticks % kTicksPerSecond, DateTimeKind::Local};
    p.tipo = tipo;
    p.minutos = minutos(duracao);
    return salvar(p);
}

Result<void> RegistroHistorico::registrarJejum(const JejumManager& jejum, DateTime agora) {
    // No fast was ever saved, or the last one still runs.
    if (jejum.Inicio.ticks == 0 || jejum.Termino > agora) return {};
    if (hub_ && temJejum(hub_->historicoPendente, jejum.Inicio)) return {};
    if (auto historico = RecordFile<Historico>(s_).load(); historico && historico->praticas)
        if (temJejum(*historico->praticas, jejum.Inicio)) return {};
    return registrar(kJejum, jejum.Inicio, TimeSpan{std::int64_t(std::max(0, jejum.horas)) * kTicksPerHour});
}

Result<void> RegistroHistorico::salvar(Pratica nova) {
    const RecordFile<Historico> file(s_);
    // A file that cannot be read is kept aside by load(); the history goes on in a new one.
    Historico historico = file.load().value_or(Historico{});
    if (!historico.praticas) historico.praticas.emplace();
    std::vector<Pratica> novas;
    if (hub_) novas = hub_->historicoPendente;
    novas.push_back(nova);
    historico.praticas->insert(historico.praticas->end(), novas.begin(), novas.end());
    auto saved = file.save(historico);
    if (hub_) {
        if (saved) hub_->historicoPendente.clear();
        else hub_->historicoPendente = std::move(novas);
    }
    return saved;
}

}  // namespace quorane
