// The prayer clock's wizard: the model and start chosen, the purposes drawn and edited, the clock saved
// with its reminders.
#include <algorithm>

#include "core/app_channel.h"
#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "prayer/relogio.h"
#include "prayer/relogio_parts.h"

namespace quorane {

using namespace relogio;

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
    // The clock is written first: one that cannot be saved arms no reminder, and those armed before stay.
    if (!Save()) return;
    services().notifications->cancelTagged(kReminderTag);
    const RelogioOracao& clock = lista.Proposito;
    const int n = slotCount(clock);
    for (int i = 0; i < n; ++i) Notificar(clock.data.addHours(double(clock.intervalo) * i));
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

}  // namespace quorane
