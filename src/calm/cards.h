#pragma once
// The swipe cards: a deck of three cards. A touch on the card arms a swipe; a swipe to the left shows the next
// card, and a control goes back to the first.
#include "runtime/scenes.h"

namespace quorane {

class Cards final : public Behaviour {
    QUORANE_BEHAVIOUR(Cards)
public:
    int idCard = 0;
    bool Tocou = false;
    Vec2 fingerUpPos;    // where the touch started (or the last recognised swipe ended)
    Vec2 fingerDownPos;  // where the touch is now
    float SWIPE_THRESHOLD = 20;
    bool detectSwipeAfterRelease = false;

    // The deck: its animator's integer "Card" shows one card; a touch that begins on it arms a swipe.
    Element* CardsAnim = nullptr;

    static constexpr int kLastCard = 2;

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void update(float dt) override;

    void Tap();
    void DetectSwipe();
    void Rever();
    void Voltar();

private:
    bool onCard(const Touch& t) const;
};

}  // namespace quorane
