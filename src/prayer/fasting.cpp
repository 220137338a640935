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

std::string clockText(TimeSpan left) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", left.hours(), left.minutes(), left.seconds());
    return buf;
}

}  // namespace

void AlertaJejum::describe(Reflect& r) {
    describeConventions(r, kTransition);
    r.field("hour", hour);
    r.field("Jejuando", Jejuando);
    r.state("TempoParaEncerrar", [this] { return nlohmann::json(TempoParaEncerrar.iso()); });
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
    r.op("Load", [this](const Args&) { Load(); });
    r.op("Add", [this](const Args& a) { Add(a.flag(0)); });
    r.op("IniciarJejum", [this](const Args&) { IniciarJejum(); });
    r.op("AcabouJejum", [this](const Args&) { AcabouJejum(); });
    r.op("Voltar", [this](const Args&) { LoadScene(); });
}

DateTime AlertaJejum::now() const { return services().clock->now(); }

// The hub is known from the moment the controller exists, before any other opening step.
void AlertaJejum::awake() { findHub(); }

void AlertaJejum::start() {
    incomingTransition();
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
            if (fast->Termino > now()) {
                if (InicioTxt) InicioTxt->setText(fast->Inicio.format("HH:mm"));
                if (TerminoTxt) TerminoTxt->setText(fast->Termino.format("HH:mm"));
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
    if (HorasTxt) HorasTxt->setText(std::to_string(hour));
    if (InfoHour) InfoHour->setText(hour == 1 ? "Hora" : "Horas");
}

void AlertaJejum::IniciarJejum() {
    timeBorder = 0;
    const DateTime start = now();
    TempoParaEncerrar = start.addHours(hour);
    totalTime = int((TempoParaEncerrar - start).ticks / kTicksPerSecond);
    if (InicioTxt) InicioTxt->setText(start.format("HH:mm"));
    if (TerminoTxt) TerminoTxt->setText(TempoParaEncerrar.format("HH:mm"));
    Save();
    NotificarAgora();
    Notificar();
    if (manager) manager->Jejuando = true;
}

void AlertaJejum::Save() {
    auto& s = services();
    ++totalJejum;
    totalHorasJejum += hour;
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
    id = n.send(note, appChannel().id);
}

void AlertaJejum::update(float dt) {
    const DateTime t = now();
    if (TempoParaEncerrar > t) {
        Jejuando = true;
        const TimeSpan left = TempoParaEncerrar - t;
        if (Timer) Timer->setText(clockText(left));
        if (Border) {
            Border->hasFill = true;
            Border->fill = totalTime > 0 ? float(double(left.ticks / kTicksPerSecond) / double(totalTime)) : 0.f;
        }
    } else {
        Jejuando = false;
        AcabouJejum();
        timeBorder += dt;
        if (Border) {
            Border->hasFill = true;
            Border->fill = std::min(1.f, timeBorder * 0.5f);
        }
    }
}

void AlertaJejum::AcabouJejum() {
    animatorOf(ScreenAnim).setBool("Jejuando", Jejuando);
    if (manager) manager->Jejuando = false;
    animatorOf(ScreenAnim).setBool("Inicio", false);
}

}  // namespace quorane
