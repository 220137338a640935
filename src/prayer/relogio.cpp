#include "prayer/relogio.h"

#include "prayer/relogio_parts.h"

#include <algorithm>
#include <optional>

#include "core/app_channel.h"
#include "core/manager.h"
#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "scripture/scripture.h"

namespace quorane {

using namespace relogio;

// The preset goes in before awake runs, so it stays in force when the set-up supplies no interval.
PropositoRelogio::PropositoRelogio() { lista.Proposito.intervalo = kPresetModel; }
PropositoRelogio::~PropositoRelogio() = default;

void PropositoRelogio::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast);
    // The set-up supplies `lista` as JSON ({"Proposito": {"intervalo": 6}}); the driver sees the clock itself.
    r.field("lista", listaSetup_);
    r.field("Abas", Abas);
    r.field("idAba", idAba);
    r.field("titles", titles);
    r.field("count", count);
    r.field("idAtual", idAtual);
    r.field("Database", Database);
    r.field("texto", texto);
    r.field("id", id);
    r.field("parentBoxes", parentBoxes);
    r.field("DataRelogioTxt", DataRelogioTxt);
    r.field("HoraRelogioTxt", HoraRelogioTxt);
    r.field("Radial", Radial);
    r.field("AreaTextoCircle", AreaTextoCircle);
    r.field("AreaCheckCircle", AreaCheckCircle);
    r.field("TextPainelAcabou", TextPainelAcabou);
    r.field("parentMotivos", parentMotivos);
    r.field("parentModelos", parentModelos);
    r.field("textoUltimaAba", textoUltimaAba);
    r.field("TitleTop", TitleTop);
    r.field("AvisoLembretes", AvisoLembretes);
    r.field("PromessaLembretes", PromessaLembretes);
    r.field("painelCriar", painelCriar);
    r.field("PainelAcabou", PainelAcabou);
    r.field("PainelDelete", PainelDelete);
    r.field("PainelOrar", PainelOrar);
    r.field("BoxSelect", BoxSelect);
    r.field("BoxUnselect", BoxUnselect);
    r.field("Feito", Feito);
    r.field("Falha", Falha);
    r.op("Load", &PropositoRelogio::Load);
    r.op("SetModelo", [](PropositoRelogio& p, std::optional<int> i) { p.SetModelo(i.value_or(kPresetModel)); });
    r.op("Comecar", &PropositoRelogio::Comecar);
    r.field("comecaHoje", comecaHoje);
    r.op("SetAbaCriar", &PropositoRelogio::SetAbaCriar);
    r.op("Output", &PropositoRelogio::Output);
    r.op("Iniciar", &PropositoRelogio::Iniciar);
    // A reminder at a time given in ISO form; a time that does not read sends none.
    r.op("Notificar", [](PropositoRelogio& p, const std::string& iso) {
        if (auto t = DateTime::parseIso(iso)) p.Notificar(*t);
    });
    r.op("Save", &PropositoRelogio::Save);
    r.op("Marcar", &PropositoRelogio::Marcar);
    r.op("Orar", &PropositoRelogio::Orar);
    r.op("ApenasMarcar", &PropositoRelogio::ApenasMarcar);
    r.op("FecharOrar", &PropositoRelogio::FecharOrar);
    r.op("OpenPainelAcabou", &PropositoRelogio::OpenPainelAcabou);
    r.op("OpenPainelDelete", &PropositoRelogio::OpenPainelDelete);
    r.op("Deletar", &PropositoRelogio::Deletar);
    r.op("Voltar", &PropositoRelogio::Voltar);
    r.op("Editar", &PropositoRelogio::Editar);
    r.op("TocarHorario", &PropositoRelogio::TocarHorario);
}

void PropositoRelogio::showState(StateView& s) {
    // The clock itself, in the place of its set-up value.
    s.value("lista", [this] { return recordJson(AnyRecord{lista}); });
}

// Takes over only the interval from the set-up's JSON, and only when it is an integer. It has to
// happen before start, because Load passes this interval to SetModelo when there is no saved
// record.
void PropositoRelogio::awake() {
    findHub();
    const auto& setup = listaSetup_;
    if (setup.is_object() && setup.contains("Proposito") && setup["Proposito"].is_object()) {
        const auto& p = setup["Proposito"];
        if (p.contains("intervalo") && p["intervalo"].is_number_integer()) lista.Proposito.intervalo = p["intervalo"];
    }
}

void PropositoRelogio::start() {
    // The promise of a reminder at each hour holds only while the app is open where the device says so,
    // and not at all where no notification service shows them.
    const platform::Notifications& notifications = *services().notifications;
    if (!notifications.available()) {
        static const char* const none[3] = {
            "Este aparelho não mostra notificações: os lembretes não vão aparecer. Volte ao app em cada horário.",
            "This device shows no notifications: no reminder will appear. Come back to the app at each hour.",
            "Este dispositivo no muestra notificaciones: no aparecerán recordatorios. Vuelve a la app en cada horario."};
        text(PromessaLembretes, none[language()]);
        show(AvisoLembretes, false);
    } else {
        show(AvisoLembretes, !notifications.scheduledWhileClosed());
    }
    Load();
    showTitle(idAba);
    incomingTransition();
}

DateTime PropositoRelogio::now() const { return services().clock->now(); }

// The slots of the clock's day: from midnight, the day's hours divided by the interval (a 5-hour clock has
// 0h, 5h, 10h and 15h); from a later hour, every slot from that hour that still falls within the day.
int PropositoRelogio::slotCount(const RelogioOracao& clock) {
    if (clock.intervalo <= 0) return 0;
    const int start = std::clamp(clock.data.hour(), 0, 23);
    if (start == 0) return 24 / clock.intervalo;
    return (24 - start + clock.intervalo - 1) / clock.intervalo;
}

// Counts from the clock's start, which SetModelo puts at midnight: with an interval of 6, slot 3
// is 0h + 18 hours, so 18.
int PropositoRelogio::slotHour(const RelogioOracao& clock, int i) {
    return clock.data.addHours(double(clock.intervalo) * i).hour();
}

std::string PropositoRelogio::reminderText(int hour) {
    if (hour == 0) return "Meia-noite";
    if (hour == 12) return "Meio-dia";
    return label(hour);
}

// Compares dates without the time of day, since a clock covers a single date. A clock dated the
// 10th is Before on the 9th, Today for the whole of the 10th and After from the 11th on.
PropositoRelogio::Day PropositoRelogio::dayOf(const RelogioOracao& clock) const {
    const DateTime today = now().date(), day = clock.data.date();
    if (today == day) return Day::Today;
    return today > day ? Day::After : Day::Before;
}

const std::vector<std::string>& PropositoRelogio::purposes() {
    if (manager) return manager->scripture().prayerPurposes();
    if (!ownScripture_) {
        ScripturePaths paths;
        paths.purposes = Database;
        ownScripture_ = std::make_unique<Scripture>(*services().resources, *services().xml, *services().log, paths);
    }
    return ownScripture_->prayerPurposes();
}

}  // namespace quorane
