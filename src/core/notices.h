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

    // What of a notices text is shown: a notices card holds a few kilobytes, so a longer text (or one of
    // many lines) is cut at a character boundary and ends with an ellipsis; `cut` says the text was
    // already cut short.
    static constexpr std::size_t kShownBytes = 4096;
    static constexpr std::size_t kShownLines = 60;
    static std::string Shown(const std::string& text, bool cut = false);
    // The largest notices file taken from the network: a larger one is not downloaded on, and the card
    // keeps its own text as it does without a connection.
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;

private:
    Sequence LoadText();
};

class Credits final : public Screen {
    QUORANE_BEHAVIOUR(Credits)
public:
    // The name the built-in Bible's resource gives itself.
    static constexpr const char* kBuiltInBible = "Reina Valera 1909";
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
