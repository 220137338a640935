#pragma once
// "Home": the greeting and date, the tools by scene name, the shortcuts for a running fast and for today's
// prayer clock, the story marker, language and transitions, sharing, links, quitting and the reset.
#include <memory>
#include <optional>

#include "core/backup.h"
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
    Element* JejumTxt = nullptr;
    Element* JejumFalta = nullptr;
    Element* btnRelogio = nullptr;
    Element* NewStory = nullptr;
    Element* sliderTransition = nullptr;
    Element* TransitionTxt = nullptr;
    Element* painelRestore = nullptr;
    std::vector<Element*> Traduzir;
    Plugin* plugin = nullptr;
    Element* BibliaTxt = nullptr;      // the options row "Bíblia": the Bible in use
    Element* CardBiblia = nullptr;     // the offer of a Portuguese Bible, while the one in use is not
    Element* painelBackup = nullptr;   // animator bool "Open": the confirmation of a restore
    Element* painelTarefa = nullptr;   // animator bool "Open": a backup or a restore runs
    Element* TarefaBar = nullptr;      // its progress
    Element* TarefaTxt = nullptr;      // what runs

    // The file that remembers the offer of a Portuguese Bible was dismissed.
    static constexpr const char* kBibleCardDismissed = "/bible-card-dismissed";

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;

    void LoadDate();
    void ViewStory();
    void AbrirStory();
    void SetTransition();
    void TrocarIdioma();
    // The language list: opened and closed from Options; a choice takes effect at once and closes it.
    void AbrirIdiomas();
    void EscolherIdioma(int i);
    Element* painelIdioma = nullptr;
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
    void DispensarBiblia();    // hides the offer of a Portuguese Bible for good
    void FazerBackup();        // saves a backup where the user chooses
    void OpenBackupRestore();  // flips the confirmation of a restore
    void RestaurarBackup();    // restores a backup the user chooses
    // Opens an address through the system; when nothing can open it, says so and copies `copied` (the
    // address itself, or the mail address of a mailto) to the clipboard instead.
    void OpenOrCopy(const std::string& url, const std::string& copied);
    void update(float dt) override;
    void onDestroy() override;

    // A backup or restore failure's message for the user.
    static std::string backupMessage(const std::string& reason);
    // "Backup restaurado: 12 notas, 3 nomes, 1 meta": what the data folder holds after a restore.
    std::string restoredMessage(const backup::Summary& summary);

private:
    void showLanguage();
    void showTransitionText();
    void showBible();
    void taskPanel(bool open, const std::string& what = {});
    // The running fast's banner: "Jejum em andamento" over "faltam 14h 20min", again each minute.
    void showFastLeft();
    std::optional<DateTime> fastEnd_;
    long long fastMinutesShown_ = -1;
    Sequence HomeFade(std::string cena);

    platform::Task<backup::Summary> backupTask_, restoreTask_;
    int bibleChangesSeen_ = 0;  // the hub's count of changes of the Bible the options row shows
    std::string backupPath_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // tells late answers (picker, opener) the screen is gone
};

}  // namespace quorane
