/*
 * Carries out the behaviour that screens share, mostly by setting animator parameters that the
 * set-up's animations react to. Animators are reached through animatorOf, which accepts a null
 * element, so a screen may lack parts of its set-up. Scene switches and toasts run as sequences
 * that set parameters, wait and then finish. What depends on transitions or language reads
 * `manager`, so findHub comes first; without a hub, scenes load at once and the language is 0.
 */
#include "core/screen.h"

#include "core/records/record_file.h"

#include <cstdio>

#include "core/manager.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"

namespace quorane {

// A message shown above every other layer of its screen, always at its set-up place near the bottom, over
// the lists and clear of the greeting, the titles and the tab bar: every screen tells its messages there.
void showClearOfTap(Scenes&, Element& message, MessagePlace& place) {
    // The last child counts as the top layer, so the message is taken out and added again at the
    // end, unless it is there already.
    if (Element* parent = message.parent; parent && parent->children.back().get() != &message)
        parent->add(parent->remove(&message));
    // Saved on the first call only: later calls restore these values, even if the message was
    // moved in between.
    if (!place.saved) {
        place.saved = true;
        place.anchorY = message.anchorY();
        place.y = message.y();
    }
    message.setAnchorY(place.anchorY);
    message.setY(place.y);
}

// All null elements share the one static orphan, so parameters set for different missing elements
// land in the same animator.
Animator& animatorOf(Element* element) {
    static Element orphan;  // stands in for a missing set-up element; never drawn
    Element& e = element ? *element : orphan;
    if (!e.animator) e.animator = std::make_unique<Animator>(e);
    return *e.animator;
}

// Hours come from the whole span, not the hour of the day: 90 s gives "01:30", and 25 h 1 min 5 s
// gives "25:01:05".
std::string elapsedText(TimeSpan span) {
    const long long hours = span.ticks / kTicksPerHour;
    char buf[40];
    if (hours == 0) std::snprintf(buf, sizeof buf, "%02d:%02d", span.minutes(), span.seconds());
    else std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", hours, span.minutes(), span.seconds());
    return buf;
}

void Screen::findHub() { manager = scenes().findObjectOfType<Manager>(); }

void Screen::incomingTransition() {
    if (!manager || !manager->Transition) return;
    Animator& a = animatorOf(Transition);
    a.setBool("FadeIn", false);
    a.setBool("Default", false);
}

void Screen::LoadScene(const std::string& target) {
    if (manager && manager->Transition) startSequence(SwitchTo(target));
    else scenes().loadScene(target);
}

// Takes the target by value: the sequence resumes after the wait, when the caller's string may be
// gone.
Sequence Screen::SwitchTo(std::string target) {
    Animator& a = animatorOf(Transition);
    a.setBool("FadeIn", true);
    a.setBool("Default", false);
    co_await Wait(0.5);
    scenes().loadScene(target);
}

void Screen::openFade() {
    // The veil that lifts off the opened screen lets taps through to it.
    if (Fade) Fade->setBlocksTouches(false);
    Animator& f = animatorOf(Fade);
    f.setBool("In", false);
    f.setBool("Out", manager && manager->Transition);
}

void Screen::Toast(const std::string& title, const std::string& text) { startSequence(ShowToast(title, text)); }

bool Screen::saveWritten(const Result<void>& written) {
    if (!written) Toast("Atenção", saveFailureMessage(written.fileError()));
    return bool(written);
}

Sequence Screen::ShowToast(std::string title, std::string text) {
    if (toastAnim) showClearOfTap(scenes(), *toastAnim, toastPlace_);
    animatorOf(toastAnim).setBool("On", true);
    if (toastAnim) {
        // The first child shows the title and the second the text; a missing one is skipped.
        if (Element* t = toastAnim->child(0)) t->setText(title);
        if (Element* m = toastAnim->child(1)) m->setText(text);
    }
    co_await Wait(5);
    animatorOf(toastAnim).setBool("On", false);
}

void Screen::toastWhenStored(const std::string& title, const std::string& text) {
    // The answer may come after the screen is destroyed. `alive_` dies with the screen, so the
    // weak pointer must be checked before anything is reached through `this`; a shared copy here
    // would defeat the check.
    std::weak_ptr<int> alive = alive_;
    services().files->whenStored([this, alive, title, text](Result<void> stored) {
        if (alive.expired()) return;
        if (stored) {
            Toast(title, text);
            return;
        }
        services().log->line("Erro: " + stored.error());
        Toast("Não salvo", "Os dados não puderam ser guardados. Tente de novo.");
    });
}

void Screen::CloseToast() { animatorOf(toastAnim).setBool("On", false); }

void Screen::SetAba(int i) { animatorOf(Abas).setInteger("Aba", i); }

void Screen::Loading(bool on) { animatorOf(LoadAnim).setBool("Load", on); }

int Screen::language() const {
    // No hub, or a value outside 0 to 2, falls back to 0, so the result can index three texts.
    return manager && manager->idIdioma >= 0 && manager->idIdioma <= 2 ? manager->idIdioma : 0;
}

void Screen::keepAwake() { services().system->setSleepTimeout(platform::kSleepNever); }

void Screen::allowSleep() { services().system->setSleepTimeout(15); }

void Screen::describeConventions(Reflect& r, unsigned features, const char* toastField) {
    if (features & kTransition) {
        r.field("Transition", Transition);
        // A member pointer would lose LoadScene's default argument, hence the lambda.
        r.op("LoadScene", [](Screen& s) { s.LoadScene(); });  // to Home, the default
    }
    if (features & kFade) r.field("Fade", Fade);
    if (features & kToast) {
        r.field(toastField, toastAnim);
        r.op("Toast", &Screen::Toast);
        r.op("CloseToast", &Screen::CloseToast);
    }
    if (features & kTabs) {
        r.field("Abas", Abas);
        r.op("SetAba", &Screen::SetAba);
    }
    if (features & kLoading) {
        r.field("LoadAnim", LoadAnim);
        r.op("Loading", &Screen::Loading);
    }
}

}  // namespace quorane
