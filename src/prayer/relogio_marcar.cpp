// The prayer clock's slots marked as prayed, the panels over the clock and its deletion.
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

// Chooses the slot that Orar or ApenasMarcar will mark and opens PainelOrar; nothing is marked or
// saved yet. The element passed may lie anywhere inside a slot box, so the search climbs to the
// box itself, whose name Load set to the slot's index.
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
    // Marks may be missing or fewer than the slots; the new entries start as not prayed and
    // existing ones are kept.
    if (clock.check->size() < std::size_t(n)) clock.check->resize(std::size_t(n), false);
    (*clock.check)[std::size_t(idAtual)] = true;
}

// The scene changes only after the mark is written; if saving fails the screen stays, with the
// mark held in lista.
void PropositoRelogio::Orar() {
    markCurrent();
    if (Save()) LoadScene("Santuario");
}

void PropositoRelogio::ApenasMarcar() {
    markCurrent();
    // On failure the panel stays open, and choosing again repeats the same mark and the save.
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
        // During the slot's own hour neither branch applies: at 12h a tap on 18h says it has not
        // begun, one on 6h that it is over, and one on 12h shows no toast.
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
    // A clock whose file cannot be deleted stays, with its reminders, and the toast says so.
    if (!RecordFile<RelogioList>(s).remove()) {
        Toast("Atenção", "Não foi possível apagar o relógio. Tente de novo.");
        return;
    }
    s.notifications->cancelTagged(kReminderTag);
    // idAba and the animator's integer are reset together because SetAbaCriar relies on both to
    // move between tabs.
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
    // With the file gone, Load takes its branch for no clock: it draws the purposes again, opens
    // the wizard and clears manager->Relogio.
    Load();
}

void PropositoRelogio::Voltar() { LoadScene("Home"); }

}  // namespace quorane
