/*
 * Keeps a daily reminder, with the verse of the day or the next passage of the reading plan, armed
 * as a batch of single notifications for the coming days. The settings hold the choices; a change
 * is written, checked by guardado, and only then passed to armar, which replaces the batch and has
 * mostrar redraw the panel. A signature kept on the hub tells armar whether the batch still fits.
 * The first arming waits for the hub's texts, and afterwards update arms again when the language
 * changes.
 */
#include "core/lembrete_diario.h"

#include <algorithm>
#include <cstdio>

#include "core/app_channel.h"
#include "core/home.h"
#include "core/manager.h"
#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

constexpr double kWaitForTexts = 5;  // seconds Home waits for the hub's reading before reading itself
// Counted in bytes, not characters: an accented letter takes two in UTF-8. The "…" is added on top
// of this limit.
constexpr std::size_t kTextBytes = 180;

// Leaves a label alone when it already shows the text, so mostrar can run often without rewriting
// everything.
void setText(Element* e, const std::string& t) {
    if (e && (!e->hasText() || e->text() != t)) e->setText(t);
}

}  // namespace

void LembreteDiario::describe(Reflect& r) {
    r.field("painelLembrete", painelLembrete);
    r.field("sliderLembrete", sliderLembrete);
    r.field("LembreteValor", LembreteValor);
    r.field("HorarioTxt", HorarioTxt);
    r.field("btnVersiculo", btnVersiculo);
    r.field("btnPlano", btnPlano);
    r.field("LembretePrevia", LembretePrevia);
    r.field("AvisoLembrete", AvisoLembrete);
    r.field("Escolhido", Escolhido);
    r.field("NaoEscolhido", NaoEscolhido);
    r.field("TextoEscolhido", TextoEscolhido);
    r.field("TextoNaoEscolhido", TextoNaoEscolhido);
    r.op("Abrir", &LembreteDiario::Abrir);
    r.op("Fechar", &LembreteDiario::Fechar);
    r.op("Alternar", &LembreteDiario::Alternar);
    r.op("Horario", &LembreteDiario::Horario);
    r.op("Conteudo", &LembreteDiario::Conteudo);
}

// The panel shows the stored choices at once; only the arming waits for the texts.
void LembreteDiario::start() {
    manager_ = scenes().findObjectOfType<Manager>();
    mostrar();
    startSequence(ArmarQuandoPronto());
}

// Always 0 to 2, because it indexes the three-language tables below: an id of 7 gives 2, and no
// hub gives 0.
int LembreteDiario::lang() const { return manager_ ? std::clamp(manager_->idIdioma, 0, 2) : 0; }

bool LembreteDiario::ativo() const { return services().settings->getInt(kAtivoKey) == 1; }

// Minutes since midnight. A stored value outside 0 to 1439 is treated as if none were stored.
int LembreteDiario::horario() const {
    auto& settings = *services().settings;
    if (!settings.hasKey(kHorarioKey)) return kHorarioPadrao;
    const int m = settings.getInt(kHorarioKey);
    return m >= 0 && m < 24 * 60 ? m : kHorarioPadrao;
}

// Any stored value other than kPlano reads as the verse, so the result can index the two columns
// in aviso.
int LembreteDiario::conteudo() const { return services().settings->getInt(kConteudoKey) == kPlano ? kPlano : kVersiculo; }

// 390 gives "06:30"; the remainder by 24 turns 1440 into "00:00".
std::string LembreteDiario::horarioTexto(int minutos) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", (minutos / 60) % 24, minutos % 60);
    return buf;
}

std::string LembreteDiario::encurtado(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[cut] is the first byte left out, and it exists because the text is longer than `bytes`.
    // If it is a UTF-8 continuation byte, the cut moves back to the start of that character.
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // a whole character
    const std::size_t space = text.rfind(' ', cut);
    // A space counts only past the halfway point, byte 90 for a limit of 180; otherwise one long
    // word could cost most of the text.
    if (space != std::string::npos && space > bytes / 2) cut = space;
    std::string out = text.substr(0, cut);
    while (!out.empty() && (out.back() == ' ' || out.back() == ',' || out.back() == ';')) out.pop_back();
    return out + "…";
}

