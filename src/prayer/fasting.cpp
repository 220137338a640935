#include "prayer/fasting.h"

#include <algorithm>
#include <cstdio>

#include "core/app_channel.h"
#include "core/manager.h"
#include "core/records/record_file.h"
#include "core/registro_historico.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane {
namespace {

// The fast's notifications carry this tag, so that ending or replacing a fast cancels its own only.
constexpr const char* kTag = "jejum";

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
    describeConventions(r, kTransition | kToast);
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
    r.field("RecomecarTxt", RecomecarTxt);
    r.field("painelEncerrar", painelEncerrar);
    r.field("EncerrarTxt", EncerrarTxt);
    r.op("PedirEncerrar", &AlertaJejum::PedirEncerrar);
    r.op("EncerrarJejum", &AlertaJejum::EncerrarJejum);
    r.op("FecharEncerrar", &AlertaJejum::FecharEncerrar);
    r.op("AcabouJejum", &AlertaJejum::AcabouJejum);
    r.op("Voltar", [](Screen& s) { s.LoadScene(); });
}

void AlertaJejum::showState(StateView& s) {
    s.value("TempoParaEncerrar", [this] { return nlohmann::json(TempoParaEncerrar.iso()); });
}

DateTime AlertaJejum::now() const { return services().clock->now(); }

// The hub is known from the moment the controller exists, before any other opening step.
void AlertaJejum::awake() { findHub(); }

// Load must come before update(0), which reads the end time and total length that Load restores.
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
            inicio_ = fast->Inicio;
            horasContadas_ = fast->horas;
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
                recordEndedFast();  // it ended while the screen was closed
            }
        }
    }
    animatorOf(ScreenAnim).setBool("Jejuando", Jejuando);
}

// Keeps hour within 1 to 99: a step up from 98 gives 99, and from 99 it changes nothing.
void AlertaJejum::Add(bool b) {
    if (b && hour <= 98) ++hour;
    else if (!b && hour > 1) --hour;
    showHours();
    // During a fast the clock belongs to the countdown, so a new choice changes just the hour
    // labels.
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
    const DateTime t = now();
    if (!(TempoParaEncerrar > t)) {
        IniciarJejum();
        return;
    }
    if (RecomecarTxt) {
        static const char* const questions[3] = {"Já existe um jejum em andamento. Recomeçar?",
                                                 "A fast is already under way. Start again?",
                                                 "Ya hay un ayuno en curso. ¿Reiniciar?"};
        RecomecarTxt->setText(std::string(questions[language()]) + " " + fastedSoFar(t));
    }
    animatorOf(painelRecomecar).setBool("Open", true);
}

void AlertaJejum::ConfirmarRecomeco() {
    animatorOf(painelRecomecar).setBool("Open", false);
    IniciarJejum();
}

void AlertaJejum::FecharRecomeco() { animatorOf(painelRecomecar).setBool("Open", false); }

int AlertaJejum::fastedHours(DateTime start, DateTime end, int planned) {
    if (!(end > start)) return 0;
    const long long hours = (end - start).ticks / kTicksPerHour;
    return int(std::clamp<long long>(hours, 0, std::max(0, planned)));
}

std::string AlertaJejum::fastedSoFar(DateTime when) const {
    const int hours = fastedHours(inicio_, when, horasContadas_);
    // None yet, one, several.
    static const char* const texts[3][3] = {
        {"Ainda não passou uma hora.", "Conta 1 hora já jejuada.", "Contam as %d horas já jejuadas."},
        {"Less than an hour has passed.", "The 1 hour already fasted counts.", "The %d hours already fasted count."},
        {"Aún no pasó una hora.", "Cuenta 1 hora ya ayunada.", "Cuentan las %d horas ya ayunadas."}};
    char text[96];
    std::snprintf(text, sizeof text, texts[language()][hours == 0 ? 0 : hours == 1 ? 1 : 2], hours);
    return text;
}

// The end button, shown while a fast runs: the question says how many hours will count.
void AlertaJejum::PedirEncerrar() {
    const DateTime t = now();
    if (!(TempoParaEncerrar > t)) return;
    if (EncerrarTxt) {
        static const char* const questions[3] = {"Encerrar o jejum agora?", "End the fast now?",
                                                 "¿Terminar el ayuno ahora?"};
        EncerrarTxt->setText(std::string(questions[language()]) + " " + fastedSoFar(t));
    }
    animatorOf(painelEncerrar).setBool("Open", true);
}

void AlertaJejum::FecharEncerrar() { animatorOf(painelEncerrar).setBool("Open", false); }

int AlertaJejum::hoursAfterCut(DateTime when) const {
    const int fasted = fastedHours(inicio_, when, horasContadas_);
    return std::max(0, saturatingAdd(totalHorasJejum, std::int64_t(fasted) - horasContadas_));
}

void AlertaJejum::cutRunningFast(DateTime when) {
    totalHorasJejum = hoursAfterCut(when);
    horasContadas_ = fastedHours(inicio_, when, horasContadas_);
    services().notifications->cancelTagged(kTag);
}

// Ends the running fast now: the file keeps its start, ends it at this moment with the hours fasted, and
// the count of fasts stays as it is. The file is written first: when it cannot be, the fast goes on.
void AlertaJejum::EncerrarJejum() {
    animatorOf(painelEncerrar).setBool("Open", false);
    const DateTime t = now();
    if (!(TempoParaEncerrar > t)) return;
    JejumManager record;
    record.Inicio = inicio_;
    record.Termino = t;
    record.horas = fastedHours(inicio_, t, horasContadas_);
    record.totalJejum = totalJejum;
    record.totalHoras = hoursAfterCut(t);
    if (!saveWritten(RecordFile<JejumManager>(services()).save(record))) return;
    cutRunningFast(t);
    TempoParaEncerrar = t;
    recordEndedFast();
    runningSeen_ = false;
    endedEarly_ = true;
    Jejuando = false;
    AcabouJejum();
}

