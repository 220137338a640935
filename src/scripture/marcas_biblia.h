#pragma once
// The marks in the reader ("Biblia"): a tap on a verse selects it or lets it go, and while verses are
// selected a bar offers the five highlight colours, taking the highlight away, a bookmark, a copy and a
// share of the verses with their reference and the Bible's name ("João 3:16 (Almeida) — ..."). Each verse
// of the open chapter shows its highlight's colour and its bookmark; the marks are saved in
// "/Marcadores.dat" at each change (a change that cannot be saved is undone, and the toast says why).
//
// A component of the reader's scene beside its controller: it follows the chapter the reader shows (a new
// chapter lets the selection go), and the reader's back control lets the selection go first.
#include <memory>
#include <string>
#include <vector>

#include "core/screen.h"
#include "scripture/verse_marks.h"

namespace quorane {

class Biblia;
class BibleText;
class Plugin;

class MarcasBiblia final : public Behaviour {
    QUORANE_BEHAVIOUR(MarcasBiblia)
public:
    Element* barraSelecao = nullptr;    // animator bool "Open": the bar while verses are selected
    Element* SelecaoTxt = nullptr;      // the selected verses' reference
    std::vector<Element*> CorDestaque;  // the five colours, in order
    Element* btnSemCor = nullptr;       // the highlight taken away (shown when a selected verse has one)
    Element* btnMarcar = nullptr;       // the bookmark: MarcarIcone, MarcarTxt
    Element* btnCopiar = nullptr;
    Element* btnCompartilhar = nullptr;

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void update(float dt) override;

    void Selecionar(Element* verse);  // a verse selected, or let go when it was
    void Destacar(int colour);        // the selection highlighted in colour 1 to 5
    void RemoverDestaque();
    void Marcar();  // bookmarked, or the bookmark taken away when every verse has one
    void Copiar();
    void Compartilhar();
    // Lets the selection go; true when there was one.
    bool Limpar();
    void AbrirMarcadores();  // the list of marks, coming back to the reader

    // What a copy or a share carries for the selection.
    std::string selectionText();

private:
    const BibleText* bible();
    MarkBible madeIn();
    // The verse number a verse element (or an element inside one) stands for; 0 for none.
    int verseOf(Element* e) const;
    // The marks and the selection drawn on the open chapter's verses, and the bar.
    void showLooks();
    void showBar();
    // Saves the marks after a change; undoes it when the save failed.
    void saved(VerseMarks before);

    Biblia* reader_ = nullptr;
    Plugin* plugin_ = nullptr;
    VerseMarks marks_;
    VerseSelection selection_;
    // The chapter the looks were drawn on: its book, chapter and first verse element.
    int shownBook_ = 0, shownChapter_ = 0;
    const Element* shownFirst_ = nullptr;
    Color plain_{1, 1, 1, 0};      // a verse's own colour, unmarked
    Element* endSpace_ = nullptr;  // the space below the chapter ("FimEspaco"), and its own height
    float endSpaceHeight_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers that come after the screen is gone
};

}  // namespace quorane