Sequence LembreteDiario::ArmarQuandoPronto() {
    // The verse and the plan come from the hub's scripture, read by a task once the first frame is drawn.
    const Manager* hub = manager_;
    const Scenes* sc = &scenes();
    const double since = sc->time();
    // Ends when there is no hub, when its texts are read, or when the time is up. In the last case
    // arming goes on with what the scripture can give.
    co_await Until([hub, sc, since] { return !hub || hub->dayTextsRead() || sc->time() - since >= kWaitForTexts; });
    armar();
    // Set last, so that update cannot arm before this wait is over.
    armedOnce_ = true;
}

// Both ways through armar end in mostrar, which sets shownLang_, so a language change arms once
// and not on each frame.
void LembreteDiario::update(float) {
    if (armedOnce_ && lang() != shownLang_) armar();
}

// The first plan index missing from the read list: with 0, 1 and 3 read it is 2. A record that
// does not load counts as nothing read; -1 means no hub, an empty plan or a plan read to its end.
int LembreteDiario::proximaPassagem() {
    if (!manager_) return -1;
    const auto& plan = manager_->scripture().readingPlan();
    std::vector<std::int32_t> read;
    if (auto r = RecordFile<Read>(services()).load(); r && r->lista) read = *r->lista;
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (std::find(read.begin(), read.end(), std::int32_t(i)) == read.end()) return int(i);
    return -1;
}

// Joins what the batch depends on: time, content, language, day and passage. The day makes the
// first arming on a new day renew the batch. The passage counts only for the plan, so marking one
// as read leaves verse reminders alone. Anything new that changes a reminder's text or time must
// be added here.
std::string LembreteDiario::assinatura(int nextPassage) {
    const auto& n = *services().notifications;
    if (!ativo() || !n.available()) return "off";
    const DateTime today = services().clock->now().date();
    return std::to_string(horario()) + "|" + std::to_string(conteudo()) + "|" + std::to_string(lang()) + "|" +
           today.format("yyyy-MM-dd") + "|" + std::to_string(conteudo() == kPlano ? nextPassage : -1);
}

LembreteDiario::Aviso LembreteDiario::aviso(DateTime day) {
    static const char* const kTitles[3][2] = {{"Versículo do dia", "Leitura de hoje"},
                                              {"Verse of the day", "Today's reading"},
                                              {"Versículo del día", "Lectura de hoy"}};
    static const char* const kInvitations[3][2] = {
        {"Reserve um momento hoje para a Palavra.", "Reserve um momento hoje para a sua leitura da Bíblia."},
        {"Set aside a moment for the Word today.", "Set aside a moment for your Bible reading today."},
        {"Reserva hoy un momento para la Palabra.", "Reserva hoy un momento para tu lectura de la Biblia."}};
    const int c = conteudo(), l = lang();
    // The invitation is the starting text and stays whenever no verse or passage is found below,
    // so a reminder is never blank.
    Aviso a{kTitles[l][c], kInvitations[l][c]};
    if (!manager_) return a;
    Scripture& scripture = manager_->scripture();
    if (c == kVersiculo) {
        // Picked for the day of the reminder, not for the day of arming, so each notification in a
        // batch gets its own day's verse.
        const VerseOfTheDay v = scripture.verseOfTheDay(day.dayOfYear());
        const auto& books = scripture.books();
        const auto text = scripture.findVerse(v.Livro, v.Capitulo, v.Verse);
        // Livro counts from 1 and `books` from 0, so book 1 is books[0]. The lower bound is tested
        // before the cast to std::size_t.
        if (text && v.Livro >= 1 && std::size_t(v.Livro) <= books.size())
            a.text = encurtado(books[std::size_t(v.Livro - 1)] + " " + std::to_string(v.Capitulo) + ":" +
                                   std::to_string(v.Verse) + " — " + *text,
                               kTextBytes);
    } else {
        // Does not depend on `day`: the plan's reminders in one batch all name the passage that is
        // next now.
        const int next = proximaPassagem();
        const auto& plan = scripture.readingPlan();
        if (next >= 0 && std::size_t(next) < plan.size()) {
            const Passage& p = plan[std::size_t(next)];
            a.text = encurtado(p.reference() + (p.title.empty() ? "" : " — " + p.title), kTextBytes);
        }
    }
    return a;
}

