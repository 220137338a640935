#include "prayer/fasting.h"

#include <cstdio>

#include "core/app_channel.h"
#include "core/manager.h"
#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane {
namespace {

// The time left as whole hours, minutes and seconds: a fast of 30 hours just started reads 29:59:59.
std::string clockText(TimeSpan left) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", static_cast<long long>(left.ticks / kTicksPerHour),
                  left.minutes(), left.seconds());
    return buf;
}

// A start or end time: the time alone when it falls today, else with its date ("25/12 10:52").
std::string momentText(DateTime when, DateTime now) {
    return when.date() == now.date() ? when.format("HH:mm") : when.format("dd/MM HH:mm");
}

}  // namespace

void AlertaJejum::describe(Reflect& r) {
    describeConventions(r, kTransition);
    r.field("hour", hour);
    r.field("Jejuando", Jejuando);
    r.field("totalTime", totalTime);
    r.field("timeBorder", timeBorder);
    r.field("totalJejum", totalJejum);
    r.field("totalHorasJejum", totalHorasJejum);
    r.field("id", id);
    r.field("Timer", Timer);
    r.field("HorasTxt", HorasTxt);
    r.field("InfoHour", InfoHour);
    r.field("InicioTxt", InicioTxt);
    r.field("TerminoTxt", TerminoTxt);
    r.field("Border", Border);
    r.field("ScreenAnim", ScreenAnim);
    r.op("Load", &AlertaJejum::Load);
    r.op("Add", &AlertaJejum::Add);
    r.op("IniciarJejum", &AlertaJejum::IniciarJejum);
    r.field("painelRecomecar", painelRecomecar);
    r.field("StatusEscolha", StatusEscolha);
    r.field("StatusConcluido", StatusConcluido);
    r.op("PedirInicio", &AlertaJejum::PedirInicio);
    r.op("ConfirmarRecomeco", &AlertaJejum::ConfirmarRecomeco);
    r.op("FecharRecomeco", &AlertaJejum::FecharRecomeco);
    r.op("AcabouJejum", &AlertaJejum::AcabouJejum);
    r.op("Voltar", [](Screen& s) { s.LoadScene(); });
}

void AlertaJejum::showState(StateView& s) {
    s.value("TempoParaEncerrar", [this] { return nlohmann::json(TempoParaEncerrar.iso()); });
}

DateTime AlertaJejum::now() const { return services().clock->now(); }

// The hub is known from the moment the controller exists, before any other opening step.
void AlertaJejum::awake() { findHub(); }

void AlertaJejum::start() {
    incomingTransition();
    showHours();
    Load();
    update(0);  // the clock and the border are right from the first drawn frame
}

void AlertaJejum::Load() {
    auto& s = services();
    const RecordFile<JejumManager> file(s);
    if (file.exists()) {
        if (auto fast = file.load()) {
            totalJejum = fast->totalJejum;
            totalHorasJejum = fast->totalHoras;
            TempoParaEncerrar = fast->Termino;
            lastStarted_ = true;
            if (fast->Termino > now()) {
                if (InicioTxt) InicioTxt->setText(momentText(fast->Inicio, now()));
                if (TerminoTxt) TerminoTxt->setText(momentText(fast->Termino, now()));
                totalTime = int((fast->Termino - fast->Inicio).ticks / kTicksPerSecond);
                Jejuando = true;
                animatorOf(ScreenAnim).setBool("Inicio", true);
            } else {
                animatorOf(ScreenAnim).setBool("Inicio", false);
                Jejuando = false;
            }
        }
    }
    animatorOf(ScreenAnim).setBool("Jejuando", Jejuando);
}

void AlertaJejum::Add(bool b) {
    if (b && hour <= 98) ++hour;
    else if (!b && hour > 1) --hour;
    showHours();
    if (!Jejuando) showIdle();
}

void AlertaJejum::showHours() {
    if (HorasTxt) HorasTxt->setText(std::to_string(hour));
    if (InfoHour) {
        static const char* const units[3][2] = {{"Hora", "Horas"}, {"hour", "hours"}, {"hora", "horas"}};
        InfoHour->setText(units[language()][hour == 1 ? 0 : 1]);
    }
}

// The start button: a fast already running is replaced only once the user confirms it.
void AlertaJejum::PedirInicio() {
    if (TempoParaEncerrar > now()) animatorOf(painelRecomecar).setBool("Open", true);
    else IniciarJejum();
}

