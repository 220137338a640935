/*
 * Fills a registry supplied by the caller with the behaviour classes of the app's areas: calm,
 * core, prayer, records, scripture and stats. In main.cpp both the windowed app and the script
 * command create a registry, pass it through here and then hand it to their backend, so the two
 * run on the same set of classes.
 */
#include "app/app.h"
#include "calm/breathe.h"
#include "calm/cards.h"
#include "calm/chat.h"
#include "calm/meditations.h"
#include "calm/music_player.h"
#include "calm/sky.h"
#include "core/home.h"
#include "core/intro.h"
#include "core/lembrete_diario.h"
#include "core/manager.h"
#include "core/notices.h"
#include "core/plugin.h"
#include "prayer/fasting.h"
#include "prayer/pray.h"
#include "prayer/relogio.h"
#include "records/diario.h"
#include "records/livro.h"
#include "records/metas.h"
#include "scripture/aviso_idioma.h"
#include "scripture/biblia.h"
#include "scripture/busca_biblia.h"
#include "scripture/escolher_biblia.h"
#include "scripture/leitura.h"
#include "scripture/marcadores.h"
#include "scripture/marcas_biblia.h"
#include "scripture/oferta_biblia.h"
#include "scripture/promessas.h"
#include "stats/stats.h"

namespace quorane {

// The caller owns the registry and nothing is kept here, so each new registry gets the same list.
// It is filled before the backend starts running. A line passes only the type, with no name or
// instance beside it.
void registerAppBehaviours(BehaviourRegistry& registry) {
    registry.add<Manager>();
    registry.add<IntroManager>();
    registry.add<Idioma>();
    registry.add<AvisoIdioma>();
    registry.add<OfertaBiblia>();
    registry.add<HomeManager>();
    registry.add<Plugin>();
    registry.add<Recados>();
    registry.add<Credits>();
    registry.add<Email>();
    registry.add<LembreteDiario>();
    registry.add<Stats>();
    registry.add<Promessas>();
    registry.add<AlertaJejum>();
    registry.add<Pray>();
    registry.add<PropositoRelogio>();
    registry.add<Leitura>();
    registry.add<Biblia>();
    registry.add<MarcasBiblia>();
    registry.add<Marcadores>();
    registry.add<BuscaBiblia>();
    registry.add<EscolherBiblia>();
    registry.add<Chat>();
    registry.add<Cards>();
    registry.add<Sky>();
    registry.add<Breathe>();
    registry.add<Diario>();
    registry.add<Meditations>();
    registry.add<MusicPlayer>();
    registry.add<Livro>();
    registry.add<Metas>();
}

}  // namespace quorane
