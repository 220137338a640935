#pragma once
// The goals: a title, an optional note and photo, a concluded mark set and cleared from the list, and a
// count of prayers with the date of the last one. A goal is concluded from its circle once the user
// confirms it; that plays the confetti, opens the information panel and shows a toast that undoes it when
// tapped. The goals live in "/Metas.dat", their photos in "/Fotos/Metas/".
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/records/records.h"
#include "records/prayed_list_screen.h"

namespace quorane {

class Metas final : public PrayedListScreen<ListaMetas, &ListaMetas::metas> {
    QUORANE_BEHAVIOUR(Metas)
public:
    Metas();

    Element* confetti = nullptr;
    Element* Meta = nullptr;
    Element* Nota = nullptr;
    Element* NotaTxt = nullptr;
    Element* painelInfo = nullptr;

    void describe(Reflect& r) override;
    void update(float dt) override;

    void Novo();
    void AbrirMeta(Element* box);
    void Concluir(Element* box);
    // The circle: an open goal is concluded once the user confirms; a concluded one is opened again.
    void PedirConclusao(Element* box);
    // The toast after a conclusion, tapped: the goal is open again.
    void DesfazerConclusao();
    void Salvar();
    void Orar();
    // Asks first; the goal and its photo go when the user confirms.
    void Delete();
    void OpenInfo();

    // The first character upper-cased as the culture does, the rest as typed.
    static std::string titleRule(const std::string& text, const platform::Culture& culture);

protected:
    void fillBox(Element& box, std::size_t i) override;
    std::vector<std::string> searchedFields(std::size_t i) const override;
    void importSlot(const LegacySlot& slot) override;
    void orderList() override;
    void opened() override;
    std::vector<std::string> detailState() const override;

private:
    void playConfetti(bool on);
    // Concludes goal i, or opens it again when it is concluded.
    void conclude(std::size_t index);
    // False when it could not be saved: then the goal is left as it was.
    bool setConcluded(std::size_t index, bool concluded);

    std::optional<std::size_t> concludedLast_;  // the goal the conclusion toast can undo
};

}  // namespace quorane
