#pragma once
// The marks on Bible verses ("/Marcadores.dat"): bookmarks and highlights, each on one verse or on a run of
// verses of one chapter, with the Bible it was made in. Field order is the order in the file.
#include <cstdint>

#include "core/records/record_types.h"
#include "platform/datetime.h"

namespace quorane {

// One mark.
struct Marcador {
    OptString idBiblia;      // the Bible it was made in: its name and language, "Almeida|pt"
    OptString nomeBiblia;    // that Bible's name as shown ("Almeida")
    std::int32_t livro = 0;  // book number, 1 to 66
    std::int32_t capitulo = 0;
    std::int32_t versiculo = 0;  // the first verse
    std::int32_t ate = 0;        // the last verse, the first one again for a single verse
    std::int32_t tipo = 0;       // 0 a bookmark, 1 a highlight
    std::int32_t cor = 0;        // a highlight's colour, 1 to 5; 0 for a bookmark
    DateTime data;               // when it was made
    OptString texto;             // the verses' text as that Bible gave it
    friend bool operator==(const Marcador&, const Marcador&) = default;
};

// Every mark, in the order they were made.
struct ListaMarcadores {
    OptList<Marcador> marcadores;
    friend bool operator==(const ListaMarcadores&, const ListaMarcadores&) = default;
};

}  // namespace quorane
