#pragma once
// "Leitura", the Bible reading screen: the reading plan as a list of passages with a read mark each, a search
// over titles and references, a random draw, and the reading tab with the verses of the open passage. The
// passages marked as read are kept in "/Leitura.dat", which the reset of all data leaves in place.
#include <memory>
#include <string>
#include <vector>

#include "core/records/records.h"
#include "core/screen.h"
#include "scripture/scripture.h"

namespace quorane {

class Leitura final : public Screen {
    QUORANE_BEHAVIOUR(Leitura)
public:
    Leitura();
    ~Leitura() override;

    int idTexto = 0;                                     // the passage open or drawn, by plan position
    Read idLido;                                         // the read list; empty when the file does not exist
    std::string Database = scripture::kReadingPlanPath;  // the reading-plan resource

    Element* parent = nullptr;         // the list entries, one per plan entry, in plan order
    Element* boxText = nullptr;        // one list entry: "BoxTitle", "BoxReff" and the read mark "BoxLido"
    Element* parentLeitura = nullptr;  // the scrolling reading tab
    Element* parentVerses = nullptr;   // the verses of the open passage
    Element* VersePrefab = nullptr;    // one verse
    Element* TitleTxt = nullptr;
    Element* ReffTxt = nullptr;
    Element* btnConcluir = nullptr;
    Element* Search = nullptr;
    Element* noResult = nullptr;  // "Nenhum resultado": a search that matches no entry
    Element* painelRandom = nullptr;  // bool "Sorteando"

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;

    void LoadText();
    void Abrir(Element* box);
    void Check();
    void CheckPesquisa();
    void Sortear();
    void Voltar();
    // The open passage's chapter in the reader, at its first verse; the reader's back returns to the passage.
    void AbrirNaBiblia();

    // The reading-plan passages in order.
    const std::vector<Passage>& plan();
    bool isRead(int position) const;

private:
    Sequence Draw();
    Scripture& texts();
    Scripture& ownTexts();
    void openPosition(int position);
    // The plan position a list entry (or a control inside one) carries; -1 when it carries none.
    int positionOf(Element* box) const;
    void showMark(Element* entry, bool on);
    // The button that marks the open passage: it accepts taps, or shows the passage as read.
    void concluirAccepts(bool on);
    bool saveRead();

    std::vector<Element*> entries_;   // the list entries in plan order
    std::unique_ptr<Scripture> own_;  // when there is no data hub, or the set-up names another plan
};

}  // namespace quorane
