/*
 * Turns touches into steps through a small deck of cards. On each frame `update` goes through the
 * current touches: one that begins on the visible deck sets `Tocou`, and while that is set the
 * start and present points are kept and handed to `DetectSwipe`. A recognised swipe clears
 * `Tocou`, so the next one needs a new touch on the deck. `idCard` and the animator's integer
 * "Card" change together.
 */
#include "calm/cards.h"

#include <cmath>

#include "core/screen.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane {

void Cards::describe(Reflect& r) {
    r.field("SWIPE_THRESHOLD", SWIPE_THRESHOLD);
    r.field("detectSwipeAfterRelease", detectSwipeAfterRelease);
    r.field("CardsAnim", CardsAnim);
    r.op("Tap", &Cards::Tap);
    r.op("DetectSwipe", &Cards::DetectSwipe);
    r.op("Rever", &Cards::Rever);
    r.op("Voltar", &Cards::Voltar);
}

void Cards::showState(StateView& s) {
    s.value("idCard", idCard);
    s.value("Tocou", Tocou);
    s.value("fingerUpPos", [this] { return nlohmann::json::array({fingerUpPos.x, fingerUpPos.y}); });
    s.value("fingerDownPos", [this] { return nlohmann::json::array({fingerDownPos.x, fingerDownPos.y}); });
}

bool Cards::onCard(const Touch& t) const {
    return CardsAnim && CardsAnim->visible() && CardsAnim->rect.contains(t.x, t.y);
}

void Cards::update(float) {
    const int n = scenes().touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch t = scenes().touch(i);
        // The card is pressed when a touch begins on it (a tap, which the player reports on release, would
        // arm the swipe only after the finger has already moved).
        if (t.phase == TouchPhase::Began && onCard(t)) Tap();
        // `Tap` may have armed this very touch just above, so its Began phase goes on to set the
        // start point.
        if (!Tocou) continue;
        const Vec2 at{t.x, t.y};
        switch (t.phase) {
            case TouchPhase::Began:
                fingerUpPos = fingerDownPos = at;
                break;
            case TouchPhase::Moved:
                if (!detectSwipeAfterRelease) {
                    fingerDownPos = at;
                    DetectSwipe();
                }
                break;
            case TouchPhase::Ended:
                fingerDownPos = at;
                DetectSwipe();
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

void Cards::Tap() {
    Tocou = true;
}

void Cards::DetectSwipe() {
    const float dx = fingerDownPos.x - fingerUpPos.x;
    const float dy = fingerDownPos.y - fingerUpPos.y;
    // From (100, 50) to (70, 60), dx is -30 and dy is 10: with a threshold of 20 that is a swipe
    // to the left.
    if (!(std::fabs(dx) > SWIPE_THRESHOLD && std::fabs(dx) > std::fabs(dy))) return;
    if (dx < 0) {
        // On the last card the index stays put, but the swipe is still used up below.
        if (idCard < kLastCard) {
            idCard += 1;
            animatorOf(CardsAnim).setInteger("Card", idCard);
        }
    } else {
        services().log->line("Direita");
    }
    // Starting again from here keeps the same movement from being measured twice.
    fingerUpPos = fingerDownPos;
    Tocou = false;
}

void Cards::Rever() {
    idCard = 0;
    animatorOf(CardsAnim).setInteger("Card", 0);
}

void Cards::Voltar() {
    scenes().loadScene("Home");
}

}  // namespace quorane