void LembreteDiario::armar() {
    auto& s = services();
    // The read record is loaded only when the reminder is on and set to the plan; otherwise -1
    // stands in.
    const int next = ativo() && conteudo() == kPlano ? proximaPassagem() : -1;
    const std::string signature = assinatura(next);
    // The same signature means the batch already sent still fits, so only the panel is redrawn. As
    // it is kept on the hub, another instance that finds the same hub does not arm twice.
    if (manager_ && manager_->lembreteArmado == signature) {
        mostrar();
        return;
    }
    // Must come before the sends: the old batch would otherwise arrive beside the new one, and the
    // new one carries the same tag. For "off" this is all there is to do.
    s.notifications->cancelTagged(kTag);
    if (signature != "off") {
        s.notifications->registerChannel(appChannel());
        const DateTime now = s.clock->now();
        const TimeSpan at{std::int64_t(horario()) * kTicksPerMinute};
        int armed = 0;
        for (int d = 0; d < kDias; ++d) {
            const DateTime when = now.date().addDays(d) + at;
            // Today is skipped once its time has come: at 10:00 a reminder for 06:30 starts
            // tomorrow, and one notification fewer is sent.
            if (!(when > now)) continue;
            const Aviso a = aviso(when);
            platform::Notification note;
            note.title = a.title;
            note.text = a.text;
            note.fireTime = when;
            note.smallIcon = "icon_0";
            note.largeIcon = "icon_1";
            note.tag = kTag;
            s.notifications->send(note, appChannel().id);
            ++armed;
        }
        s.log->line("Lembrete diário: " + std::to_string(armed) + " a partir de " + horarioTexto(horario()));
    }
    if (manager_) manager_->lembreteArmado = signature;
    mostrar();
}

// Redraws from the settings and the clock and stores nothing but shownLang_, so it can be called
// after any change, kept or undone.
void LembreteDiario::mostrar() {
    const int l = lang();
    shownLang_ = l;
    const bool on = ativo();
    static const char* const kOff[3] = {"Desligado", "Off", "Desactivado"};
    setText(LembreteValor, on ? horarioTexto(horario()) : kOff[l]);
    animatorOf(sliderLembrete).setBool("On", on);
    setText(HorarioTxt, horarioTexto(horario()));
    const int c = conteudo();
    for (auto [button, mine] : {std::pair{btnVersiculo, kVersiculo}, std::pair{btnPlano, kPlano}}) {
        if (!button) continue;
        button->setColor(c == mine ? Escolhido : NaoEscolhido);
        if (Element* label = button->child(0)) label->setTextColor(c == mine ? TextoEscolhido : TextoNaoEscolhido);
    }
    if (LembretePrevia) {
        static const char* const kNext[3][3] = {{"Próximo lembrete, ", "hoje", "amanhã"},
                                                {"Next reminder, ", "today", "tomorrow"},
                                                {"Próximo recordatorio, ", "hoy", "mañana"}};
        static const char* const kNone[3] = {"Ligue o lembrete para receber a Palavra todos os dias.",
                                             "Turn the reminder on to receive the Word every day.",
                                             "Activa el recordatorio para recibir la Palabra cada día."};
        // Off shows the invitation to turn it on. On, but with the hub's texts unread, shows an
        // empty preview for now. Without a hub the preview goes on with aviso's invitation.
        if (!on || (manager_ && !manager_->dayTextsRead())) {
            setText(LembretePrevia, on ? "" : kNone[l]);
        } else {
            const DateTime now = services().clock->now();
            DateTime when = now.date() + TimeSpan{std::int64_t(horario()) * kTicksPerMinute};
            // The same test as in armar, so the preview names the first reminder that is due. When
            // it is tomorrow's, `when` moves a day, and the verse with it.
            const bool today = when > now;
            if (!today) when = when.addDays(1);
            const Aviso a = aviso(when);
            setText(LembretePrevia, std::string(kNext[l][0]) + kNext[l][today ? 1 : 2] + " " + horarioTexto(horario()) +
                                        ":\n" + a.title + " · " + a.text);
        }
    }
    if (AvisoLembrete) {
        const auto& n = *services().notifications;
        static const char* const kNoService[3] = {
            "Este aparelho não mostra notificações: o lembrete não vai aparecer.",
            "This device shows no notifications: the reminder will not appear.",
            "Este dispositivo no muestra notificaciones: el recordatorio no aparecerá."};
        static const char* const kOpenOnly[3] = {
            "Aqui o lembrete só chega com o app aberto.", "Here the reminder arrives only while the app is open.",
            "Aquí el recordatorio solo llega con la app abierta."};
        // Having no service outranks arriving only while open, and the notice is hidden when
        // neither holds.
        const bool none = !n.available(), openOnly = !n.scheduledWhileClosed();
        AvisoLembrete->setActive(none || openOnly);
        setText(AvisoLembrete, none ? kNoService[l] : kOpenOnly[l]);
    }
}

