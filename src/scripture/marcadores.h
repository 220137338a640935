#pragma once
// "Marcadores": the bookmarks and highlights made in the reader, newest first, each with its reference, its
// colour and the verses' text, and a search over them. A tap opens the reader at the mark's verse. The
// marks the Bible in use lacks the verses of are listed apart, as not in this Bible, with the Bible they
// were made in; they are back in the list once a Bible that has them is in use. A mark is deleted after a
// question.
#include <optional>
#include <string>
#include <vector>

#include "core/screen.h"
#include "records/question_panel.h"
#include "scripture/verse_marks.h"

namespace quorane {

class BibleText;

class Marcadores final : public Screen {
    QUORANE_BEHAVIOUR(Marcadores)
public:
    Element* parentMarcas = nullptr;  // the marks that show in the Bible in use, newest first
    Element* parentFora = nullptr;    // the marks it lacks the verses of, newest first
    Element* tituloFora = nullptr;    // the heading over them: "Não estão nesta Bíblia"
    Element* MarcaPrefab = nullptr;   // one mark: MarcaCor, MarcaIcone, MarcaRef, MarcaData, MarcaTexto,
                                      // MarcaBiblia and its delete control btnApagar
    Element* Search = nullptr;
    Element* noResult = nullptr;   // "Nenhum resultado"
    Element* noData = nullptr;     // no marks at all yet
    Element* BibliaTxt = nullptr;  // the Bible in use

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;

    void Carregar();                // reads the marks and builds the list
    void Abrir(Element* box);       // the reader at the mark's verse
    void Apagar(Element* control);  // asks, then deletes the mark
    void Confirmar();
    void Cancelar();
    void CheckPesquisa();
    void Voltar();

    // The screen the back control returns to when no other opened the list.
    static constexpr const char* kVolta = "Home";
    // Opens the list through `from`'s scene switch; its back control returns to `from`'s scene.
    static void abrirDe(Screen& from);

private:
    const BibleText* bible();
    std::string bookName(int book);
    void build();
    // Makes the boxes of the next `count` marks still waiting for one.
    void addBoxes(std::size_t count);
    Sequence AddTheRest(unsigned generation);
    // The heading of the marks apart, and "Nenhum resultado", as the boxes shown say.
    void showSearchState();
    void fill(Element& box, std::size_t index, bool present);
    // The index of the mark a box (or a control inside one) stands for.
    std::optional<std::size_t> markOf(Element* control) const;
    // Before the reader opens at a mark: the list it brings back returns where this one would.
    void comeBackHere();

    VerseMarks marks_;
    QuestionPanel question_;
    std::vector<Element*> boxes_;                     // every mark's box, in the order shown
    std::vector<std::vector<std::string>> searched_;  // per box: the texts the search looks in
    // Every mark in the order shown, with whether the Bible in use has it; those before `next_` have a box.
    std::vector<std::pair<std::size_t, bool>> pending_;
    std::size_t next_ = 0;
    unsigned generation_ = 0;  // lists built: a later one stops the making of an earlier one's boxes
    std::vector<std::string> names_;
    bool namesRead_ = false;
    std::string volta_ = kVolta;
};

}  // namespace quorane
