#pragma once
// "BuscaBiblia", the search over the whole Bible in use, reached from the reader: a field searched as it is
// typed (every word anywhere in the verse, a phrase in double quotes, letter case and accents aside), the
// verses found best first with their references and the matched words marked, the first 200 at once and
// 200 more at each "more", and a tap on a verse opens the reader there. Left for the reader, the screen
// keeps (in the hub) what it showed, and shows it again when the reader's back control returns to it.
//
// The index of the Bible is made the first time the screen opens (a task; the hub keeps it for the run),
// and a text typed meanwhile is searched once it is made.
#include <memory>
#include <string>
#include <vector>

#include "core/screen.h"
#include "scripture/bible_search.h"

namespace quorane {

class BibleIndex;
class Scripture;

class BuscaBiblia final : public Screen {
    QUORANE_BEHAVIOUR(BuscaBiblia)
public:
    BuscaBiblia();
    ~BuscaBiblia() override;

    // How many results show at once, and how many more each "more" adds.
    static constexpr int kPagina = 200;

    Element* Busca = nullptr;             // the search field
    Element* Situacao = nullptr;          // the line under it: a hint, the index on its way, or the count
    Element* BibliaNomeTxt = nullptr;     // the Bible searched
    Element* rolagem = nullptr;           // the scrolling results
    Element* parentResultados = nullptr;  // one entry per verse shown, best first
    Element* ResultadoPrefab = nullptr;   // one verse: ResultadoRef and ResultadoTexto
    Element* btnMais = nullptr;           // "more", below the results while more remain
    Element* noResult = nullptr;          // "Nenhum resultado"
    std::string corMarca = "#B5651D";     // the colour of the matched words (they are bold too)

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void update(float dt) override;

    void Buscar();                        // the field's text changed
    void Mais();                          // the next 200 results
    void AbrirResultado(Element* entry);  // the reader at that verse
    void Voltar();

    // The verse text with the matched words marked, as the entries' rich text shows it.
    static std::string marcado(const VerseMatch& match, const std::string& color);

private:
    BibleIndex& index();
    Scripture& texts();
    void search();
    void showMore(int count);
    void showStatus();
    std::string reference(const VerseMatch& m) const;

    std::unique_ptr<Scripture> own_;  // without a data hub
    std::unique_ptr<BibleIndex> ownIndex_;
    std::vector<std::string> names_;  // the book names, by number - 1
    std::string texto_;               // the text searched (or to search once the index is made)
    bool pending_ = false;            // `texto_` is not searched yet
    bool statusReady_ = false;        // the status line has been shown with the index made
    BibleSearch::Hits hits_;
    std::shared_ptr<const BibleSearch> searched_;  // the index `hits_` came from
    std::vector<VerseMatch> shown_;   // the verses shown, in order: entry i is shown_[i]
    float restoreScroll_ = -1;        // a scroll to put back once the results are laid out
    int restoreFrames_ = 0;
};

}  // namespace quorane
