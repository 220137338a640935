#include "stats/stats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/manager.h"
#include "core/records/record_file.h"
#include "platform/culture.h"
#include "platform/files.h"
#include "platform/services.h"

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
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

}  // namespace

void Stats::describe(Reflect& r) {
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
    if (auto fast = RecordFile<JejumManager>(s).load()) {
        totalJejum = fast->totalJejum;
        totalHoras = fast->totalHoras;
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
        const std::vector<int>& thresholds;
        long long measure;
        const char* before;
        const char* singular;
        const char* plural;
        const char* unit;  // the unit of the progress line, singular and plural
        const char* units;
    };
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
    int p = 0, pending = 0, reached = 0;
    for (const Table& table : tables) {
        for (int t : table.thresholds) {
            const bool done = table.measure >= t;
            Element* parent = done ? parentConcluidos : parentPendente;
            if (box && parent) {
                char name[16];
                std::snprintf(name, sizeof name, "%02d", p);
                Element& row = scenes().instantiate(*box, *parent, name);
                row.setActive(true);
                if (Element* body = row.child(0)) {
                    if (Element* title = body->child(0))
                        title->setText(std::size_t(p) < selos.size() ? selos[std::size_t(p)] : std::string());
                    if (Element* text = body->child(1))
                        text->setText(table.before + portugueseNumber(t) + (t == 1 ? table.singular : table.plural));
                    if (Element* trophy = body->child(2)) trophy->setColor(done ? trophyOn : trophyOff);
                    if (Element* markHolder = body->child(3))
                        if (Element* mark = markHolder->child(0)) mark->setActive(done);
                    // A pending one shows how far it has come.
                    if (Element* progress = body->child(4)) {
                        progress->setActive(!done);
                        row.setH(done ? kReachedRowHeight : kPendingRowHeight);
                        const long long so = std::max(0LL, table.measure);
                        if (Element* bar = progress->child(0))
                            bar->setValue(t > 0 ? float(std::min(1.0, double(so) / double(t))) : 1.f);
                        if (Element* line = progress->child(1))
                            line->setText(portugueseNumber(std::min<long long>(so, INT32_MAX)) + " de " +
                                          portugueseNumber(t) + " " + (t == 1 ? table.unit : table.units));
                    }
                }
            }
            ++p;
            ++(done ? reached : pending);
        }
    }
    // 3. The headings.
    if (pending >= 1 && Divisor.size() > 0) Divisor[0]->setActive(true);
    if (reached >= 1 && Divisor.size() > 1) Divisor[1]->setActive(true);
    reachedFirst();
}

// What has been reached is listed before what is still ahead: the pending heading and its list move after
// the reached ones, where the four share a container and the pending part comes first.
void Stats::reachedFirst() {
    if (Divisor.size() < 2 || !parentPendente || !parentConcluidos) return;
    Element* parent = parentPendente->parent;
    if (!parent || Divisor[0]->parent != parent || Divisor[1]->parent != parent || parentConcluidos->parent != parent)
        return;
    auto place = [parent](const Element* e) {
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (parent->child(i) == e) return i;
        return parent->childCount();
    };
    if (place(Divisor[0]) > place(parentConcluidos)) return;  // already after
    parent->add(parent->remove(Divisor[0]));
    parent->add(parent->remove(parentPendente));
}

}  // namespace quorane
