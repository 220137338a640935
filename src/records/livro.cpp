/*
 * Keeps the names book: it fills the boxes, opens, adds and edits names, counts prayers and draws
 * a name at random. The base screen drives it through the overrides, ordering the list, filling
 * boxes and updating the draw button after a reload. The detail tab and the random draw share
 * current, so OrarRandom() opens the name that Random() left there. Seals are worked out from the
 * prayer count and not stored separately.
 */
#include "records/livro.h"

#include <algorithm>

#include "core/intro.h"
#include "platform/clock.h"
#include "platform/culture.h"
#include "platform/random.h"
#include "platform/services.h"
#include "records/photo_slot.h"

namespace quorane {
namespace {

constexpr LegacyKey kLegacyKeys[] = {{"NomeBook", ""}, {"AreaBook", ""}};

// The screen keeps a reference to this setup, so it must live as long as the screen does. Members
// not named keep their defaults: the operation is "Load", and going back leaves the search text
// alone.
const ListScreenSetup kLivro = {
    .root = "listNames",
    .index = "idNome",
    .box = "boxName",
    .photos = "/Fotos/Livro/",
    .legacyCount = "qtdBook",
    .legacyKeys = kLegacyKeys,
    .legacyToast = "Nomes resgatados",
    .deleteQuestion = "Apagar este nome?",
};

constexpr const char* kToastTitle = "Nome para Oração";
const Color kLitIcon{1, 1, 1, 1};

}  // namespace

Livro::Livro() : PrayedListScreen(kLivro) {}

void Livro::describe(Reflect& r) {
    PrayedListScreen::describe(r);
    r.field("btnRandom", btnRandom);
    r.field("Adesivos", Adesivos);
    r.field("Favorito", Favorito);
    r.field("Especial", Especial);
    r.field("Importante", Importante);
    r.field("Padrao", Padrao);
    r.field("PadraoIcon", PadraoIcon);
    r.field("FotoPray", FotoPray);
    r.field("PedidoTxt", PedidoTxt);
    r.field("NomePrayTxt", NomePrayTxt);
    r.field("Nome", Nome);
    r.field("Pedido", Pedido);
    r.field("painelSelos", painelSelos);
    r.field("painelOracao", painelOracao);
    r.op("Novo", &Livro::Novo);
    r.op("AbrirNome", &Livro::AbrirNome);
    r.op("Salvar", &Livro::Salvar);
    r.op("Orar", &Livro::Orar);
    r.op("Delete", &Livro::Delete);
    r.op("Random", &Livro::Random);
    r.op("OpenPray", &Livro::OpenPray);
    r.op("OrarRandom", &Livro::OrarRandom);
    r.op("OpenSelos", &Livro::OpenSelos);
}

void Livro::update(float) {
    // The request label copies the field on every update, but only while the detail tab is open.
    if (!detailTabOpen()) return;
    const std::string pedido = fieldText(Pedido);
    setText(PedidoTxt, pedido.empty() ? "..." : pedido);
}

int Livro::sealsLit(int prayers) {
    int lit = 0;
    // Reaching a threshold is enough: 24 prayers light no seal, 25 light one, and 60 light two.
    for (int threshold : kSeals)
        if (prayers >= threshold) ++lit;
    return lit;
}

// The linguistic order of the device's culture: letter case and accents do not break the alphabet.
void Livro::orderList() {
    const platform::Culture& culture = *services().culture;
    stableOrder([&culture](const Nomes& a, const Nomes& b) {
        // A missing name is compared as empty text. Names that compare equal keep their stored
        // order because the sort is stable.
        return culture.compare(a.nome.value_or(""), b.nome.value_or("")) < 0;
    });
}

void Livro::noFile() {
    if (btnRandom) btnRandom->setActive(false);
}

void Livro::afterRebuild() { showRandomButton(); }

void Livro::showRandomButton() {
    // More than 2 here must agree with the count < 3 test in Random(), or the button would show
    // and do nothing.
    if (btnRandom) btnRandom->setActive(recordExists() && entryCount() > 2);
}

void Livro::fillBox(Element& box, std::size_t i) {
    const Nomes& n = *entryAt(i);
    setText(BoxList::part(&box, "BoxNome"), n.nome.value_or(""));
    setText(BoxList::part(&box, "BoxCountTxt"), std::to_string(n.prayers));
    photos().show(BoxList::part(&box, "BoxPhotoImg"), n.pathPhoto, PhotoSlot::kBoxPhotoSide);
    const int lit = sealsLit(n.prayers);
    // Markers count from 0, so with two seals lit, 0 and 1 are on and 2 is switched off, which
    // also resets a box filled before.
    for (int k = 0; k < 3; ++k)
        if (Element* marker = BoxList::part(&box, "BoxSeal" + std::to_string(k))) marker->setActive(k < lit);
}

std::vector<std::string> Livro::searchedFields(std::size_t i) const { return {entryAt(i)->nome.value_or("")}; }

std::vector<std::string> Livro::detailState() const {
    // AddPhoto counts only as set or not. The prayer count is left out, so praying alone does not
    // bring up the discard question.
    return {fieldText(Nome), fieldText(Pedido), photos().AddPhoto ? "photo" : ""};
}

// Unlit seals show the plain colours; a lit one its own background and a white icon.
void Livro::showSeals(int prayers) {
    // The colours follow the order of kSeals: Favorito for 25, Especial for 50, Importante for
    // 100.
    const Color lit[3] = {Favorito, Especial, Importante};
    const int count = sealsLit(prayers);
    for (std::size_t k = 0; k < Adesivos.size() && k < 3; ++k) {
        Element* seal = Adesivos[k];
        const bool on = int(k) < count;
        seal->setColor(on ? lit[k] : Padrao);
        if (Element* icon = seal->child(0)) icon->setColor(on ? kLitIcon : PadraoIcon);
    }
}

void Livro::Novo() {
    openNewEntry();
    setText(Pedido, "");
    setText(Nome, "");
    showSeals(0);
    // Comes last, so that the emptied fields become the unchanged state.
    detailOpened();
}

void Livro::AbrirNome(Element* box) {
    if (auto index = entryOf(box)) openName(*index);
}

void Livro::openName(std::size_t index) {
    const Nomes* n = openEntry(index);
    if (!n) return;
    // Orar() overwrites this label, so opening a name runs its Idioma again.
    if (Element* label = btnOrar ? btnOrar->child(0) : nullptr)
        if (auto* words = label->behaviour<Idioma>()) words->MudarIdioma();
    setText(Pedido, n->pedido.value_or(""));
    setText(Nome, n->nome.value_or(""));
    showSeals(n->prayers);
    detailOpened();
}

void Livro::Salvar() {
    const std::string nome = fieldText(Nome), pedido = fieldText(Pedido);
    // Checked before savedEntry(), so a refused save leaves the list untouched.
    if (nome.empty()) {
        Toast(kToastTitle, "Preencha os campos");
        return;
    }
    bool edited = false;
    // savedEntry() sets edited, which picks the toast's word. Finish with the reference before
    // saved(), which writes the list and starts a reload.
    Nomes& n = savedEntry(edited);
    n.nome = nome;
    if (!pedido.empty()) n.pedido = pedido;  // an emptied request keeps the stored one
    saved(kToastTitle, edited ? "Atualizado" : "Adicionado");
}

// The box's count goes up at once; lit seals are never unlit here.
void Livro::Orar() {
    // A null result changes neither the seals nor the label.
    if (const Nomes* n = pray()) {
        showSeals(n->prayers);
        static const char* const kPrayed[] = {"Você já orou por esta pessoa agora", "You have just prayed for them",
                                              "Ya oraste por esta persona ahora"};
        // Clamping keeps the index inside the three texts: a language of 5 would use the last and
        // -1 the first.
        if (Element* label = btnOrar ? btnOrar->child(0) : nullptr) label->setText(kPrayed[std::clamp(language(), 0, 2)]);
    }
}

// Refills the one box in place, with no reload, which relies on current being both the list
// position and the box index.
void Livro::prayed(const Nomes&) { boxes().refresh(std::size_t(current)); }

void Livro::Delete() {
    askDelete([this] { deleteCurrent(kToastTitle, "Removido"); });
}

void Livro::Random() {
    const std::size_t count = entryCount();
    if (count < 3) return;  // the button is shown only from three names on
    current = services().random->range(0, int(count));
    const Nomes& n = *entryAt(std::size_t(current));
    setText(NomePrayTxt, n.nome.value_or(""));
    photos().show(FotoPray, n.pathPhoto, PhotoSlot::kDetailPhotoSide);
    OpenPray();
}

void Livro::OpenPray() {
    Animator& a = animatorOf(painelOracao);
    // The same call opens and closes: from closed, the one in Random() opens the panel and the
    // next, in OrarRandom(), closes it.
    a.setBool("Open", !a.getBool("Open"));
}

void Livro::OrarRandom() {
    OpenPray();
    if (current >= 0) openName(std::size_t(current));
}

void Livro::OpenSelos() {
    Animator& a = animatorOf(painelSelos);
    a.setBool("Open", !a.getBool("Open"));
}

void Livro::importSlot(const LegacySlot& slot) {
    Nomes n;
    // Only the name is taken from the slot. The entry is just added to the list held;
    // CarregarAntigas() saves once after the import has run.
    n.nome = slot.text("NomeBook");
    n.prayers = 0;
    entries().push_back(std::move(n));
}

}  // namespace quorane