// No fast runs: the ring's clock shows the length chosen, and the status line says whether the last fast
// has been concluded or invites the user to choose.
void AlertaJejum::showIdle() {
    auto show = [](Element* e, const std::string& text) {
        if (e && (!e->hasText() || e->text() != text)) e->setText(text);
    };
    show(Timer, clockText(TimeSpan{std::int64_t(hour) * kTicksPerHour}));
    const bool done = lastStarted_;
    const std::string ended = endedEarly_ ? "Jejum encerrado às " : "Jejum concluído às ";
    if (StatusEscolha) StatusEscolha->setActive(!done);
    if (StatusConcluido) {
        StatusConcluido->setActive(done);
        if (done)
            show(StatusConcluido, TempoParaEncerrar.date() == now().date()
                                      ? ended + TempoParaEncerrar.format("HH:mm")
                                      : "Último jejum concluído em " + TempoParaEncerrar.format("dd/MM"));
    }
}

void AlertaJejum::IniciarJejum() {
    timeBorder = 0;
    const DateTime start = now();
    const bool replacing = TempoParaEncerrar > start;
    // The fast before, as the history keeps it: a running one is cut where it is replaced, counting the
    // hours it ran.
    JejumManager before;
    before.Inicio = inicio_;
    before.Termino = replacing ? start : TempoParaEncerrar;
    before.horas = replacing ? fastedHours(inicio_, start, horasContadas_) : horasContadas_;
    const DateTime inicioAntes = inicio_, terminoAntes = TempoParaEncerrar;
    const int horasAntes = totalHorasJejum;
    if (replacing) totalHorasJejum = hoursAfterCut(start);
    inicio_ = start;
    TempoParaEncerrar = start.addHours(hour);
    // The new fast is written before anything else changes: a fast that cannot be saved does not start, and
    // the one before it stays as it was, with its reminders.
    if (!Save()) {
        inicio_ = inicioAntes;
        TempoParaEncerrar = terminoAntes;
        totalHorasJejum = horasAntes;
        return;
    }
    if (replacing) services().notifications->cancelTagged(kTag);
    if (lastStarted_) recordFast(before);
    endedEarly_ = false;
    horasContadas_ = hour;
    totalTime = int((TempoParaEncerrar - start).ticks / kTicksPerSecond);
    if (InicioTxt) InicioTxt->setText(momentText(start, start));
    if (TerminoTxt) TerminoTxt->setText(momentText(TempoParaEncerrar, start));
    lastStarted_ = true;
    NotificarAgora();
    Notificar();
    if (manager) manager->Jejuando = true;
}

// Writes the fast from `inicio_` to `TempoParaEncerrar` with the totals counting it; only once it is
// written do the totals count it and the screen show it running. False, with nothing changed, otherwise.
bool AlertaJejum::Save() {
    auto& s = services();
    // The totals stop at their largest value rather than wrap into negative ones.
    JejumManager record;
    record.Inicio = inicio_;
    record.Termino = TempoParaEncerrar;
    record.horas = hour;
    record.totalJejum = saturatingAdd(totalJejum, 1);
    record.totalHoras = saturatingAdd(totalHorasJejum, hour);
    if (!saveWritten(RecordFile<JejumManager>(s).save(record))) return false;
    totalJejum = record.totalJejum;
    totalHorasJejum = record.totalHoras;
    Jejuando = true;
    animatorOf(ScreenAnim).setBool("Jejuando", true);
    return true;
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
    note.tag = kTag;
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
    note.tag = kTag;
    id = n.send(note, appChannel().id);
}

void AlertaJejum::recordEndedFast() {
    JejumManager fast;
    fast.Inicio = inicio_;
    fast.Termino = TempoParaEncerrar;
    fast.horas = horasContadas_;
    recordFast(fast);
}

void AlertaJejum::recordFast(const JejumManager& fast) {
    saveWritten(RegistroHistorico(services(), manager).registrarJejum(fast, now()));
}

void AlertaJejum::update(float dt) {
    const DateTime t = now();
    if (TempoParaEncerrar > t) {
        runningSeen_ = true;
        Jejuando = true;
        const TimeSpan left = TempoParaEncerrar - t;
        if (Timer) Timer->setText(clockText(left));
        if (Border) {
            Border->setHasFill(true);
            Border->setFill(totalTime > 0 ? float(double(left.ticks / kTicksPerSecond) / double(totalTime)) : 0.f);
        }
    } else {
        Jejuando = false;
        // The fast ran to its end while the screen was open.
        if (runningSeen_) {
            runningSeen_ = false;
            recordEndedFast();
        }
        AcabouJejum();
        timeBorder += dt;
        // No fast runs: the ring stands empty, so that a full one always means a fast under way.
        if (Border) {
            Border->setHasFill(true);
            Border->setFill(0);
        }
    }
}

// Runs on every idle frame: the looks are set only when they change, since setting a bool plays its look
// again from the start, and a look played anew each frame would never reach its end.
void AlertaJejum::AcabouJejum() {
    showIdle();
    Animator& a = animatorOf(ScreenAnim);
    if (a.getBool("Jejuando") != Jejuando) a.setBool("Jejuando", Jejuando);
    if (manager) manager->Jejuando = false;
    if (a.getBool("Inicio")) a.setBool("Inicio", false);
}

}  // namespace quorane
