#pragma once
// The names book: the people the user prays for, each with a name, an optional request and photo, a count of
// prayers and the date of the last one. Counts of 25, 50 and 100 light three seals; a random draw offers a
// name for prayer. The names live in "/Livro.dat", their photos in "/Fotos/Livro/".
#include <cstddef>
#include <string>
#include <vector>

#include "core/records/records.h"
#include "records/prayed_list_screen.h"

namespace quorane {

class Livro final : public PrayedListScreen<Lista, &Lista::nomes> {
    QUORANE_BEHAVIOUR(Livro)
public:
    Livro();

    // The prayers at which each seal lights.
    static constexpr int kSeals[3] = {25, 50, 100};

    Element* btnRandom = nullptr;
    std::vector<Element*> Adesivos;  // the three seals of the detail tab
    Color Favorito, Especial, Importante, Padrao, PadraoIcon;
    Element* FotoPray = nullptr;
    Element* PedidoTxt = nullptr;
    Element* NomePrayTxt = nullptr;
    Element* Nome = nullptr;
    Element* Pedido = nullptr;
    Element* painelSelos = nullptr;
    Element* painelOracao = nullptr;

    void describe(Reflect& r) override;
    void update(float dt) override;

    void Novo();
    void AbrirNome(Element* box);
    void Salvar();
    void Orar();
    // Asks first; the name and its photo go when the user confirms.
    void Delete();
    void Random();
    void OpenPray();
    void OrarRandom();
    void OpenSelos();

    // How many seals a count of prayers lights (0 to 3).
    static int sealsLit(int prayers);

protected:
    void fillBox(Element& box, std::size_t i) override;
    std::vector<std::string> searchedFields(std::size_t i) const override;
    void importSlot(const LegacySlot& slot) override;
    void orderList() override;
    void noFile() override;
    void afterRebuild() override;
    std::vector<std::string> detailState() const override;
    void prayed(const Nomes& n) override;

private:
    void openName(std::size_t index);
    void showSeals(int prayers);
    void showRandomButton();
};

}  // namespace quorane
