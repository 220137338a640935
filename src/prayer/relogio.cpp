#include "prayer/relogio.h"

#include <algorithm>
#include <charconv>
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
namespace {

constexpr int kPresetModel = 6;
// The clock's reminders carry this tag: creating or deleting a clock cancels those only, so a running
// fast keeps its end reminder.
constexpr const char* kReminderTag = "relogio";

// The parts of a slot box of the face.
Element* dotOf(Element* box) { return box && box->child(0) ? box->child(0)->child(0) : nullptr; }
Element* connectorOf(Element* box) { return box && box->child(0) ? box->child(0)->child(1) : nullptr; }
Element* cardOf(Element* box) { return box && box->child(1) ? box->child(1)->child(0) : nullptr; }
Element* actionOf(Element* box) { return cardOf(box) ? cardOf(box)->child(0) : nullptr; }
Element* cardText(Element* box, std::size_t i) {
    Element* card = cardOf(box);
    return card && card->child(1) ? card->child(1)->child(i) : nullptr;
}
// The parts of a purpose row of the wizard.
Element* rowLabel(Element* row) { return row && row->child(0) ? row->child(0)->child(0) : nullptr; }
Element* rowField(Element* row) { return row && row->child(0) ? row->child(0)->child(1) : nullptr; }

void paint(Element* e, const Color& c) {
    if (e) e->setColor(c);
}
void show(Element* e, bool on) {
    if (e) e->setActive(on);
}
void text(Element* e, const std::string& t) {
    if (e) e->setText(t);
}

// The child of `parent` that holds `e` (or is `e`), or nullptr when `e` is not under `parent`.
Element* childHolding(Element* parent, Element* e) {
    for (; e && parent; e = e->parent)
        if (e->parent == parent) return e;
    return nullptr;
}

std::optional<int> nameNumber(const std::string& name) {
    int v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return v;
}

std::string label(int hour) { return std::to_string(hour) + "h"; }

}  // namespace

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

void PropositoRelogio::SetModelo(int i) {
    RelogioOracao& clock = lista.Proposito;
    std::vector<OptString> nomes;
    std::vector<bool> check;
    // Today from the next whole hour while one is left in the day, else tomorrow from midnight.
    const int next = now().hour() + 1;
    comecaHoje = comecaHoje && next < 24;
    clock.data = comecaHoje ? now().date().addHours(next) : now().date().addDays(1);
    clock.intervalo = i;
    const int n = slotCount(clock);

    // n distinct purposes in random order. When the areas hold fewer distinct texts than slots, the slots
    // beyond them take repeats rather than drawing for ever.
    const std::vector<std::string>& areas = purposes();
    std::vector<std::string> distinct = areas;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    auto& random = *services().random;
    auto taken = [&nomes](const std::string& t) {
        return std::find(nomes.begin(), nomes.end(), OptString(t)) != nomes.end();
    };
    for (int k = 0; k < n; ++k) {
        if (areas.empty()) {
            nomes.emplace_back(std::string());
            continue;
        }
        const bool mustDiffer = std::size_t(k) < distinct.size();
        std::string pick = areas[std::size_t(random.range(0, int(areas.size())))];
        while (mustDiffer && taken(pick)) pick = areas[std::size_t(random.range(0, int(areas.size())))];
        nomes.emplace_back(pick);
    }

    if (parentMotivos) {
        for (auto& row : parentMotivos->children) {
            if (Element* field = rowField(row.get())) {
                field->setInteractable(false);
                field->setText("");
            }
            row->setActive(false);
        }
    }
    for (int k = 0; k < n; ++k) {
        check.push_back(false);
        Element* row = parentMotivos ? parentMotivos->child(std::size_t(k)) : nullptr;
        if (!row) continue;
        row->name = std::to_string(k);
        text(rowLabel(row), label(slotHour(clock, k)));
        row->setActive(true);
        if (Element* field = rowField(row)) field->setText(nomes[std::size_t(k)].value_or(""));
    }
    clock.nomes = std::move(nomes);
    clock.check = std::move(check);
    markModel(i);
    showStart();
}

void PropositoRelogio::Comecar(bool today) {
    comecaHoje = today;
    SetModelo(lista.Proposito.intervalo);
}

// The two starts, the chosen one highlighted; today's is offered while an hour is left in the day.
void PropositoRelogio::showStart() {
    const int next = now().hour() + 1;
    if (Element* hoje = scenes().findElement("btnHoje")) {
        hoje->setActive(next < 24);
        hoje->setColor(comecaHoje ? BoxSelect : BoxUnselect);
        if (Element* t = hoje->child(0)) t->setText("Hoje, desde " + label(next));
    }
    if (Element* amanha = scenes().findElement("btnAmanha")) amanha->setColor(comecaHoje ? BoxUnselect : BoxSelect);
}

std::string PropositoRelogio::startText() const {
    const RelogioOracao& clock = lista.Proposito;
    if (clock.data.date() == now().date())
        return "Seu Relógio de Oração começará hoje (" + clock.data.format("dd/MM") + ") às " + label(clock.data.hour()) +
               ".";
    return "Seu Relógio de Oração começará amanhã (" + now().addDays(1).format("dd/MM") + ") a partir da meia-noite.";
}