void AlertaJejum::ConfirmarRecomeco() {
    animatorOf(painelRecomecar).setBool("Open", false);
    IniciarJejum();
}

void AlertaJejum::FecharRecomeco() { animatorOf(painelRecomecar).setBool("Open", false); }

// No fast runs: the ring's clock shows the length chosen, and the status line says whether the last fast
// has been concluded or invites the user to choose.
void AlertaJejum::showIdle() {
    auto show = [](Element* e, const std::string& text) {
        if (e && (!e->hasText() || e->text() != text)) e->setText(text);
    };
    show(Timer, clockText(TimeSpan{std::int64_t(hour) * kTicksPerHour}));
    const bool done = lastStarted_;
    if (StatusEscolha) StatusEscolha->setActive(!done);
    if (StatusConcluido) {
        StatusConcluido->setActive(done);
        if (done)
            show(StatusConcluido, TempoParaEncerrar.date() == now().date()
                                      ? "Jejum concluído às " + TempoParaEncerrar.format("HH:mm")
                                      : "Último jejum concluído em " + TempoParaEncerrar.format("dd/MM"));
    }
}

void AlertaJejum::IniciarJejum() {
    timeBorder = 0;
    const DateTime start = now();
    TempoParaEncerrar = start.addHours(hour);
    totalTime = int((TempoParaEncerrar - start).ticks / kTicksPerSecond);
    if (InicioTxt) InicioTxt->setText(momentText(start, start));
    if (TerminoTxt) TerminoTxt->setText(momentText(TempoParaEncerrar, start));
    lastStarted_ = true;
    Save();
    NotificarAgora();
    Notificar();
    if (manager) manager->Jejuando = true;
}

void AlertaJejum::Save() {
    auto& s = services();
    // The totals stop at their largest value rather than wrap into negative ones.
    totalJejum = saturatingAdd(totalJejum, 1);
    totalHorasJejum = saturatingAdd(totalHorasJejum, hour);
    JejumManager record;
    record.Inicio = now();
    record.Termino = TempoParaEncerrar;
    record.horas = hour;
    record.totalJejum = totalJejum;
    record.totalHoras = totalHorasJejum;
    RecordFile<JejumManager>(s).save(record);
    Jejuando = true;
    animatorOf(ScreenAnim).setBool("Jejuando", true);
}

void AlertaJejum::NotificarAgora() {
    auto& n = *services().notifications;
    n.registerChannel(appChannel());
    platform::Notification note;
    note.title = "Jejum Iniciado!";
    note.text = hour == 1 ? "1 hora de consagração" : "Serão " + std::to_string(hour) + " horas de consagração.";
    note.fireTime = now().addSeconds(5);
    note.smallIcon = "icon_0";
    note.largeIcon = "icon_1";
    note.tag = "jejum";
    id = n.send(note, appChannel().id);
}

void AlertaJejum::Notificar() {
    auto& n = *services().notifications;
    n.registerChannel(appChannel());
    platform::Notification note;
    note.title = "Jejum Encerrado!";
    note.text = "É hora de entregar o seu jejum";
    note.fireTime = now().addHours(hour);
    note.smallIcon = "icon_0";
    note.largeIcon = "icon_1";
    note.tag = "jejum";
    id = n.send(note, appChannel().id);
}

void AlertaJejum::update(float dt) {
    const DateTime t = now();
    if (TempoParaEncerrar > t) {
        Jejuando = true;
        const TimeSpan left = TempoParaEncerrar - t;
        if (Timer) Timer->setText(clockText(left));
        if (Border) {
            Border->setHasFill(true);
            Border->setFill(totalTime > 0 ? float(double(left.ticks / kTicksPerSecond) / double(totalTime)) : 0.f);
        }
    } else {
        Jejuando = false;
        AcabouJejum();
        timeBorder += dt;
        if (Border) {
            Border->setHasFill(true);
            Border->setFill(std::min(1.f, timeBorder * 0.5f));
        }
    }
}

void AlertaJejum::AcabouJejum() {
    showIdle();
    animatorOf(ScreenAnim).setBool("Jejuando", Jejuando);
    if (manager) manager->Jejuando = false;
    animatorOf(ScreenAnim).setBool("Inicio", false);
}

}  // namespace quorane