// Redraws before opening, because "today" may have become "tomorrow" since the last draw.
void LembreteDiario::Abrir() {
    mostrar();
    animatorOf(painelLembrete).setBool("Open", true);
}

void LembreteDiario::Fechar() { animatorOf(painelLembrete).setBool("Open", false); }

// Whether the settings' last change was stored; one that was not is taken back (`undo`), the reminders stay
// as they were, and Home's toast says why.
bool LembreteDiario::guardado(const std::function<void()>& undo) {
    // Tells only of the latest write, so guardado must follow the change directly. The result is
    // kept here because `undo` writes again, and the toast must report the first failure.
    const Result<void> stored = services().settings->lastWrite();
    if (stored) return true;
    undo();
    if (auto* home = scenes().findObjectOfType<HomeManager>()) home->ToastHome(saveFailureMessage(stored.fileError()));
    mostrar();
    return false;
}

void LembreteDiario::Alternar() {
    auto& settings = *services().settings;
    const bool on = !ativo();
    // Noted before the first write: undoing a key that did not exist means deleting it, not
    // storing a value.
    const bool hadOn = settings.hasKey(kAtivoKey), hadTime = settings.hasKey(kHorarioKey);
    const int before = settings.getInt(kAtivoKey);
    settings.setInt(kAtivoKey, on ? 1 : 0);
    // Turning it on for the first time also stores the default time, so the hour no longer depends
    // on the default.
    if (on && !hadTime) settings.setInt(kHorarioKey, horario());
    if (!guardado([&] {
            if (hadOn) settings.setInt(kAtivoKey, before);
            else settings.deleteKey(kAtivoKey);
            if (on && !hadTime) settings.deleteKey(kHorarioKey);
        }))
        return;
    // Reached only when the change was stored, so the notifications never follow a choice that was
    // taken back.
    armar();
    if (auto* home = scenes().findObjectOfType<HomeManager>()) {
        static const char* const kOn[3] = {"Lembrete diário às ", "Daily reminder at ", "Recordatorio diario a las "};
        static const char* const kOffText[3] = {"Lembrete diário desligado", "Daily reminder off",
                                                "Recordatorio diario desactivado"};
        home->ToastHome(on ? kOn[lang()] + horarioTexto(horario()) : std::string(kOffText[lang()]));
    }
}

void LembreteDiario::Horario(bool mais) {
    const int day = 24 * 60;
    // Rounds down to a whole step, then moves one step. Adding a day first keeps the remainder
    // from going negative: if kPasso were 30, going back from 0 would give 1410, which is 23:30.
    const int m = ((horario() / kPasso) * kPasso + (mais ? kPasso : -kPasso) + day) % day;
    auto& settings = *services().settings;
    const bool hadTime = settings.hasKey(kHorarioKey);
    const int before = horario();
    settings.setInt(kHorarioKey, m);
    if (!guardado([&] {
            if (hadTime) settings.setInt(kHorarioKey, before);
            else settings.deleteKey(kHorarioKey);
        }))
        return;
    armar();
}

// Stores the verse for any value other than kPlano. Choosing the current content again leaves the
// signature the same, so armar only redraws.
void LembreteDiario::Conteudo(int c) {
    auto& settings = *services().settings;
    const bool had = settings.hasKey(kConteudoKey);
    const int before = settings.getInt(kConteudoKey);
    settings.setInt(kConteudoKey, c == kPlano ? kPlano : kVersiculo);
    if (!guardado([&] {
            if (had) settings.setInt(kConteudoKey, before);
            else settings.deleteKey(kConteudoKey);
        }))
        return;
    armar();
}

}  // namespace quorane