// The chosen model's button takes the highlight colour.
void PropositoRelogio::markModel(int i) {
    if (!parentModelos) return;
    for (auto& b : parentModelos->children) b->setColor(nameNumber(b->name) == i ? BoxSelect : BoxUnselect);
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

void PropositoRelogio::SetAbaCriar(bool b) {
    const int a = animatorOf(Abas).getInteger("idAba");
    if (b) {
        if (a <= 1) ++idAba;
    } else if (a <= 0) {
        LoadScene("Home");
    } else {
        --idAba;
    }
    animatorOf(Abas).setInteger("idAba", idAba);
    if (idAba == 2) text(textoUltimaAba, startText());
    showTitle(idAba);
}

// The wizard tab's title: the set-up's Portuguese one, or its English or Spanish counterpart.
void PropositoRelogio::showTitle(int tab) {
    static const char* const others[2][3] = {{"Model", "Prayers", "Start"}, {"Modelo", "Oraciones", "Iniciar"}};
    if (tab < 0 || std::size_t(tab) >= titles.size()) return;
    const int lang = language();
    text(TitleTop, lang == 0 || tab > 2 ? titles[std::size_t(tab)] : std::string(others[lang - 1][tab]));
}

void PropositoRelogio::Output() {
    RelogioOracao& clock = lista.Proposito;
    if (!clock.nomes || !parentMotivos) return;
    const std::size_t n = clock.nomes->size();
    for (std::size_t k = 0; k < n && k < parentMotivos->childCount(); ++k)
        if (Element* field = rowField(parentMotivos->child(k))) (*clock.nomes)[k] = field->text();
}

void PropositoRelogio::Editar(Element* control) {
    Element* row = childHolding(parentMotivos, control);
    if (Element* field = rowField(row)) {
        field->setInteractable(true);
        scenes().focusInput(*field);
    }
}

void PropositoRelogio::Iniciar() {
    services().notifications->cancelTagged(kReminderTag);
    const RelogioOracao& clock = lista.Proposito;
    const int n = slotCount(clock);
    for (int i = 0; i < n; ++i) Notificar(clock.data.addHours(double(clock.intervalo) * i));
    Save();
}

void PropositoRelogio::Notificar(DateTime horario) {
    auto& s = services();
    texto = reminderText(horario.hour());
    s.log->line("Notificação: " + horario.format("dd/MM/yyyy HH:mm"));
    s.notifications->registerChannel(appChannel());
    platform::Notification note;
    note.title = "Relógio de Oração";
    note.text = texto;
    note.fireTime = horario;
    note.smallIcon = "icon_0";
    note.largeIcon = "icon_1";
    note.tag = kReminderTag;
    id = s.notifications->send(note, appChannel().id);
}

bool PropositoRelogio::Save() {
    // Not written, the clock held stays as it is shown (reading the file again would lose it).
    if (!saveWritten(RecordFile<RelogioList>(services()).save(lista))) return false;
    Load();
    return true;
}

void PropositoRelogio::Marcar(Element* box) {
    Element* slot = childHolding(parentBoxes, box);
    if (!slot) return;
    auto n = nameNumber(slot->name);
    if (!n) return;
    idAtual = *n;
    animatorOf(PainelOrar).setBool("Open", true);
}

// Marks the chosen slot; a slot outside the clock (a stale index) changes nothing.
void PropositoRelogio::markCurrent() {
    RelogioOracao& clock = lista.Proposito;
    const int n = slotCount(clock);
    if (idAtual < 0 || idAtual >= n) return;
    if (!clock.check) clock.check.emplace();
    if (clock.check->size() < std::size_t(n)) clock.check->resize(std::size_t(n), false);
    (*clock.check)[std::size_t(idAtual)] = true;
}

void PropositoRelogio::Orar() {
    markCurrent();
    if (Save()) LoadScene("Santuario");
}

void PropositoRelogio::ApenasMarcar() {
    markCurrent();
    if (!Save()) return;
    Toast("Oração feita", "Graças a Deus!");
    animatorOf(PainelOrar).setBool("Open", false);
}

// A tap on a slot card that cannot be marked says why instead of doing nothing.
void PropositoRelogio::TocarHorario(Element* card) {
    Element* slot = childHolding(parentBoxes, card);
    if (!slot) return;
    auto i = nameNumber(slot->name);
    const RelogioOracao& clock = lista.Proposito;
    if (!i || *i < 0 || *i >= slotCount(clock)) return;
    const int h = slotHour(clock, *i);
    switch (dayOf(clock)) {
    case Day::Before:
        Toast("Ainda não", "Seu relógio começa em " + clock.data.format("dd/MM") + " à meia-noite");
        break;
    case Day::After:
        Toast("Relógio finalizado", "Este relógio terminou em " + clock.data.format("dd/MM"));
        break;
    case Day::Today:
        if (now().hour() < h) Toast("Ainda não", "Este horário começa às " + label(h));
        else if (now().hour() > h) Toast("Horário encerrado", "O horário das " + label(h) + " já passou");
        break;
    }
}

void PropositoRelogio::FecharOrar() { animatorOf(PainelOrar).setBool("Open", false); }

void PropositoRelogio::OpenPainelAcabou() {
    Animator& a = animatorOf(PainelAcabou);
    a.setBool("Open", !a.getBool("Open"));
}

void PropositoRelogio::OpenPainelDelete() {
    Animator& a = animatorOf(PainelDelete);
    a.setBool("Open", !a.getBool("Open"));
}

void PropositoRelogio::Deletar() {
    auto& s = services();
    s.notifications->cancelTagged(kReminderTag);
    RecordFile<RelogioList>(s).remove();
    idAba = 0;
    animatorOf(Abas).setInteger("idAba", 0);
    showTitle(0);
    RelogioOracao& clock = lista.Proposito;
    if (clock.check) clock.check->clear();
    if (clock.nomes) clock.nomes->clear();
    clock.intervalo = kPresetModel;
    animatorOf(PainelAcabou).setBool("Open", false);
    animatorOf(PainelDelete).setBool("Open", false);
    animatorOf(painelCriar).setBool("On", true);
    SetModelo(kPresetModel);
    Load();
}

void PropositoRelogio::Voltar() { LoadScene("Home"); }

}  // namespace quorane
