#pragma once
// "Home": the greeting and date, the tools by scene name, the shortcuts for a running fast and for today's
// prayer clock, the story marker, language and transitions, sharing, links, quitting and the reset.
#include <memory>

#include "core/screen.h"

namespace quorane {

class Plugin;

class HomeManager final : public Screen {
    QUORANE_BEHAVIOUR(HomeManager)
public:
    Element* SaudacaoTxt = nullptr;
    Element* DiaTxt = nullptr;
    Element* TitleTop = nullptr;
    std::vector<std::string> inicio;
    std::vector<std::string> options;
    std::vector<std::string> Flags;
    Element* ImgFlag = nullptr;
    std::vector<std::string> idiomas;
    Element* TxtIdioma = nullptr;
    Element* btnJejum = nullptr;
    Element* btnRelogio = nullptr;
    Element* NewStory = nullptr;
    Element* sliderTransition = nullptr;
    Element* TransitionTxt = nullptr;
    Element* painelRestore = nullptr;
    std::vector<Element*> Traduzir;
    Plugin* plugin = nullptr;

    void describe(Reflect& r) override;
    void start() override;

    void LoadDate();
    void ViewStory();
    void AbrirStory();
    void SetTransition();
    void TrocarIdioma();
    void SetAbaHome(int i);
    void CarregaCena(const std::string& cena);
    void ShareApp();
    void Link(const std::string& url);
    // Opens the store page of the app's settings.
    void Avaliar();
    void Sair();
    void OpenRestore();
    void Restaurar();
    void ToastHome(const std::string& msg);
    // Opens an address through the system; when nothing can open it, says so and copies `copied` (the
    // address itself, or the mail address of a mailto) to the clipboard instead.
    void OpenOrCopy(const std::string& url, const std::string& copied);

    ~HomeManager() override { *alive_ = false; }

private:
    void showLanguage();
    void showTransitionText();
    Sequence HomeFade(std::string cena);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers that come after the screen ends
};

}  // namespace quorane
