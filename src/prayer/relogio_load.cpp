// The prayer clock read from its file and shown: today's slots, the one due now, and those prayed.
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

// Rebuilds the whole face from the saved clock. Save calls this after each successful write, so
// every slot box is reset and painted anew. With no clock read, SetModelo fills the wizard with a
// fresh draft and the method returns before the face is touched. Otherwise each slot is compared
// with the current hour, and the day then decides the panels and manager->Relogio.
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
        // Boxes outlive the clock drawn in them: going from 3-hour slots to 6-hour ones leaves
        // four of eight unused, and the connector hidden on an old last slot has to come back.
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
    // The list of marks may be absent or shorter than the slots; a slot without an entry counts as
    // not prayed.
    auto checked = [&clock](int i) {
        return clock.check && std::size_t(i) < clock.check->size() && (*clock.check)[std::size_t(i)];
    };
    // On the clock's day this also gives the index of the next slot to show. With slots at 0h, 6h,
    // 12h and 18h, at 12h the count is 2 and the fill 0.5; marking the 12h slot makes them 3 and
    // 0.75, and the hour shown becomes 18h.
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
            // Hours alone are enough to compare, since slotCount keeps the slots within one day.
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
        // A marked last slot completes the face even if earlier ones were missed. Unmarked, it
        // completes once its hour is over, from 19h for an 18h slot.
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

// Overwrites the fill, date and hour that Load has just set, so it must run after them.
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
