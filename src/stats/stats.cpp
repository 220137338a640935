/*
 * Loads the saved records, writes their totals on the screen, clones a row for each achievement,
 * and draws the streaks, calendar and weekly bars from the history. start() leads to Dados(),
 * which sets the totals first because the achievement tables measure them, then builds the rows,
 * puts the reached part first and hands the loaded fast to historico(). There a ResumoHistorico
 * does the counting and the rest is layout. Rows, squares, month names and bars are copies of
 * template elements, and a piece whose element pointer is null is skipped.
 */
#include "stats/stats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/manager.h"
#include "core/records/record_file.h"
#include "core/registro_historico.h"
#include "platform/clock.h"
#include "platform/culture.h"
#include "platform/files.h"
#include "platform/services.h"
#include "stats/resumo_historico.h"

namespace quorane {
namespace {

constexpr float kReachedRowHeight = 170, kPendingRowHeight = 220;

std::string replaceAll(std::string s, char from, char to) {
    for (char& c : s)
        if (c == from) c = to;
    return s;
}

// A whole number as Portuguese writes it, a dot every three digits: 1.000, whatever the culture.
std::string portugueseNumber(long long v) {
    // The sign is kept out of the digits so that it doesn't disturb the grouping. For 1234567 a
    // dot falls where 6 and then 3 digits remain, giving 1.234.567; the test i > 0 keeps 123 from
    // starting with a dot.
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

}  // namespace

void Stats::describe(Reflect& r) {
    // The strings are the names handed to Reflect, so they must stay the same if a member is
    // renamed. HorasPray and HorasMed aren't among them; showState() gives those as raw ticks.
    describeConventions(r, kTransition);
    r.field("totalJejum", totalJejum);
    r.field("totalHoras", totalHoras);
    r.field("totalPray", totalPray);
    r.field("totalMed", totalMed);
    r.field("OracaoMin", OracaoMin);
    r.field("OracaoQtd", OracaoQtd);
    r.field("JejumHora", JejumHora);
    r.field("JejumQtd", JejumQtd);
    r.field("MeditationMin", MeditationMin);
    r.field("MeditationQtd", MeditationQtd);
    r.field("selos", selos);
    r.field("TotalJejumTxt", TotalJejumTxt);
    r.field("TotalHorasJejumTxt", TotalHorasJejumTxt);
    r.field("TotalPray", TotalPray);
    r.field("TotalHoraPray", TotalHoraPray);
    r.field("TotalMed", TotalMed);
    r.field("TotalHoraMed", TotalHoraMed);
    r.field("parentPendente", parentPendente);
    r.field("parentConcluidos", parentConcluidos);
    r.field("Divisor", Divisor);
    r.field("box", box);
    r.field("trophyOn", trophyOn);
    r.field("trophyOff", trophyOff);
    r.field("sequenciaAtual", sequenciaAtual);
    r.field("melhorSequencia", melhorSequencia);
    r.field("SequenciaAtualTxt", SequenciaAtualTxt);
    r.field("MelhorSequenciaTxt", MelhorSequenciaTxt);
    r.field("SequenciaDica", SequenciaDica);
    r.field("Dias", Dias);
    r.field("Meses", Meses);
    r.field("dia", dia);
    r.field("mes", mes);
    r.field("Barras", Barras);
    r.field("barra", barra);
    r.field("SemanasTotalTxt", SemanasTotalTxt);
    r.field("tons", tons);
    r.field("hojeCor", hojeCor);
    r.field("semanaAtualCor", semanaAtualCor);
    r.op("Dados", &Stats::Dados);
    r.op("Voltar", [](Screen& s) { s.LoadScene(); });
}

void Stats::showState(StateView& s) {
    s.value("HorasPray", HorasPray.ticks);
    s.value("HorasMed", HorasMed.ticks);
}

void Stats::start() {
    findHub();
    incomingTransition();
    Dados();
}

std::string Stats::timeText(TimeSpan span) {
    // Taken from the whole span, so 26 hours and 10 minutes gives "26h10" instead of starting
    // again after a day. Below ten hours the hour is padded to two digits.
    const long long hours = span.ticks / kTicksPerHour;  // days counted in
    const int minutes = span.minutes();
    char buf[32];
    if (hours < 1) std::snprintf(buf, sizeof buf, "%d min", minutes);
    else if (hours < 10) std::snprintf(buf, sizeof buf, "%02lldh%02d", hours, minutes);
    else std::snprintf(buf, sizeof buf, "%lldh%02d", hours, minutes);
    return buf;
}

void Stats::Dados() {
    auto& s = services();
    auto n0 = [&](int v) { return s.culture->formatN0(double(v)); };

    // 1. The totals.
    const std::optional<JejumManager> fast = RecordFile<JejumManager>(s).load();
    // A record that doesn't load leaves its totals and texts as they were, and the other records
    // are still read. The fast stays in scope because historico() needs it at the end.
    if (fast) {
        totalJejum = fast->totalJejum;
        totalHoras = fast->totalHoras;
        // Where the culture groups thousands with a comma, 1,234 is shown as 1.234.
        if (TotalJejumTxt) TotalJejumTxt->setText(replaceAll(n0(totalJejum), ',', '.'));
        if (TotalHorasJejumTxt) TotalHorasJejumTxt->setText(replaceAll(n0(totalHoras), ',', '.') + "h");
    }
    if (auto pray = RecordFile<MomentPray>(s).load()) {
        totalPray = pray->total;
        HorasPray = pray->horas;
        if (TotalPray) TotalPray->setText(n0(totalPray));
        if (TotalHoraPray) TotalHoraPray->setText(timeText(HorasPray));
    }
    if (auto med = RecordFile<MomentMed>(s).load()) {
        totalMed = med->total;
        HorasMed = med->horas;
        if (TotalMed) TotalMed->setText(n0(totalMed));
        if (TotalHoraMed) TotalHoraMed->setText(timeText(HorasMed));
    }

    // 2. The achievements. The minute tables count every minute prayed or meditated so far.
    struct Table {
        // A reference to the screen's own list, while the measure is a copy: the totals must be
        // final before the tables are built.
        const std::vector<int>& thresholds;
        long long measure;
        const char* before;
        const char* singular;
        const char* plural;
        const char* unit;  // the unit of the progress line, singular and plural
        const char* units;
    };
    // Only whole minutes count: 90 seconds give 1.
    const long long prayMinutes = HorasPray.ticks / kTicksPerMinute;
    const long long medMinutes = HorasMed.ticks / kTicksPerMinute;
    const Table tables[] = {
        {OracaoMin, prayMinutes, "Orar por ", " minuto no total", " minutos no total", "minuto", "minutos"},
        {OracaoQtd, totalPray, "Fazer ", " oração", " orações", "oração", "orações"},
        {JejumHora, totalHoras, "Fazer ", " hora de jejum no geral", " horas de jejum no geral", "hora", "horas"},
        {JejumQtd, totalJejum, "Fazer ", " jejum", " jejuns", "jejum", "jejuns"},
        {MeditationMin, medMinutes, "Meditar por ", " minuto", " minutos", "minuto", "minutos"},
        {MeditationQtd, totalMed, "Fazer ", " meditação", " meditações", "meditação", "meditações"},
    };
    // p numbers the rows across all six tables without starting again, and it also picks the title
    // from selos. The order of the tables and of their thresholds therefore has to match the order
    // of selos.
    int p = 0, pending = 0, reached = 0;
    for (const Table& table : tables) {
        for (int t : table.thresholds) {
            // Meeting the threshold exactly is enough: 30 minutes reach a goal of 30.
            const bool done = table.measure >= t;
            Element* parent = done ? parentConcluidos : parentPendente;
            if (box && parent) {
                char name[16];
                std::snprintf(name, sizeof name, "%02d", p);
                Element& row = scenes().instantiate(*box, *parent, name);
                // The copy is switched on explicitly, so the template itself may stay hidden.
                row.setActive(true);
                if (Element* body = row.child(0)) {
                    if (Element* title = body->child(0))
                        title->setText(std::size_t(p) < selos.size() ? selos[std::size_t(p)] : std::string());
                    // A goal of 1 reads "Orar por 1 minuto no total", one of 1000 "Orar por 1.000
                    // minutos no total".
                    if (Element* text = body->child(1))
                        text->setText(table.before + portugueseNumber(t) + (t == 1 ? table.singular : table.plural));
                    if (Element* trophy = body->child(2)) trophy->setColor(done ? trophyOn : trophyOff);
                    if (Element* markHolder = body->child(3))
                        if (Element* mark = markHolder->child(0)) mark->setActive(done);
                    // A pending one shows how far it has come.
                    if (Element* progress = body->child(4)) {
                        progress->setActive(!done);
                        // Set only when the template has a progress part, since the taller row
                        // makes room for it.
                        row.setH(done ? kReachedRowHeight : kPendingRowHeight);
                        const long long so = std::max(0LL, table.measure);
                        // 45 of 60 fills the bar to 0.75. The ratio is held at 1, and a goal of
                        // zero or less shows as full, which avoids dividing by zero.
                        if (Element* bar = progress->child(0))
                            bar->setValue(t > 0 ? float(std::min(1.0, double(so) / double(t))) : 1.f);
                        // The unit agrees with the goal, not with what has been done: "0 de 1
                        // minuto".
                        if (Element* line = progress->child(1))
                            line->setText(portugueseNumber(std::min<long long>(so, INT32_MAX)) + " de " +
                                          portugueseNumber(t) + " " + (t == 1 ? table.unit : table.units));
                    }
                }
            }
            // Advances even when no row could be built, so that the later titles keep their
            // places.
            ++p;
            ++(done ? reached : pending);
        }
    }
    // 3. The headings.
    if (pending >= 1 && Divisor.size() > 0) Divisor[0]->setActive(true);
    // Divisor[0] heads the pending list and Divisor[1] the reached one.
    if (reached >= 1 && Divisor.size() > 1) Divisor[1]->setActive(true);
    reachedFirst();
    historico(fast);
}

int Stats::nivel(bool praticou, long long minutos) {
    // Tested before the minutes, so a practised day of 0 minutes gets shade 1 and still differs
    // from an empty day. The limits belong to the shade above: 15 gives 2, 30 gives 3 and 60 gives
    // 4.
    if (!praticou) return 0;
    return minutos < 15 ? 1 : minutos < 30 ? 2 : minutos < 60 ? 3 : 4;
}

// Merges the saved history, the manager's pending entries and the last fast into one list before
// anything is counted. A fast ending exactly now is already over; one of 16 hours adds 960
// minutes, all on the day it began.
void Stats::historico(const std::optional<JejumManager>& fast) {
    auto& s = services();
    const DateTime now = s.clock->now();
    std::vector<Pratica> praticas;
    // Both the record and the list inside it may be absent; either way the list starts empty and
    // the other sources still count.
    if (auto read = RecordFile<Historico>(s).load(); read && read->praticas) praticas = std::move(*read->praticas);
    // These have to be in the list before the fast is looked up in it, or a fast still pending
    // here would be counted twice.
    if (manager)
        praticas.insert(praticas.end(), manager->historicoPendente.begin(), manager->historicoPendente.end());
    // The last fast counts from the moment it is over, even before the fasting screen has put it in the history.
    if (fast && fast->Inicio.ticks != 0 && !(fast->Termino > now) && !RegistroHistorico::temJejum(praticas, fast->Inicio))
        praticas.push_back({fast->Inicio, RegistroHistorico::kJejum, std::max(0, fast->horas) * 60});
    // The order of the merged list doesn't matter, since the constructor sorts the days.
    const ResumoHistorico resumo(praticas, now.date());
    sequenciaAtual = resumo.sequenciaAtual();
    melhorSequencia = resumo.melhorSequencia();

    // Indexes every text table below: Portuguese, English, Spanish. A value outside the range
    // takes the nearest of them.
    const int lang = std::clamp(language(), 0, 2);
    static const char* const kDay[3][2] = {{"dia", "dias"}, {"day", "days"}, {"día", "días"}};
    auto days = [&](int n) { return portugueseNumber(n) + " " + kDay[lang][n == 1 ? 0 : 1]; };
    if (SequenciaAtualTxt) SequenciaAtualTxt->setText(days(sequenciaAtual));
    if (MelhorSequenciaTxt) MelhorSequenciaTxt->setText(days(melhorSequencia));
    if (SequenciaDica) {
        static const char* const kHints[3][3] = {
            {"Comece hoje uma nova sequência.", "Pratique hoje para manter a sequência.",
             "Você já praticou hoje. Continue assim!"},
            {"Start a new streak today.", "Practise today to keep your streak.", "You have practised today. Keep it up!"},
            {"Empieza hoy una nueva racha.", "Practica hoy para mantener la racha.", "Ya practicaste hoy. ¡Sigue así!"}};
        // A streak above zero without a practice today can only be one that ended yesterday, so it
        // can still be kept.
        const int k = resumo.praticou(resumo.indiceDeHoje()) ? 2 : sequenciaAtual > 0 ? 1 : 0;
        SequenciaDica->setText(kHints[lang][k]);
    }

    // The calendar: a column a week, Sunday at the top; today ringed; the days still ahead left out.
    constexpr float kPitch = 68;
    std::vector<Color> shades;
    for (const std::string& t : tons) shades.push_back(Color::parse(t));
    // At least one shade must exist, because the level below is cut to the last index.
    if (shades.empty()) shades.push_back(Color{0.93f, 0.9f, 0.85f, 1});
    if (Dias && dia) {
        for (int i = 0; i < ResumoHistorico::kDias; ++i) {
            Element& square = scenes().instantiate(*dia, *Dias, std::to_string(i));
            // Cell 80 lies in column 11 and row 3, at x 748 and y 204.
            square.setX(kPitch * float(i / 7));
            square.setY(kPitch * float(i % 7));
            const bool ahead = resumo.futuro(i);
            // Days ahead get a square too, but a hidden one, so the names 0 to 83 all exist.
            square.setActive(!ahead);
            if (ahead) continue;
            // With only three shades, level 4 takes the last one, index 2.
            const int level = std::min(nivel(resumo.praticou(i), resumo.minutosDoDia(i)), int(shades.size()) - 1);
            square.setColor(shades[std::size_t(level)]);
            if (i == resumo.indiceDeHoje()) {
                square.setBorderWidth(5);
                square.setBorderColor(hojeCor);
            }
        }
    }
    // A month's name over the first column that starts in it, and over the first column.
    if (Meses && mes) {
        static const char* const kMonths[3][12] = {
            {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
            {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
            {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"}};
        // No month has this number, so the first column always gets a name.
        int shownMonth = -1;
        float freeFrom = -1e9f;
        for (int w = 0; w < ResumoHistorico::kSemanas; ++w) {
            // Only the Sunday decides: a month that begins on a Wednesday is named over the next
            // column.
            const DateTime sunday = resumo.primeiroDia().addDays(7.0 * w);
            const int month = sunday.month();
            if (month == shownMonth) continue;
            // Noted before the distance test, so a name left out for lack of room isn't shown a
            // column late. If the month changes at column 1 (x 68), it is under the 136 kept free
            // by the first name and that month stays unnamed.
            shownMonth = month;
            const float x = kPitch * float(w);
            if (x < freeFrom) continue;  // too close to the last name shown
            Element& name = scenes().instantiate(*mes, *Meses, "m" + std::to_string(w));
            name.setActive(true);
            name.setX(x);
            name.setText(kMonths[lang][month - 1]);
            freeFrom = x + 2 * kPitch;
        }
    }

    // The bars: each week's minutes against the largest week's.
    if (Barras && barra) {
        constexpr float kTallest = 240, kTop = 44;
        std::int64_t most = 0;
        // The largest week has to be known before the first bar is drawn, as it sets the scale for
        // all of them.
        for (int w = 0; w < ResumoHistorico::kSemanas; ++w) most = std::max(most, resumo.minutosDaSemana(w));
        for (int w = 0; w < ResumoHistorico::kSemanas; ++w) {
            const std::int64_t m = resumo.minutosDaSemana(w);
            Element& column = scenes().instantiate(*barra, *Barras, std::to_string(w));
            column.setActive(true);
            column.setX(73.f * float(w));
            // With a largest week of 600 minutes, one of 300 is 120 tall. Small and empty weeks
            // keep a stub of 8, also when all the weeks are empty.
            const float h = most > 0 ? std::max(8.f, kTallest * float(double(m) / double(most))) : 8.f;
            if (Element* figure = column.child(0)) {
                // 999 is written in full, while 1000 becomes "16h", the odd minutes dropped.
                figure->setText(m <= 0 ? "" : m < 1000 ? std::to_string(m) : std::to_string(m / 60) + "h");
                // y grows downwards and the bars stand on 284 (kTop + kTallest). The tallest bar
                // starts at 44 with its figure at 4; a stub starts at 276 with its figure at 236.
                figure->setY(kTop + kTallest - h - 40);
            }
            // The parts stacked from the bottom, each as tall as its share of the week.
            if (Element* bar = column.child(1)) {
                bar->setY(kTop + kTallest - h);
                bar->setH(h);
                if (m <= 0) bar->setAlpha(0.35f);
                float below = 0;
                Element* top = nullptr;
                for (int k = 0; k < ResumoHistorico::kTipos; ++k) {
                    Element* part = bar->child(std::size_t(k));
                    if (!part) continue;
                    const std::int64_t mk = resumo.minutosDaSemana(w, k);
                    // In an empty week the first part takes the whole stub, so there is something
                    // to see. For a bar of 240 with 60 minutes of prayer and 40 of fasting, the
                    // parts are 144 and 96 tall, at y 96 and 0 within the bar.
                    const float hk = m > 0 ? h * float(double(mk) / double(m)) : (k == 0 ? h : 0);
                    part->setActive(hk > 0);
                    part->setY(h - below - hk);
                    part->setH(hk);
                    // Cleared on every part, since the topmost one is known only after the loop.
                    // Its radius is then at most half its height: 3 for a part 6 tall.
                    part->setRadius(0);
                    below += hk;
                    if (hk > 0) top = part;
                }
                // Only the top of the bar is rounded.
                if (top) top->setRadius(std::min(8.f, top->h() / 2));
            }
            if (Element* label = column.child(2)) {
                label->setText(resumo.primeiroDia().addDays(7.0 * w).format("dd/MM"));
                // The last column is the current week.
                if (w == ResumoHistorico::kSemanas - 1) {
                    label->setBold(true);
                    label->setTextColor(semanaAtualCor);
                }
            }
        }
    }
    if (SemanasTotalTxt) {
        static const char* const kIn[3] = {" nas últimas 12 semanas", " in the last 12 weeks", " en las últimas 12 semanas"};
        // 1570 minutes read "26h10 nas últimas 12 semanas".
        SemanasTotalTxt->setText(timeText(TimeSpan{resumo.minutosTotais() * kTicksPerMinute}) + kIn[lang]);
    }
}

// What has been reached is listed before what is still ahead: the pending heading and its list move after
// the reached ones, where the four share a container and the pending part comes first.
void Stats::reachedFirst() {
    // Unless all four elements exist and share one parent, the order is left alone.
    if (Divisor.size() < 2 || !parentPendente || !parentConcluidos) return;
    Element* parent = parentPendente->parent;
    if (!parent || Divisor[0]->parent != parent || Divisor[1]->parent != parent || parentConcluidos->parent != parent)
        return;
    auto place = [parent](const Element* e) {
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (parent->child(i) == e) return i;
        // An element that isn't found counts as lying past the last child.
        return parent->childCount();
    };
    // This makes a repeated call harmless: once moved, the pending heading lies behind the reached
    // list.
    if (place(Divisor[0]) > place(parentConcluidos)) return;  // already after
    // The heading goes first and its list second, because each is put at the end. Pending heading,
    // pending list, reached heading, reached list becomes reached heading, reached list, pending
    // heading, pending list.
    parent->add(parent->remove(Divisor[0]));
    parent->add(parent->remove(parentPendente));
}

}  // namespace quorane
