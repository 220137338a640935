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

int PropositoRelogio::slotHour(const RelogioOracao& clock, int i) {
    return clock.data.addHours(double(clock.intervalo) * i).hour();
}

std::string PropositoRelogio::reminderText(int hour) {
    if (hour == 0) return "Meia-noite";
    if (hour == 12) return "Meio-dia";
    return label(hour);
}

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

void PropositoRelogio::Load() {
    auto& s = services();
    std::optional<RelogioList> read;
    // A file that cannot be decoded is kept aside by the reader; the screen then starts afresh.
    read = RecordFile<RelogioList>(s).load();
    if (!read) {
        s.log->line("Nenhum iniciado");
        SetModelo(lista.Proposito.intervalo);
        animatorOf(painelCriar).setBool("On", true);
        if (manager) manager->Relogio = false;
        return;
    }
    lista = std::move(*read);
    const RelogioOracao& clock = lista.Proposito;

    if (parentBoxes) {
        for (auto& b : parentBoxes->children) {
            Element* box = b.get();
            paint(cardOf(box), BoxUnselect);
            show(actionOf(box), false);
            text(cardText(box, 0), "");
            text(cardText(box, 1), "");
            for (Element* e : {dotOf(box), connectorOf(box)}) {
                show(e, true);
                paint(e, BoxUnselect);
            }
            box->setActive(false);
        }
    }

    const int n = slotCount(clock);
    const Day day = dayOf(clock);
    const int H = now().hour();
    auto checked = [&clock](int i) {
        return clock.check && std::size_t(i) < clock.check->size() && (*clock.check)[std::size_t(i)];
    };
    count = 0;
    for (int i = 0; i < n; ++i) {
        Element* box = parentBoxes ? parentBoxes->child(std::size_t(i)) : nullptr;
        const int h = slotHour(clock, i);
        if (box) {
            box->name = std::to_string(i);
            box->setActive(true);
        }
        text(cardText(box, 0), label(h));
        const bool named = clock.nomes && std::size_t(i) < clock.nomes->size();
        text(cardText(box, 1), named ? (*clock.nomes)[std::size_t(i)].value_or("") : "");
        auto marker = [&](const Color& c) {
            paint(dotOf(box), c);
            paint(connectorOf(box), c);
        };
        if (day == Day::Today) {
            if (H > h) {
                ++count;
                marker(checked(i) ? Feito : Falha);
            } else if (H == h) {
                if (checked(i)) {
                    ++count;
                    show(actionOf(box), false);
                    marker(Feito);
                    paint(cardOf(box), BoxUnselect);
                } else {
                    show(actionOf(box), true);
                    paint(dotOf(box), BoxSelect);
                    paint(cardOf(box), BoxSelect);
                }
            }
        } else if (day == Day::After) {
            marker(checked(i) ? Feito : Falha);
        }
        if (i == n - 1) show(connectorOf(box), false);
    }

    text(DataRelogioTxt, clock.data.format("dd/MM"));
    if (Radial) {
        Radial->setHasFill(true);
        Radial->setFill(n > 0 ? float(count) / float(n) : 0.f);
    }
    text(HoraRelogioTxt, count < n ? label(slotHour(clock, count)) : "");
    show(AreaTextoCircle, true);
    show(AreaCheckCircle, false);

    Animator& acabou = animatorOf(PainelAcabou);
    switch (day) {
    case Day::Today:
        acabou.setBool("Open", false);
        if ((n > 0 && checked(n - 1)) || count == n) showCompleted();
        if (manager) manager->Relogio = true;
        break;
    case Day::After:
        acabou.setBool("Open", true);
        showCompleted();
        text(TextPainelAcabou, "Seu último <b>relógio de oração</b> foi finalizado em " + clock.data.format("dd/MM"));
        if (manager) manager->Relogio = false;
        break;
    case Day::Before:
        acabou.setBool("Open", !acabou.getBool("Open"));
        text(TextPainelAcabou,
             "Seu <b>relógio de oração</b> iniciará em " + clock.data.format("dd/MM") +
                 (clock.data.hour() == 0 ? std::string(" à meia-noite") : " às " + label(clock.data.hour())));
        if (manager) manager->Relogio = false;
        break;
    }
    animatorOf(painelCriar).setBool("On", false);
}

void PropositoRelogio::showCompleted() {
    if (Radial) {
        Radial->setHasFill(true);
        Radial->setFill(1);
    }
    text(HoraRelogioTxt, "");
    text(DataRelogioTxt, "");
    show(AreaTextoCircle, false);
    show(AreaCheckCircle, true);
}

}  // namespace quorane
