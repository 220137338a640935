#pragma once
// "Intro": starts the push service, shows the splash for 3 seconds, then opens "Home". And `Idioma`, the
// translatable label.
#include "core/screen.h"

namespace quorane {

class IntroManager final : public Screen {
    QUORANE_BEHAVIOUR(IntroManager)
public:
    void describe(Reflect& r) override;
    void start() override;

private:
    Sequence Intro();
};

class Idioma final : public Behaviour {
    QUORANE_BEHAVIOUR(Idioma)
public:
    Element* txt = nullptr;
    std::vector<std::string> textos;
    Manager* manager = nullptr;

    void describe(Reflect& r) override;
    void awake() override;
    void MudarIdioma();
};

}  // namespace quorane
