#pragma once
// The data hub: the one object that lives for the whole run and holds what several screens share.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/records.h"
#include "platform/tasks.h"
#include "runtime/scenes.h"

namespace quorane {

class BibleIndex;
class Scripture;

class Manager final : public Behaviour {
    QUORANE_BEHAVIOUR(Manager)
public:
    Manager();
    ~Manager() override;

    int idDia = 0;
    bool Transition = true;
    Geral dados;
    DateTime ViewStory;
    std::string Bilhete = "text/daily-advice.xml";
    std::string bilhete;
    std::string Biblia = "text/bible.xml";
    std::string Livros = "text/books.xml";
    std::string Versiculo = "text/daily-references.xml";
    std::string VersiculoDia;
    std::vector<std::string> books;
    int Livro = 0;
    int Capitulo = 0;
    int Verse = 0;
    int idIdioma = 0;
    bool Jejuando = false;
    bool Relogio = false;
    // Practices the history could not save yet (a full disk): they go with the next one saved.
    std::vector<Pratica> historicoPendente;
    // What the daily reminder was last armed with in this run ("" before the first time).
    std::string lembreteArmado;
    std::vector<Element*> _MG;
    // A message the next Home shows once it opens (what a restore brought, told after the intro).
    std::string recadoPendente;
    // The tab the next Home opens on: a screen opened from Options goes back to Options.
    int abaVolta = 0;
    // The screen the Bible chooser goes back to (empty: Home's options), and the module it downloads as it
    // opens (the offer of a Portuguese Bible, one tap away).
    std::string cenaVolta;
    std::string bibliaParaBaixar;
    // A passage another screen asks the reader ("Biblia") to open (Biblia::abrirEm): the book, the chapter,
    // the verse to scroll to and highlight (0: the chapter's top), and the screen its back control returns to.
    struct PassagemBiblia {
        int livro = 0;
        int capitulo = 0;
        int versiculo = 0;
        std::string volta = "Home";
    };
    std::optional<PassagemBiblia> abrirBiblia;
    // The reading-plan passage the plan screen reopens when the reader sends the user back to it (-1: none).
    int leituraAberta = -1;
    // The Portuguese Bible the repository offers (its module and its name), once it has answered in this run.
    std::string ofertaModulo, ofertaTitulo;
    // The screen the marks' list ("Marcadores") returns to: the one that opened it.
    std::string voltaMarcadores = "Home";
    // What the Bible search showed when it was left for the reader, shown again when it opens: the text
    // searched, how many results showed, and how far the list was scrolled.
    struct BuscaBibliaVolta {
        std::string texto;
        int mostrados = 0;
        float rolagem = 0;
    };
    std::optional<BuscaBibliaVolta> buscaBiblia;

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void awake() override;
    void update(float dt) override;

    void LoadJejum();
    void LoadBilhete();
    void LoadBible();
    void LoadManager();
    void LoadRelogio();

    // The scripture resources, parsed once for the run (the reading screen looks verses up here too).
    Scripture& scripture();
    // The Bible in use: its name and language code ("Reina Valera 1909", "es"), its rights and where it came
    // from, from the resource's head; `installed` when it is one the user installed.
    struct BibleLabel {
        std::string title, language, license, source, about;
        bool installed = false;
    };
    const BibleLabel& bibleLabel();
    // The resource the Bible is read from: the installed Bible in use, else the built-in one of the app's
    // language (the Spanish one where there is none of it).
    std::string biblePath() const;
    // The app's language changed: the built-in Bible follows it (read again as a task when it changes).
    void LanguageChanged();
    // The hub with the day's texts read (bilhete, books, Livro, Capitulo, Verse, VersiculoDia). They are read,
    // with the Bible, as a task that the hub starts once the first frame is drawn, so that neither the first frame nor
    // a screen's opening waits for them; a screen (or a query) that asks before the task has answered has them read at
    // once.
    Manager& dayTexts();
    // True once the day's texts and the scripture resources are read (by the task or on demand).
    bool dayTextsRead() const { return textsRead_; }
    // For a screen that opens before they are read (started straight on it): has them read as a task now
    // when that has not begun, and says whether that reading is under way. While it is, the screen shows
    // its own loading state and opens once dayTextsRead() (or once nothing reads them any more: a screen
    // that asks for them at once has them read then).
    bool readTextsAway();
    bool readingTexts() const { return reading_.running(); }
    // Where the platform fetches the English Bible only when it is first needed (the page): whether it is on its
    // way, and why it could not be had the last time it was asked for (empty when it was not refused).
    bool fetchingBible() const { return fetchingEnglish_; }
    const std::string& bibleUnreachable() const { return englishMissing_; }
    // What the app says then, in its language `language` (0 pt, 1 en, 2 es).
    static std::string englishBibleUnreachable(int language);
    // Counts each time the Bible in use changed without a screen asking (the English Bible arrived): a screen
    // that shows it looks whether the count moved.
    int bibleChanges = 0;
    // Reads the Bible anew after one was installed or removed: the book list and the verse of the day follow,
    // and the search index is made anew when next needed.
    void ReloadBible();
    // The search index of the Bible in use, made when a screen first asks for it and kept for the run.
    BibleIndex& bibleIndex();
    // Reads the record files again after a restore (a fast, the general record, the prayer clock).
    void ReloadRecords();
    // Writes the general record to "/Manager.dat".
    Result<void> SaveGeral();

private:
    struct DayRead;
    Sequence ReadDayTextsLater();
    void readDayTexts();
    void forgetBible();
    void takeDayTexts(DayRead& read);
    void fetchEnglishBible();
    std::unique_ptr<Scripture> scripture_;
    std::unique_ptr<BibleIndex> bibleIndex_;
    platform::Task<std::shared_ptr<DayRead>> reading_;
    std::optional<BibleLabel> bibleLabel_;
    std::string pathRead_;  // the Bible resource the texts were read from
    bool awake_ = false;  // set up in a running app: the texts can be read
    bool textsRead_ = false;
    bool defaultTransitions_ = true;
    bool fetchingEnglish_ = false;
    bool englishArrived_ = false;  // fetched, to be read once Home shows
    std::string englishMissing_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // what a fetch's answer looks at
};

}  // namespace quorane
