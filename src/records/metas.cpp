#include "records/metas.h"

#include "core/text.h"
#include "platform/culture.h"
#include "platform/services.h"
#include "records/photo_slot.h"
#include "runtime/particles.h"

namespace quorane {
namespace {

constexpr LegacyKey kLegacyKeys[] = {
    {"idMeta[", "]"}, {"meta[", "]"}, {"DataMeta[", "]"}, {"PrazoMeta[", "]"}, {"Concluido", "", true},
};

const ListScreenSetup kMetas = {
    .root = "listMetas",
    .index = "idMeta",
    .boxes = "parentMetas",
    .box = "box",
    .reload = "LoadGoals",
    .photos = "/Fotos/Metas/",
    .legacyCount = "countNameMeta",
    .legacyKeys = kLegacyKeys,
    .legacyToast = "Metas resgatadas",
    .deleteQuestion = "Apagar esta meta?",
};

constexpr const char* kToastTitle = "Meta";
constexpr const char* kReachedTitle = "Meta alcançada";
constexpr Color kReachedColor{0x2F / 255.f, 0x6B / 255.f, 0x4F / 255.f, 1};  // the goals' green
constexpr const char* kNoTitle = "[...]";

Element* concludedMarker(Element* box) { return BoxList::part(box, "CheckMark"); }

}  // namespace

Metas::Metas() : PrayedListScreen(kMetas) {}

void Metas::describe(Reflect& r) {
    PrayedListScreen::describe(r);
    r.field("confetti", confetti);
    r.field("Meta", Meta);
    r.field("Nota", Nota);
    r.field("NotaTxt", NotaTxt);
    r.field("painelInfo", painelInfo);
    r.op("Novo", &Metas::Novo);
    r.op("AbrirMeta", &Metas::AbrirMeta);
    r.op("Concluir", &Metas::Concluir);
    r.op("PedirConclusao", &Metas::PedirConclusao);
    r.op("DesfazerConclusao", &Metas::DesfazerConclusao);
    r.op("Salvar", &Metas::Salvar);
    r.op("Orar", &Metas::Orar);
    r.op("Delete", &Metas::Delete);
    r.op("OpenInfo", &Metas::OpenInfo);
}

void Metas::opened() { playConfetti(false); }

void Metas::update(float) {
    if (!detailTabOpen()) return;
    const std::string nota = fieldText(Nota);
    setText(NotaTxt, nota.empty() ? "..." : nota);
}

// For "água" the first character takes 2 bytes, so "á" goes through the culture and "gua" is
// appended unchanged. An empty text comes back empty.
std::string Metas::titleRule(const std::string& text, const platform::Culture& culture) {
    const std::size_t first = firstCharacterBytes(text);
    if (first == 0) return text;
    return culture.toUpper(text.substr(0, first)) + text.substr(first);
}

void Metas::playConfetti(bool on) {
    if (!confetti || !confetti->particles()) return;
    if (on) {
        confetti->particles()->play();
    } else {
        confetti->particles()->stop();
        confetti->particles()->clear();
    }
}

// Open goals first, concluded after; each group in its stored order.
void Metas::orderList() {
    // Two goals with the same mark compare as equal both ways, which is what lets the stable sort
    // keep their order: done A, open B, open C become B, C, A.
    stableOrder([](const Goals& a, const Goals& b) { return !a.Concluida && b.Concluida; });
}

void Metas::fillBox(Element& box, std::size_t i) {
    const Goals& g = *entryAt(i);
    setText(BoxList::part(&box, "BoxTitle"), g.title.value_or(""));
    setText(BoxList::part(&box, "BoxCountTxt"), std::to_string(g.prayers));
    photos().show(BoxList::part(&box, "BoxPhotoImg"), g.pathPhoto, PhotoSlot::kBoxPhotoSide);
    if (Element* marker = concludedMarker(&box)) marker->setActive(g.Concluida);
}

std::vector<std::string> Metas::searchedFields(std::size_t i) const { return {entryAt(i)->title.value_or("")}; }

std::vector<std::string> Metas::detailState() const {
    return {fieldText(Meta), fieldText(Nota), photos().AddPhoto ? "photo" : ""};
}

void Metas::Novo() {
    // This leaves Atualizar false, so pray() records nothing for a goal that is not saved yet.
    openNewEntry();
    setText(Nota, "");
    setText(Meta, "");
    detailOpened();
}

void Metas::AbrirMeta(Element* box) {
    const auto index = entryOf(box);
    const Goals* g = index ? openEntry(*index) : nullptr;
    // A box that matches no entry ends here, before either text field is changed.
    if (!g) return;
    setText(Nota, g->texto.value_or(""));
    setText(Meta, g->title.value_or(""));
    detailOpened();
}

// From the list: the mark flips in place and the file is written; the goal moves only at the next reload.
void Metas::Concluir(Element* box) {
    if (const auto index = entryOf(box)) conclude(*index);
}

void Metas::conclude(std::size_t index) {
    const bool concluded = !entryAt(index)->Concluida;
    if (!setConcluded(index, concluded)) return;
    if (!concluded) {
        concludedLast_.reset();
        Toast(kToastTitle, "Desmarcada");
    } else {
        concludedLast_ = index;
        OpenInfo();
        playConfetti(true);
        Toast(kReachedTitle, "Toque aqui para desfazer");
    }
}

bool Metas::setConcluded(std::size_t index, bool concluded) {
    entryAt(index)->Concluida = concluded;
    auto written = writeList();
    if (!written) {
        // Not saved: the goal stays as it was, and the toast says why.
        entryAt(index)->Concluida = !concluded;
        saveFailed(written);
        return false;
    }
    boxes().refresh(index);
    return true;
}

// A stray tap concludes nothing: an open goal asks first.
void Metas::PedirConclusao(Element* box) {
    const auto index = entryOf(box);
    if (!index) return;
    if (entryAt(*index)->Concluida) {
        conclude(*index);
        return;
    }
    const std::string title = entryAt(*index)->title.value_or("");
    question().ask("Marcar “" + title + "” como alcançada?", "Alcançada", [this, at = *index] {
        // Only while the boxes shown are those the question was asked over (no reload since emptied them).
        if (at < boxes().boxCount() && entryAt(at)) conclude(at);
    },
                   kReachedColor);
}

void Metas::DesfazerConclusao() {
    const bool showing = toastAnim && animatorOf(toastAnim).getBool("On") && toastAnim->child(0) &&
                         toastAnim->child(0)->text() == kReachedTitle;
    if (!showing || !concludedLast_ || !entryAt(*concludedLast_)) return;
    const std::size_t index = *concludedLast_;
    concludedLast_.reset();
    if (!setConcluded(index, false)) return;
    playConfetti(false);
    animatorOf(painelInfo).setBool("Open", false);
    Toast(kToastTitle, "Desfeito: a meta continua em aberto");
}

void Metas::Salvar() {
    const std::string meta = fieldText(Meta), nota = fieldText(Nota);
    // Checked before savedEntry() is called, so a missing title leaves the entries untouched.
    if (meta.empty()) {
        Toast("Atenção!", "Preencha os campos");
        return;
    }
    bool edited = false;
    Goals& g = savedEntry(edited);  // an edit leaves the mark and the prayers as they are
    g.title = titleRule(meta, *services().culture);
    if (!nota.empty()) g.texto = nota;  // an emptied note keeps the stored one
    saved(kToastTitle, edited ? "Atualizada" : "Adicionada");
}

void Metas::Orar() { pray(); }

void Metas::Delete() {
    askDelete([this] { deleteCurrent(kToastTitle, "Removida"); });
}

void Metas::OpenInfo() {
    Animator& a = animatorOf(painelInfo);
    // One operation both opens and closes the panel. A bool that was never set reads as false, so
    // the first call opens it.
    a.setBool("Open", !a.getBool("Open"));
}

// A slot whose goal text is empty has no first letter; it comes in as "[...]", as the diary names a note
// without a title, so that its concluded mark is not lost.
void Metas::importSlot(const LegacySlot& slot) {
    Goals g;
    const std::string meta = slot.text("meta[");
    g.title = meta.empty() ? std::string(kNoTitle) : titleRule(meta, *services().culture);
    g.Concluida = slot.number("Concluido") != 0;
    g.prayers = 0;
    entries().push_back(std::move(g));
}

}  // namespace quorane
