#pragma once
// The record classes kept in the app data folder. Each file holds one root record, written whole and read
// whole. Fields are in declaration order, which is also their order in the files. A field that was never
// set holds zero, false, null or the earliest date; a list stays null until its screen assigns one.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/records/historico_records.h"
#include "core/records/marcadores.h"
#include "core/records/record_types.h"
#include "platform/datetime.h"

namespace quorane {

// One fast ("/Jejum.dat").
struct JejumManager {
    DateTime Inicio;
    DateTime Termino;
    std::int32_t horas = 0;
    std::int32_t totalJejum = 0;
    std::int32_t totalHoras = 0;
    friend bool operator==(const JejumManager&, const JejumManager&) = default;
};

// Prayer totals ("/Oracao.dat").
struct MomentPray {
    std::int32_t total = 0;
    TimeSpan horas;
    TimeSpan record;
    DateTime last;
    friend bool operator==(const MomentPray&, const MomentPray&) = default;
};

// Meditation totals ("/Meditation.dat"); the last two fields are in the other order than MomentPray's.
struct MomentMed {
    std::int32_t total = 0;
    TimeSpan horas;
    DateTime last;
    TimeSpan record;
    friend bool operator==(const MomentMed&, const MomentMed&) = default;
};

// One diary note.
struct Note {
    OptString titulo;
    OptString texto;
    std::int32_t idColor = 0;
    DateTime data;
    friend bool operator==(const Note&, const Note&) = default;
};

// The diary ("/Notas.dat").
struct ListaNotas {
    OptList<Note> notas;
    friend bool operator==(const ListaNotas&, const ListaNotas&) = default;
};

// One person to pray for.
struct Nomes {
    OptString nome;
    OptString pedido;
    OptString pathPhoto;
    std::int32_t prayers = 0;
    DateTime ultimaOracao;
    friend bool operator==(const Nomes&, const Nomes&) = default;
};

// The names book ("/Livro.dat").
struct Lista {
    OptList<Nomes> nomes;
    friend bool operator==(const Lista&, const Lista&) = default;
};

// One goal.
struct Goals {
    OptString title;
    OptString texto;
    OptString pathPhoto;
    bool Concluida = false;
    std::int32_t prayers = 0;
    DateTime ultimaOracao;
    friend bool operator==(const Goals&, const Goals&) = default;
};

// The goals ("/Metas.dat").
struct ListaMetas {
    OptList<Goals> metas;
    friend bool operator==(const ListaMetas&, const ListaMetas&) = default;
};

// One clock of purposes.
struct RelogioOracao {
    std::int32_t intervalo = 0;
    DateTime data;
    OptList<OptString> nomes;
    OptList<bool> check;
    friend bool operator==(const RelogioOracao&, const RelogioOracao&) = default;
};

// The prayer clock ("/relogio.dat").
struct RelogioList {
    RelogioOracao Proposito;
    friend bool operator==(const RelogioList&, const RelogioList&) = default;
};

// General app state ("/Manager.dat").
struct Geral {
    DateTime ViewStory;
    bool Transitions = false;
    friend bool operator==(const Geral&, const Geral&) = default;
};

// Reading progress ("/Leitura.dat").
struct Read {
    OptList<std::int32_t> lista;
    friend bool operator==(const Read&, const Read&) = default;
};

// Any root record, that is the content of one record file.
using AnyRecord = std::variant<JejumManager, MomentPray, MomentMed, ListaNotas, Lista, ListaMetas, RelogioList, Geral,
                               Read, ListaMarcadores, Historico>;

// The class name of the root record ("ListaNotas").
std::string recordClassName(const AnyRecord& record);

}  // namespace quorane
