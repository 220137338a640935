#pragma once
// "Biblia", the Bible reader: the Bible in use with its books in its own names (the Old and the New
// Testament apart), a grid of a book's chapters, and a chapter's text with its verse numbers. Next and
// previous chapter (buttons, a horizontal swipe, the arrow keys on the desktop) cross from one book into
// the next. Three text sizes and the place last read are kept in the stored settings, so that the reader
// opens where the user stopped, also after a change of Bible (the same book, chapter and verse where the
// new Bible has them, the nearest that it has otherwise).
//
// Any screen opens the reader at a passage with Biblia::abrirEm: the reader scrolls to the verse, marks
// it for a moment, and its back control returns to that screen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/screen.h"

namespace quorane {

class BibleText;
class Scripture;

class Biblia final : public Screen {
    QUORANE_BEHAVIOUR(Biblia)
public:
    Biblia();
    ~Biblia() override;

    // The text sizes, smallest first, and the stored settings the reader keeps.
    static constexpr int kTamanhos = 3;
    static constexpr const char* kTamanhoSetting = "Biblia.TamanhoTexto";
    // The place last read, "book:chapter:verse" ("43:3:16").
    static constexpr const char* kLugarSetting = "Biblia.Lugar";

    // Opens the reader at a passage (book by number in Bible order, chapter, and the verse to show, 0 for
    // the chapter's top) through `from`'s scene switch; the reader's back control returns to `from`'s scene.
    static void abrirEm(Screen& from, int livro, int capitulo, int versiculo = 0);

    Element* TituloTxt = nullptr;         // the header: "Bíblia", a book's name, or the open chapter
    Element* BibliaNomeTxt = nullptr;     // the Bible in use
    Element* ContinuarCard = nullptr;     // "continue where you stopped", with ContinuarTxt
    Element* ContinuarTxt = nullptr;
    Element* parentAntigo = nullptr;      // the Old Testament's books
    Element* parentNovo = nullptr;        // the New Testament's books
    Element* tituloNovo = nullptr;        // the New Testament's heading (hidden when the Bible has none)
    Element* LivroPrefab = nullptr;       // one book: LivroNome
    Element* rolagemCapitulos = nullptr;  // the scrolling chapter tab
    Element* CapitulosTxt = nullptr;      // how many chapters the book has
    Element* parentCapitulos = nullptr;   // one button per chapter
    Element* CapituloPrefab = nullptr;    // one chapter: its number
    Element* rolagemLeitura = nullptr;    // the scrolling reading tab
    Element* parentVersos = nullptr;      // the open chapter's verses: child i is verse i + 1
    Element* VersoPrefab = nullptr;       // one verse: its text, and VersoNumero in the margin
    Element* btnAnterior = nullptr;       // previous and next chapter (the header's arrows)
    Element* btnProximo = nullptr;
    Element* btnProximoFim = nullptr;     // next chapter, at the chapter's end: ProximoTxt
    Element* ProximoTxt = nullptr;
    Element* painelTamanho = nullptr;     // animator bool "Open": the text sizes
    std::vector<Element*> opcoesTamanho;  // one control per text size, smallest first
    Element* semBiblia = nullptr;         // shown when the Bible cannot be read
    Element* carregando = nullptr;        // shown while the Bible is being read, when that takes a while

    int livro = 0;        // the open chapter's book (1-based) and number; 0 before one opens
    int capitulo = 0;
    int tamanho = 1;      // the text size, 0 to kTamanhos - 1
    std::string volta = "Home";  // the screen the back control returns to

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    void Abrir(int livro, int capitulo, int versiculo);  // opens a chapter (at a verse, 0 for its top)
    void AbrirLivro(Element* box);       // a book's chapter grid
    void AbrirCapitulo(Element* box);    // a chapter of the book whose grid shows
    void Continuar();                    // the place last read
    void Proximo();
    void Anterior();
    void Livros();                       // the book list
    void AbrirTamanhos();
    void FecharTamanhos();
    void Tamanho(int i);
    void Voltar();
    void Buscar();                       // the search over the whole Bible ("BuscaBiblia")

    // The book's name in the Bible in use (its own language where the app knows the names).
    std::string nomeLivro(int book) const;
    // The verse at the top of the reading tab (1 when the chapter's top shows; 0 when none is open).
    int versiculoNoTopo() const;

private:
    Sequence OpenWhenRead();
    // The books, and the passage asked for or the place last read.
    void open();
    const BibleText* bible();
    void loadBookNames();
    void buildBooks();
    void showBooks();
    void showChapters(int book);
    void showChapter(int book, int chapter, int verse, bool highlight);
    void showNavigation();
    void applySize();
    void savePlace();
    void showContinue();
    int aba() const;
    Sequence ScrollTo(int verse, bool highlight);

    struct Lugar {
        int livro = 0, capitulo = 0, versiculo = 0;
    };
    std::optional<Lugar> storedPlace() const;
    // The place itself where the Bible has it, else the nearest it has (the book's last chapter, the
    // chapter's last verse); nullopt when the Bible has not even the book.
    std::optional<Lugar> nearest(const Lugar& place);

    std::unique_ptr<Scripture> own_;  // without a data hub
    const BibleText* bible_ = nullptr;
    bool bibleRead_ = false;
    std::vector<std::string> names_;  // book names, by number - 1
    int gradeLivro_ = 0;               // the book whose chapters the grid shows
    bool deFora_ = false;              // opened at a passage by another screen: back returns there
    int abaAntes_ = 0;                 // the tab the reading tab was opened from
    std::vector<Element*> versos_;     // the open chapter's verse elements
    int generation_ = 0;               // counts the chapters shown: a scroll meant for an earlier one stops
    int destaque_ = 0;                 // the verse marked for a moment (0: none)
    bool scrolling_ = false;           // a scroll to a verse waits for the layout
    int topVerse_ = 1;                 // the verse at the top of the reading tab, as last seen
    std::optional<std::string> lastSaved_;  // the place as last stored
    // A horizontal swipe on the reading tab: where it began, and whether it is still one.
    bool swipe_ = false;
    float swipeX_ = 0, swipeY_ = 0;
};

}  // namespace quorane
