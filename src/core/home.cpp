/*
 * Runs the home screen: start fills it from the hub and the stored records, update looks each
 * frame for background work that has ended, and the remaining operations answer the controls bound
 * by name in describe. The hub, `manager`, holds what outlives the screen, such as the language,
 * the transition switch, the day the story was last opened and a message for the next visit; much
 * of the code does without it when it is null. A finished restore goes through update, which
 * reloads the hub, leaves its summary in recadoPendente and loads the intro; start shows that
 * summary when this screen next opens.
 */
#include "core/home.h"

#include <algorithm>

#include "core/app_config.h"
#include "core/intro.h"
#include "core/manager.h"
#include "core/plugin.h"
#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/log.h"
#include "platform/system.h"
#include "scripture/bible_import.h"
#include "scripture/oferta_biblia.h"

namespace quorane {
namespace {

// Bounds-checked lookup: an index outside the vector gives null, and callers then leave the text
// or picture as it is. The pointer refers into the vector, so it holds only while the vector is
// unchanged.
template <typename T>
const T* at(const std::vector<T>& v, int i) {
    return i >= 0 && std::size_t(i) < v.size() ? &v[std::size_t(i)] : nullptr;
}

}  // namespace

void HomeManager::describe(Reflect& r) {
    describeConventions(r, kTransition | kFade);
    r.field("SaudacaoTxt", SaudacaoTxt);
    r.field("DiaTxt", DiaTxt);
    r.field("TitleTop", TitleTop);
    r.field("inicio", inicio);
    r.field("options", options);
    r.field("Abas", Abas);
    r.field("Flags", Flags);
    r.field("ImgFlag", ImgFlag);
    r.field("idiomas", idiomas);
    r.field("TxtIdioma", TxtIdioma);
    r.field("btnJejum", btnJejum);
    r.field("JejumTxt", JejumTxt);
    r.field("JejumFalta", JejumFalta);
    r.field("btnRelogio", btnRelogio);
    r.field("NewStory", NewStory);
    r.field("sliderTransition", sliderTransition);
    r.field("TransitionTxt", TransitionTxt);
    r.field("painelRestore", painelRestore);
    r.field("toastAnim", toastAnim);
    r.op("LoadDate", &HomeManager::LoadDate);
    r.op("ViewStory", &HomeManager::ViewStory);
    r.op("AbrirStory", &HomeManager::AbrirStory);
    r.op("SetTransition", &HomeManager::SetTransition);
    r.op("TrocarIdioma", &HomeManager::TrocarIdioma);
    r.op("AbrirIdiomas", &HomeManager::AbrirIdiomas);
    r.op("EscolherIdioma", &HomeManager::EscolherIdioma);
    r.field("painelIdioma", painelIdioma);
    // The bound name and the method differ here and for "Toast": both lead to this screen's own
    // versions, so choosing a tab also changes the title.
    r.op("SetAba", &HomeManager::SetAbaHome);
    r.op("CarregaCena", &HomeManager::CarregaCena);
    r.op("ShareApp", &HomeManager::ShareApp);
    r.op("Link", &HomeManager::Link);
    r.op("Avaliar", &HomeManager::Avaliar);
    r.op("Sair", &HomeManager::Sair);
    r.op("OpenRestore", &HomeManager::OpenRestore);
    r.op("Restaurar", &HomeManager::Restaurar);
    r.op("Toast", &HomeManager::ToastHome);
    r.field("BibliaTxt", BibliaTxt);
    r.field("CardBiblia", CardBiblia);
    r.field("painelBackup", painelBackup);
    r.field("painelTarefa", painelTarefa);
    r.field("TarefaBar", TarefaBar);
    r.field("TarefaTxt", TarefaTxt);
    r.op("DispensarBiblia", &HomeManager::DispensarBiblia);
    r.op("FazerBackup", &HomeManager::FazerBackup);
    r.op("OpenBackupRestore", &HomeManager::OpenBackupRestore);
    r.op("RestaurarBackup", &HomeManager::RestaurarBackup);
}

void HomeManager::showState(StateView& s) {
    // Shows how many labels the last language change collected, not the elements themselves.
    s.value("Traduzir", [this] { return nlohmann::json(Traduzir.size()); });
}

// The hub must be found first, since nearly every later step reads it. The tab and the waiting
// message come last, so that they act on a screen already filled.
void HomeManager::start() {
    // 1. The hub and the bridge.
    findHub();
    plugin = scenes().findObjectOfType<Plugin>();
    // 2. Flag, language name, title.
    showLanguage();
    if (TitleTop && manager)
        if (auto* t = at(inicio, manager->idIdioma)) TitleTop->setText(*t);
    // 3. Greeting and date.
    LoadDate();
    // 4. The incoming transition, long fade included.
    if (manager && manager->Transition) {
        // All four flags are lowered, so both animators begin from the same state; HomeFade raises
        // "In" or "FadeIn" again when the screen is left.
        animatorOf(Fade).setBool("In", false);
        animatorOf(Fade).setBool("Out", false);
        animatorOf(Transition).setBool("FadeIn", false);
        animatorOf(Transition).setBool("Default", false);
    }
    // 5. The shortcut to a running fast.
    if (btnJejum) btnJejum->setActive(manager && manager->Jejuando);
    // The end of the fast is read from its record only while the hub says one is under way. If the
    // record cannot be loaded, no end is set here.
    if (manager && manager->Jejuando)
        if (auto fast = RecordFile<JejumManager>(services()).load()) fastEnd_ = fast->Termino;
    showFastLeft();
    // 6. The story marker.
    ViewStory();
    // 7. The transitions switch.
    animatorOf(sliderTransition).setBool("On", manager && manager->Transition);
    showTransitionText();
    // 8. The shortcut to today's prayer clock.
    if (btnRelogio) btnRelogio->setActive(manager && manager->Relogio);
    // The Bible in use, and the offer of a Portuguese one.
    showBible();
    taskPanel(false);
    // The tab the screen left went back to (Options for the Bible chooser and the credits).
    if (manager && manager->abaVolta != 0) {
        // Cleared after use, so that a later start does not return to this tab; 0 means there is
        // no tab to go back to.
        SetAbaHome(manager->abaVolta);
        manager->abaVolta = 0;
    }
    // What the last screen left to be told here (a restore's summary, once the intro is over).
    if (manager && !manager->recadoPendente.empty()) {
        // Shown first and cleared next, so the message is told once.
        ToastHome(manager->recadoPendente);
        manager->recadoPendente.clear();
    }
}

void HomeManager::showBible() {
    if (!manager) return;
    // Taking note of the hub's counter here is what stops update from refreshing again until the
    // next change.
    bibleChangesSeen_ = manager->bibleChanges;
    const auto& label = manager->bibleLabel();
    // Ordered by idIdioma: 0 is Portuguese, 1 English and 2 Spanish. The clamp below keeps other
    // values inside the table.
    static const char* const fetching[3] = {"Bíblia em inglês · baixando…", "English Bible · downloading…",
                                            "Biblia en inglés · descargando…"};
    // A download under way takes precedence over the Bible's label. Otherwise the row shows title
    // and language joined by " · "; an empty title becomes "Bíblia", and an empty language drops
    // the separator too.
    if (BibliaTxt && manager->fetchingBible())
        BibliaTxt->setText(fetching[std::clamp(manager->idIdioma, 0, 2)]);
    else if (BibliaTxt)
        BibliaTxt->setText((label.title.empty() ? std::string("Bíblia") : label.title) +
                           (label.language.empty() ? "" : " · " + bible::languageName(label.language)));
    if (CardBiblia) {
        // Only the existence of the note file counts; its text is not read here.
        const bool dismissed = services().files->exists(services().files->dataPath() + kBibleCardDismissed);
        // The card needs all three: the app in Portuguese, a Bible in another language, and no
        // earlier dismissal.
        CardBiblia->setActive(manager->idIdioma == 0 && label.language != "pt" && !dismissed);
    }
    if (Element* offer = scenes().findElement("LinhaBiblia"))
        if (auto* b = offer->behaviour<OfertaBiblia>()) b->show();
}

void HomeManager::DispensarBiblia() {
    // The card goes at once, before the note is written. If the write fails, the error is logged
    // and the card can return when showBible next runs.
    if (CardBiblia) CardBiblia->setActive(false);
    const std::string note = "A Portuguese Bible is installed from Options > Bible.\n";
    auto done = services().files->writeAll(services().files->dataPath() + kBibleCardDismissed,
                                           std::span(reinterpret_cast<const std::uint8_t*>(note.data()), note.size()));
    if (!done) services().log->line("Erro: " + done.error());
    // The offer stays, as one quiet line.
    if (Element* offer = scenes().findElement("LinhaBiblia"))
        if (auto* b = offer->behaviour<OfertaBiblia>()) b->show();
}

void HomeManager::showFastLeft() {
    if (!JejumTxt || !JejumFalta) return;
    const int lang = std::clamp(language(), 0, 2);
    static const char* const kUnderWay[] = {"Jejum em andamento", "Fast under way", "Ayuno en curso"};
    long long minutes = 0;
    if (fastEnd_) {
        const TimeSpan left = *fastEnd_ - services().clock->now();
        // Adding one minute less one tick before dividing rounds up: 61 seconds left gives 2
        // minutes, exactly 60 gives 1. An end already reached gives zero or less, which leaves the
        // remaining time blank.
        minutes = (left.ticks + kTicksPerMinute - 1) / kTicksPerMinute;  // a part of a minute counts whole
    }
    // update can call this each frame, so the texts are set only when the minute count has
    // changed.
    if (minutes == fastMinutesShown_) return;
    fastMinutesShown_ = minutes;
    JejumTxt->setText(kUnderWay[lang]);
    std::string left;
    if (minutes > 0) {
        // 125 minutes reads "2h 5min", 120 reads "2h" and 45 reads "45min": a part that is zero is
        // left out.
        std::string hm = minutes >= 60 ? std::to_string(minutes / 60) + "h" : "";
        if (minutes % 60) hm += (hm.empty() ? "" : " ") + std::to_string(minutes % 60) + "min";
        // English puts its word after the time, "2h 5min left"; the other two put it before,
        // "faltam 2h 5min".
        left = lang == 1 ? hm + " left" : (lang == 2 ? "faltan " : "faltam ") + hm;
    }
    JejumFalta->setText(left);
    // Without a time left the title stands alone, in the middle of the row.
    JejumTxt->setY(left.empty() ? 45 : 22);
}

// The restore is handled last because it ends in a change of scene, after which this screen has
// nothing more to do.
void HomeManager::update(float) {
    // The English Bible arrived, or could not be had (offline): the row shows the Bible in use, and a refusal is
    // told once.
    if (manager && manager->bibleChanges != bibleChangesSeen_) {
        // showBible also stores the new counter, so this block runs once for each change seen, and
        // the toast with it.
        showBible();
        if (!manager->bibleUnreachable().empty() && !manager->fetchingBible())
            ToastHome(Manager::englishBibleUnreachable(manager->idIdioma));
    }
    if (fastEnd_ && btnJejum && btnJejum->active()) showFastLeft();
    if (TarefaBar && backupTask_.running()) TarefaBar->setValue(float(backupTask_.progress()));
    if (TarefaBar && restoreTask_.running()) TarefaBar->setValue(float(restoreTask_.progress()));
    if (backupTask_.done()) {
        auto done = backupTask_.take();
        taskPanel(false);
        if (!done) {
            services().log->line("Backup: " + done.error());
            ToastHome(backupMessage(done.error()));
        } else {
            ToastHome("Backup salvo: " + platform::Files::fileName(backupPath_));
        }
    }
    if (restoreTask_.done()) {
        auto done = restoreTask_.take();
        taskPanel(false);
        if (!done) {
            services().log->line("Restaurar: " + done.error());
            ToastHome(backupMessage(done.error()));
            // A failed restore stops here, before finishRestore, so this code leaves the settings,
            // the reminders and the hub's loaded records alone.
            return;
        }
        // The restored data replaces what the app holds, as after a reset: settings, reminders, the hub.
        auto& s = services();
        // Has to come before the two reloads below, so that whatever it changes on disk or in the
        // settings is in place when the hub reads again. Without a resources service the install
        // folder is passed as empty text.
        for (const std::string& did : backup::finishRestore(*s.files, s.files->dataPath(), *s.settings,
                                                            s.resources ? s.resources->installDir() : std::string()))
            s.log->line(did);
        s.notifications->cancelAll();
        if (manager) {
            manager->ReloadRecords();
            manager->ReloadBible();  // the Bible the backup had in use, when it had one
            // A toast raised now would go with the scene, so the summary waits in the hub for
            // start.
            manager->recadoPendente = restoredMessage(*done);
        }
        scenes().loadScene("Intro");
    }
}

void HomeManager::onDestroy() {
    // A backup stops with the screen; a restore that has begun is left to finish (its swap is atomic).
    backupTask_.abandon();
}

void HomeManager::showLanguage() {
    if (!manager) return;
    if (ImgFlag)
        if (auto* f = at(Flags, manager->idIdioma)) ImgFlag->setSprite(*f);
    if (TxtIdioma)
        if (auto* n = at(idiomas, manager->idIdioma)) TxtIdioma->setText(*n);
}

// "Ligadas" / "Desligadas" (the transitions) in the current language.
void HomeManager::showTransitionText() {
    if (!TransitionTxt) return;
    static const char* const words[3][2] = {{"Desligadas", "Ligadas"}, {"Off", "On"}, {"Desactivadas", "Activadas"}};
    // The second index is 1 for on and 0 for off; without a hub the text reads as off.
    TransitionTxt->setText(words[language()][manager && manager->Transition ? 1 : 0]);
}

void HomeManager::LoadDate() {
    const DateTime now = services().clock->now();
    const int h = now.hour();
    static const char* const greetings[3][4] = {
        {"Boa madrugada!", "Bom dia!", "Boa tarde!", "Boa noite!"},
        {"Good morning!", "Good morning!", "Good afternoon!", "Good evening!"},
        {"¡Buenas noches!", "¡Buenos días!", "¡Buenas tardes!", "¡Buenas noches!"}};
    // The day changes part at 4, 12 and 18 hours: 3:59 still takes the first greeting, 4:00 the
    // second, 12:00 the third and 18:00 the last.
    const int part = h < 4 ? 0 : h < 12 ? 1 : h < 18 ? 2 : 3;
    const int lang = manager ? manager->idIdioma : 0;
    // A language outside 0 to 2 leaves the greeting as it was.
    if (SaudacaoTxt && lang >= 0 && lang <= 2) SaudacaoTxt->setText(greetings[lang][part]);
    if (DiaTxt) DiaTxt->setText(now.format("dd/MM"));
}

void HomeManager::ViewStory() {
    if (!NewStory || !manager) return;
    // Days are compared, not hours: a story opened at 23:50 counts as new again after midnight,
    // once this runs.
    NewStory->setActive(manager->ViewStory.date() != services().clock->now().date());
}

void HomeManager::AbrirStory() {
    if (manager) {
        const DateTime today = services().clock->now().date();
        // The first opening of a day sets both copies of the date, the one in `dados` that is
        // saved and the one ViewStory compares. Further openings that day save nothing, and the
        // scene loads in either case.
        if (manager->ViewStory.date() != today) {
            manager->dados.ViewStory = today;
            manager->ViewStory = today;
            manager->SaveGeral();
            if (NewStory) NewStory->setActive(false);
        }
    }
    CarregaCena("Promessas");
}

void HomeManager::SetTransition() {
    if (!manager) return;
    // The switch moves only once its new place is saved; otherwise it stays, and the toast says why.
    manager->dados.Transitions = !manager->dados.Transitions;
    // The flag in `dados` has to be flipped before the save that stores it, and is flipped back if
    // the save fails. The hub's live flag is not touched until the save has worked.
    if (auto saved = manager->SaveGeral(); !saved) {
        manager->dados.Transitions = !manager->dados.Transitions;
        ToastHome(saveFailureMessage(saved.fileError()));
        return;
    }
    // This is the flag CarregaCena consults, so the new choice applies from the next change of
    // scene.
    manager->Transition = manager->dados.Transitions;
    animatorOf(sliderTransition).setBool("On", manager->Transition);
    showTransitionText();
}

void HomeManager::TrocarIdioma() {
    // Steps 0, 1, 2 and back to 0.
    if (manager) EscolherIdioma(manager->idIdioma >= 2 ? 0 : manager->idIdioma + 1);
}

void HomeManager::AbrirIdiomas() {
    Animator& a = animatorOf(painelIdioma);
    const bool open = !a.getBool("Open");
    // The marks are set only on opening, since the language may have changed while the panel was
    // closed.
    if (open && manager)
        for (int i = 0; i < 3; ++i)
            if (Element* mark = scenes().findElement("Idioma" + std::to_string(i) + "Marca")) mark->setActive(i == manager->idIdioma);
    a.setBool("Open", open);
}

void HomeManager::EscolherIdioma(int i) {
    // The panel closes even when the choice is then refused for want of a hub or an index from 0
    // to 2.
    animatorOf(painelIdioma).setBool("Open", false);
    if (!manager || i < 0 || i > 2) return;
    // Set before anything is refreshed, because the steps below take their words from it.
    manager->idIdioma = i;
    // The built-in Bible follows the language.
    manager->LanguageChanged();
    // Collected anew at each change, so the list holds the labels present in the scene now. A
    // tagged element without the Idioma behaviour is passed over.
    Traduzir = scenes().findWithTag("Idioma");
    for (Element* e : Traduzir)
        if (auto* label = e->behaviour<Idioma>()) label->MudarIdioma();
    showBible();
    showLanguage();
    showTransitionText();
    if (TitleTop) {
        // The title belongs to the open tab: tab 0 takes it from `inicio`, any other from
        // `options`.
        const auto& titles = animatorOf(Abas).getInteger("Aba") == 0 ? inicio : options;
        if (auto* t = at(titles, manager->idIdioma)) TitleTop->setText(*t);
    }
    LoadDate();
}

void HomeManager::SetAbaHome(int i) {
    // The shared tab change runs first; this screen adds only the title in the current language.
    SetAba(i);
    if (TitleTop && manager)
        if (auto* t = at(i == 0 ? inicio : options, manager->idIdioma)) TitleTop->setText(*t);
}

void HomeManager::CarregaCena(const std::string& cena) {
    // With transitions off, or without a hub, the scene loads at once; otherwise HomeFade loads it
    // when its wait is over.
    if (manager && manager->Transition) startSequence(HomeFade(cena));
    else scenes().loadScene(cena);
}

// The name is taken by value because the sequence goes on after CarregaCena has returned, when a
// reference to the caller's text might no longer hold.
Sequence HomeManager::HomeFade(std::string cena) {
    // These two scenes get the long fade of 2 seconds on its own animator; all others get the
    // half-second transition.
    if (cena == "Ceu" || cena == "Santuario") {
        animatorOf(Fade).setBool("In", true);
        animatorOf(Fade).setBool("Out", false);
        co_await Wait(2);
    } else {
        animatorOf(Transition).setBool("FadeIn", true);
        animatorOf(Transition).setBool("Default", false);
        co_await Wait(0.5);
    }
    scenes().loadScene(cena);
}

void HomeManager::ShareApp() {
    if (!plugin) return;
    const std::string store = config::addresses(*services().system).storeUrl;
    const std::string text = "Baixe o app 'Quorane' e viva experiências gloriosas com o Senhor Jesus";
    // With no store address the sentence just ends in a full stop; with one, a colon and the
    // address follow.
    auto shared = plugin->ShareText("Quorane", store.empty() ? text + "." : text + ": " + store);
    // The text goes to the clipboard: the user is told so here, whatever the desktop's notifications do.
    ToastHome(shared ? "Texto copiado" : "Não foi possível copiar o texto");
}

void HomeManager::Avaliar() {
    const std::string store = config::addresses(*services().system).storeUrl;
    if (store.empty()) {
        services().log->line("Avaliar: no store page configured");
        ToastHome("Página da loja não configurada");
        return;
    }
    OpenOrCopy(store, store);
}

void HomeManager::Link(const std::string& url) { OpenOrCopy(url, url); }

// `url` is what gets opened and `copied` what goes to the clipboard if that fails. They are
// separate so that a caller can pass an empty `copied` when there is nothing useful to hand over.
void HomeManager::OpenOrCopy(const std::string& url, const std::string& copied) {
    std::weak_ptr<int> alive = alive_;
    services().system->openAddress(url, [this, alive, copied](bool opened) {
        // The answer may come after the screen has gone, so `alive` is tested before any member is
        // used. A successful opening needs no message.
        if (opened || alive.expired()) return;
        // Nothing to hand over instead (a message whose recipient is not configured): only the failure.
        if (copied.empty()) {
            ToastHome("Não foi possível abrir.");
            return;
        }
        const bool onClipboard = services().system->copyText(copied);
        // If the clipboard fails as well, the toast carries the text itself, so the user can still
        // read it.
        ToastHome(onClipboard ? "Não foi possível abrir. Endereço copiado." : "Não foi possível abrir: " + copied);
    });
}

void HomeManager::Sair() { services().system->quit(); }

void HomeManager::OpenRestore() {
    Animator& a = animatorOf(painelRestore);
    a.setBool("Open", !a.getBool("Open"));
}

// Puts the app back to its first run by clearing settings, records and notifications. The intro is
// loaded last, so it starts on data already cleared.
void HomeManager::Restaurar() {
    auto& s = services();
    // 1. Every stored-settings key.
    s.settings->deleteAll();
    // 2. The record files; the reading progress stays.
    RecordFile<JejumManager>(s).remove();
    RecordFile<MomentPray>(s).remove();
    RecordFile<ListaNotas>(s).remove();
    RecordFile<ListaMetas>(s).remove();
    RecordFile<Lista>(s).remove();
    RecordFile<Geral>(s).remove();
    RecordFile<RelogioList>(s).remove();
    RecordFile<MomentMed>(s).remove();
    // The history of practice goes with the totals.
    RecordFile<Historico>(s).remove();
    // The hub's waiting history entries must go as well, or they would outlive the file just
    // removed.
    if (manager) manager->historicoPendente.clear();
    // 3. Every notification, scheduled or shown.
    s.notifications->cancelAll();
    // 4. No fast runs any more.
    if (manager) manager->Jejuando = false;
    // 5. The intro again, at once.
    scenes().loadScene("Intro");
}

void HomeManager::ToastHome(const std::string& msg) {
    if (toastAnim) showClearOfTap(scenes(), *toastAnim, toastPlace_);
    animatorOf(toastAnim).setTrigger("Toast");
    // This toast has a single text, held by its first child; a new message replaces the one
    // before.
    if (toastAnim)
        if (Element* t = toastAnim->child(0)) t->setText(msg);
}

}  // namespace quorane
