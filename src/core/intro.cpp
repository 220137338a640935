#include "core/intro.h"

#include "core/app_config.h"
#include "core/manager.h"
#include "platform/push.h"
#include "platform/services.h"
#include "platform/system.h"

namespace quorane {

void IntroManager::describe(Reflect& r) { r.field("Transition", Transition); }

void IntroManager::start() {
    // Without an application id there is no push service to join.
    const std::string appId = config::addresses(*services().system).pushAppId;
    if (!appId.empty()) services().push->initialize(appId);
    findHub();
    startSequence(Intro());
}

Sequence IntroManager::Intro() {
    co_await Wait(3);
    if (manager && manager->Transition) {
        Animator& a = animatorOf(Transition);
        a.setBool("FadeIn", true);
        a.setBool("Default", false);
        co_await Wait(0.5);
    }
    scenes().loadScene("Home");
}

void Idioma::describe(Reflect& r) {
    r.field("textos", textos);
    r.op("MudarIdioma", &Idioma::MudarIdioma);
}

void Idioma::awake() {
    txt = &element();
    manager = scenes().findObjectOfType<Manager>();
    MudarIdioma();
}

void Idioma::MudarIdioma() {
    const int i = manager ? manager->idIdioma : 0;
    if (!txt || i < 0 || std::size_t(i) >= textos.size()) return;
    // On a text field the label is the hint shown while it is empty; what the user typed stays.
    if (txt->isInput()) txt->setPlaceholder(textos[std::size_t(i)]);
    else txt->setText(textos[std::size_t(i)]);
}

}  // namespace quorane
