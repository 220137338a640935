#pragma once
// The notices text fetched each time its screen opens (`Recados`), the credits screen (`Credits`) and the
// contact button (`Email`).
#include "core/screen.h"

namespace quorane {

class Recados final : public Behaviour {
    QUORANE_BEHAVIOUR(Recados)
public:
    Element* Recado = nullptr;
    void describe(Reflect& r) override;
    void start() override;

private:
    Sequence LoadText();
};

class Credits final : public Screen {
    QUORANE_BEHAVIOUR(Credits)
public:
    void describe(Reflect& r) override;
    void start() override;
};

class Email final : public Behaviour {
    QUORANE_BEHAVIOUR(Email)
public:
    std::string subtitulo = "Fale conosco";
    void describe(Reflect& r) override;
    void EmailUs();
    static std::string MyEscapeURL(const std::string& url);
};

}  // namespace quorane
