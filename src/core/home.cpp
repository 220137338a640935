#include "core/home.h"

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
#include "platform/system.h"

namespace quorane {
namespace {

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
    r.field("btnRelogio", btnRelogio);
    r.field("NewStory", NewStory);
    r.field("sliderTransition", sliderTransition);
    r.field("TransitionTxt", TransitionTxt);
    r.field("painelRestore", painelRestore);
    r.field("toastAnim", toastAnim);
    r.state("Traduzir", [this] { return nlohmann::json(Traduzir.size()); });
    r.op("LoadDate", [this](const Args&) { LoadDate(); });
    r.op("ViewStory", [this](const Args&) { ViewStory(); });
    r.op("AbrirStory", [this](const Args&) { AbrirStory(); });
    r.op("SetTransition", [this](const Args&) { SetTransition(); });
    r.op("TrocarIdioma", [this](const Args&) { TrocarIdioma(); });
    r.op("SetAba", [this](const Args& a) { SetAbaHome(a.integer(0)); });
    r.op("CarregaCena", [this](const Args& a) { CarregaCena(a.str(0)); });
    r.op("ShareApp", [this](const Args&) { ShareApp(); });
    r.op("Link", [this](const Args& a) { Link(a.str(0)); });
    r.op("Avaliar", [this](const Args&) { Avaliar(); });
    r.op("Sair", [this](const Args&) { Sair(); });
    r.op("OpenRestore", [this](const Args&) { OpenRestore(); });
    r.op("Restaurar", [this](const Args&) { Restaurar(); });
    r.op("Toast", [this](const Args& a) { ToastHome(a.str(0)); });
}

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
        animatorOf(Fade).setBool("In", false);
        animatorOf(Fade).setBool("Out", false);
        animatorOf(Transition).setBool("FadeIn", false);
        animatorOf(Transition).setBool("Default", false);
    }
    // 5. The shortcut to a running fast.
    if (btnJejum) btnJejum->setActive(manager && manager->Jejuando);
    // 6. The story marker.
    ViewStory();
    // 7. The transitions switch.
    animatorOf(sliderTransition).setBool("On", manager && manager->Transition);
    showTransitionText();
    // 8. The shortcut to today's prayer clock.
    if (btnRelogio) btnRelogio->setActive(manager && manager->Relogio);
}

void HomeManager::showLanguage() {
    if (!manager) return;
    if (ImgFlag)
        if (auto* f = at(Flags, manager->idIdioma)) ImgFlag->sprite = *f;
    if (TxtIdioma)
        if (auto* n = at(idiomas, manager->idIdioma)) TxtIdioma->setText(*n);
}

// "Ligada" / "Desligada" in the current language.
void HomeManager::showTransitionText() {
    if (!TransitionTxt) return;
    static const char* const words[3][2] = {{"Desligada", "Ligada"}, {"Off", "On"}, {"Desactivadas", "Activadas"}};
    TransitionTxt->setText(words[language()][manager && manager->Transition ? 1 : 0]);
}

void HomeManager::LoadDate() {
    const DateTime now = services().clock->now();
    const int h = now.hour();
    static const char* const greetings[3][4] = {
        {"Boa madrugada!", "Bom dia!", "Boa tarde!", "Boa noite!"},
        {"Good morning!", "Good morning!", "Good afternoon!", "Good evening!"},
        {"¡Buenas noches!", "¡Buenos días!", "¡Buenas tardes!", "¡Buenas noches!"}};
    const int part = h < 4 ? 0 : h < 12 ? 1 : h < 18 ? 2 : 3;
    const int lang = manager ? manager->idIdioma : 0;
    if (SaudacaoTxt && lang >= 0 && lang <= 2) SaudacaoTxt->setText(greetings[lang][part]);
    if (DiaTxt) DiaTxt->setText(now.format("dd/MM"));
}

void HomeManager::ViewStory() {
    if (!NewStory || !manager) return;
    NewStory->setActive(manager->ViewStory.date() != services().clock->now().date());
}

void HomeManager::AbrirStory() {
    if (manager) {
        const DateTime today = services().clock->now().date();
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
    manager->dados.Transitions = !manager->dados.Transitions;
    manager->Transition = manager->dados.Transitions;
    animatorOf(sliderTransition).setBool("On", manager->Transition);
    showTransitionText();
    manager->SaveGeral();
}

void HomeManager::TrocarIdioma() {
    if (!manager) return;
    manager->idIdioma = manager->idIdioma >= 2 ? 0 : manager->idIdioma + 1;
    Traduzir = scenes().findWithTag("Idioma");
    for (Element* e : Traduzir)
        if (auto* label = e->behaviour<Idioma>()) label->MudarIdioma();
    showLanguage();
    showTransitionText();
    if (TitleTop) {
        const auto& titles = animatorOf(Abas).getInteger("Aba") == 0 ? inicio : options;
        if (auto* t = at(titles, manager->idIdioma)) TitleTop->setText(*t);
    }
    LoadDate();
}

void HomeManager::SetAbaHome(int i) {
    SetAba(i);
    if (TitleTop && manager)
        if (auto* t = at(i == 0 ? inicio : options, manager->idIdioma)) TitleTop->setText(*t);
}

void HomeManager::CarregaCena(const std::string& cena) {
    if (manager && manager->Transition) startSequence(HomeFade(cena));
    else scenes().loadScene(cena);
}

Sequence HomeManager::HomeFade(std::string cena) {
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

void HomeManager::OpenOrCopy(const std::string& url, const std::string& copied) {
    std::weak_ptr<bool> alive = alive_;
    services().system->openAddress(url, [this, alive, copied](bool opened) {
        auto token = alive.lock();
        if (opened || !token || !*token) return;
        const bool onClipboard = services().system->copyText(copied);
        ToastHome(onClipboard ? "Não foi possível abrir. Endereço copiado." : "Não foi possível abrir: " + copied);
    });
}

void HomeManager::Sair() { services().system->quit(); }

void HomeManager::OpenRestore() {
    Animator& a = animatorOf(painelRestore);
    a.setBool("Open", !a.getBool("Open"));
}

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
    if (toastAnim)
        if (Element* t = toastAnim->child(0)) t->setText(msg);
}

}  // namespace quorane
