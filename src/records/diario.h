#pragma once
// The diary: notes with a title, a text, a colour pair from the palette and the date of their last save,
// shown as coloured boxes in the order they were created. The notes live in "/Notas.dat".
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records/records.h"
#include "records/colores.h"
#include "records/record_list_screen.h"

namespace quorane {

class Diario final : public RecordListScreen<ListaNotas, &ListaNotas::notas> {
    QUORANE_BEHAVIOUR(Diario)
public:
    Diario();

    int idColorAtual = 0;
    std::vector<Colores> cores;

    Element* parentColors = nullptr;
    Element* Titulo = nullptr;
    Element* Texto = nullptr;
    Element* TitleTxt = nullptr;
    Element* PreviewCard = nullptr;  // the preview, in the note's colours
    Element* TextoTxt = nullptr;
    Element* Data = nullptr;
    Element* btnDeletar = nullptr;

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void awake() override;
    void update(float dt) override;

    void NovaNota();
    void AbrirNota(Element* box);
    void SetColor(Element* box);
    void Salvar();
    // Asks first; the note goes when the user confirms.
    void Deletar();

    // The palette from its set-up form (Colores::parsePalette).
    static std::vector<Colores> parsePalette(const nlohmann::json& json);
    // The box text of a note: its first 50 characters followed by "..." from 50 on.
    static std::string boxText(const std::string& texto);

protected:
    void fillBox(Element& box, std::size_t i) override;
    std::vector<std::string> searchedFields(std::size_t i) const override;
    void importSlot(const LegacySlot& slot) override;
    bool rebuildWithoutFile() const override { return true; }
    void opened() override;
    std::vector<std::string> detailState() const override;

private:
    void deleteNote();
    const Colores* pair(int id) const;
    void markSwatch(int id);
    // The preview card in colour pair `id`: its background and its text.
    void showColour(int id);

    nlohmann::json coresSetup_;
};

}  // namespace quorane
