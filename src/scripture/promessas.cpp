/*
 * Plays a two-card story: the verse of the day, then the daily advice, each for kCardSeconds, and
 * then leaves the scene. start() goes to begin() at once or through StartWhenRead() when the texts
 * are not there yet. From then on update() drives everything from time, but only while Tempo is
 * true; touches clear and set that flag. idTexto says which card shows and which bar fills, so
 * Trocar() and the automatic step both change it before calling showOpenControl().
 */
#include "scripture/promessas.h"

#include <algorithm>

#include "core/manager.h"
#include "core/plugin.h"
#include "scripture/biblia.h"

namespace quorane {
namespace {

constexpr float kCardSeconds = 15;
// A finger that rests this long is holding the story, and its release is no tap on a step zone.
constexpr float kHoldNotTap = 0.3f;

// The piece must not be empty, since an empty one is found again at the same place and the loop
// would not end.
void removeAll(std::string& text, const std::string& piece) {
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
}

}  // namespace

void Promessas::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast);
    r.field("idTexto", idTexto);
    r.field("time", time);
    r.field("timeColor", timeColor);
    r.field("Tempo", Tempo);
    r.field("toqueDuracao", toqueDuracao);
    r.field("sliders", sliders);
    r.field("VisorTxt", VisorTxt);
    r.field("TouchAnim", TouchAnim);
    r.field("ZoneBack", ZoneBack);
    r.field("ZoneNext", ZoneNext);
    r.field("btnAbrirBiblia", btnAbrirBiblia);
    r.op("Trocar", &Promessas::Trocar);
    r.op("ShareText", &Promessas::ShareText);
    r.op("AbrirNaBiblia", &Promessas::AbrirNaBiblia);
    r.op("Voltar", [](Screen& s) { s.LoadScene(); });
}

void Promessas::start() {
    findHub();
    plugin = scenes().findObjectOfType<Plugin>();
    time = 0;
    incomingTransition();
    if (manager && manager->readTextsAway()) {
        // Opened before the day's texts were read: the story starts once they are.
        Tempo = false;
        if (btnAbrirBiblia) btnAbrirBiblia->setActive(false);
        startSequence(StartWhenRead());
        return;
    }
    begin();
}

Sequence Promessas::StartWhenRead() {
    const Manager* hub = manager;
    // The wait also ends when reading stops without texts, so the story then begins with whatever
    // dayTexts() holds.
    co_await Until([hub] { return hub->dayTextsRead() || !hub->readingTexts(); });
    begin();
}

void Promessas::begin() {
    time = 0;
    Tempo = true;
    if (manager) show(manager->dayTexts().VersiculoDia);
    showOpenControl();
}

void Promessas::showOpenControl() {
    // Scripture gives 0 for a book or chapter it could not resolve, and such a verse has no place
    // to open.
    if (btnAbrirBiblia)
        btnAbrirBiblia->setActive(idTexto == 0 && manager && manager->Livro > 0 && manager->Capitulo > 0);
}

void Promessas::AbrirNaBiblia() {
    if (!manager || manager->Livro <= 0 || manager->Capitulo <= 0) return;
    Tempo = false;
    Biblia::abrirEm(*this, manager->Livro, manager->Capitulo, manager->Verse);
}

void Promessas::show(const std::string& text) {
    if (VisorTxt) VisorTxt->setText(text);
}

void Promessas::setSlider(int index, float value) {
    if (index >= 0 && std::size_t(index) < sliders.size() && sliders[std::size_t(index)])
        sliders[std::size_t(index)]->setValue(std::clamp(value, 0.f, 1.f));  // a bar holds 0 to 1
}

void Promessas::update(float dt) {
    const int touches = scenes().touchCount();
    const Touch first = scenes().touch(0);
    // 1. Hold: a finger resting on the screen for a second shows the hold state.
    if (touches > 0 && first.phase == TouchPhase::Stationary) {
        // Time builds up only in frames where the finger is still. At 0.3 s the zones stop taking
        // taps, and at 1 s the hold state shows.
        toqueDuracao += dt;
        if (toqueDuracao >= 1) animatorOf(TouchAnim).setBool("On", true);
        if (toqueDuracao >= kHoldNotTap) setZonesTakeTaps(false);
    }
    // 2. Pause when a touch begins.
    if (Tempo && touches > 0 && first.phase == TouchPhase::Began) Tempo = false;
    // 3. Resume when it ends.
    if (touches > 0 && first.phase == TouchPhase::Ended) {
        Tempo = true;
        toqueDuracao = 0;
        animatorOf(TouchAnim).setBool("On", false);
        setZonesTakeTaps(true);  // the release has been seen by the zones already: the next touch may tap
    }
    if (!Tempo) return;
    // 4. Advance the card.
    time += dt;
    setSlider(idTexto, time / kCardSeconds);
    if (VisorTxt) {
        // The text grows slowly with the card's time, from 1 to 1 + 15 / 40 = 1.375 at the end.
        VisorTxt->setScaleX(1 + time / 40);
        VisorTxt->setScaleY(1 + time / 40);
        VisorTxt->setScaleZ(0);
        if (time < 5 || time >= 10) {
            // timeColor climbs to about 5 in the first five seconds, rests for five, and falls
            // back to about 0 in the last five. At 2.5 s and at 12.5 s the alpha is near 0.5. The
            // next card therefore fades in without a reset here.
            timeColor += time < 5 ? dt : -dt;
            Color c = VisorTxt->textColor();
            c.a = timeColor / 5;
            VisorTxt->setTextColor(c);
        }
    }
    if (time >= kCardSeconds) {
        if (idTexto <= 0) {
            if (manager) show(manager->dayTexts().bilhete);
            time = 0;
            idTexto += 1;
            showOpenControl();
        } else {
            // Stopped first, so that later frames do not ask to leave again.
            Tempo = false;
            LoadScene();
        }
    }
}

void Promessas::setZonesTakeTaps(bool on) {
    for (Element* zone : {ZoneBack, ZoneNext})
        if (zone) zone->setInteractable(on);
}

// Forward from the second card leaves the scene; back on the first does nothing.
void Promessas::Trocar(bool prox) {
    auto reset = [this](int card, const std::string& text) {
        idTexto = card;
        time = 0;
        timeColor = 0;
        show(text);
        if (VisorTxt) {
            VisorTxt->setTextColor({1, 1, 1, 1});
            VisorTxt->setScaleX(1);
            VisorTxt->setScaleY(1);
            VisorTxt->setScaleZ(1);
        }
    };
    if (prox) {
        if (idTexto > 0) {
            LoadScene();
            return;
        }
        reset(1, manager ? manager->dayTexts().bilhete : std::string());
        // The skipped bar is filled by hand, because update() draws only the current card's bar.
        setSlider(0, 1);
        showOpenControl();
    } else if (idTexto > 0) {
        reset(0, manager ? manager->dayTexts().VersiculoDia : std::string());
        setSlider(1, 0);
        showOpenControl();
    }
}

void Promessas::ShareText() {
    if (!plugin || !VisorTxt) return;
    std::string text = VisorTxt->text();
    // These two pieces must match the markup Scripture::verseOfTheDay puts around the reference,
    // so that "<b><size=22>João 3:16</size></b>" is shared as "João 3:16".
    removeAll(text, "<b><size=22>");
    removeAll(text, "</size></b>");
    // The text goes to the clipboard: the story says so itself.
    if (plugin->ShareText("Quorane", text))
        Toast("Texto copiado", "Cole onde quiser compartilhar.");
    else
        Toast("Não foi possível copiar", "Tente de novo.");
}

}  // namespace quorane
