/*
 * Shows notes as coloured boxes and edits one at a time in a second tab. NovaNota and AbrirNota
 * prepare that tab and set Atualizar, which tells Salvar whether to change the entry at current or
 * to append one. Until then the edit lives in the two text fields and idColorAtual. Notes keep
 * their colour as a position in the palette, which awake must have parsed before boxes are filled.
 * Deletion runs only from the answer to a question, and is undone in memory when the list cannot
 * be saved.
 */
#include "records/diario.h"

#include "core/text.h"
#include "platform/clock.h"
#include "platform/services.h"

namespace quorane {
namespace {

// Stored in place of an empty title. fillBox treats it as no title, while AbrirNota puts it in the
// title field as it stands.
constexpr const char* kNoTitle = "[...]";
constexpr std::size_t kBoxTextUnits = 50;

// importSlot takes only the "nome[" and "pedido[" texts. LegacyImport tests the first key of its
// list for text and deletes the listed keys of each slot it reads, so the order matters and so do
// the keys importSlot leaves alone.
constexpr LegacyKey kLegacyKeys[] = {{"id[", "]"}, {"nome[", "]"}, {"pedido[", "]"}, {"DataNote[", "]"}};

const ListScreenSetup kDiario = {
    .root = "listNotes",
    .index = "idNota",
    .box = "boxNote",
    .toast = "ToastAnim",
    .legacyCount = "countName",
    .legacyKeys = kLegacyKeys,
    .legacyToast = "Notas resgatadas",
    .deleteQuestion = "Apagar esta nota?",
    .backClearsSearch = true,
};

}  // namespace

Diario::Diario() : RecordListScreen(kDiario) {}

void Diario::describe(Reflect& r) {
    ListScreen::describe(r);
    // This fills the raw JSON only; cores holds no pairs until awake parses it.
    r.field("cores", coresSetup_);
    r.field("idColorAtual", idColorAtual);
    r.field("parentColors", parentColors);
    r.field("Titulo", Titulo);
    r.field("Texto", Texto);
    r.field("TitleTxt", TitleTxt);
    r.field("PreviewCard", PreviewCard);
    r.field("TextoTxt", TextoTxt);
    r.field("Data", Data);
    r.field("btnDeletar", btnDeletar);
    r.op("NovaNota", &Diario::NovaNota);
    r.op("AbrirNota", &Diario::AbrirNota);
    r.op("SetColor", &Diario::SetColor);
    r.op("Salvar", &Diario::Salvar);
    r.op("Deletar", &Diario::Deletar);
}

void Diario::showState(StateView& s) {
    ListScreen::showState(s);
    // The palette itself, in the place of its set-up value.
    s.value("cores", [this] { return Colores::paletteJson(cores); });
}

// A set-up value that is not an array gives an empty palette; pair then returns nullptr and the
// boxes keep their own colours.
void Diario::awake() { cores = parsePalette(coresSetup_); }

void Diario::opened() {
    if (parentColors) {
        // Swatches and pairs are matched by position; a swatch beyond the end of the palette keeps
        // the colour it has.
        for (std::size_t i = 0; i < parentColors->childCount(); ++i)
            if (i < cores.size()) {
                parentColors->child(i)->setColor(cores[i].Primary);
                // The check mark in the colour the swatch's notes are written in, readable on it.
                if (Element* mark = parentColors->child(i)->child(0)) mark->setColor(cores[i].Secondary);
            }
    }
}

void Diario::update(float) {
    // The preview is copied from the fields at each update while the tab is open, so typing needs
    // no handler of its own.
    if (!detailTabOpen()) return;
    const std::string title = fieldText(Titulo), text = fieldText(Texto);
    setText(TitleTxt, title.empty() ? "Título" : title);
    setText(TextoTxt, text.empty() ? "..." : text);
}

std::vector<Colores> Diario::parsePalette(const nlohmann::json& json) { return Colores::parsePalette(json); }

std::string Diario::boxText(const std::string& texto) { return shortenUtf16(texto, kBoxTextUnits, "..."); }

// A stored colour that the palette does not hold falls back to the first pair.
const Colores* Diario::pair(int id) const {
    // With four pairs, id 3 gives the last one, and 4 or -1 the first.
    if (id >= 0 && std::size_t(id) < cores.size()) return &cores[std::size_t(id)];
    return cores.empty() ? nullptr : &cores.front();
}

void Diario::fillBox(Element& box, std::size_t i) {
    // The position must be one that has an entry, as the result is used without a test.
    const Note& note = *entryAt(i);
    const Colores* c = pair(note.idColor);
    if (c) box.setColor(c->Primary);
    if (Element* text = BoxList::part(&box, "BoxText")) {
        text->setText(boxText(note.texto.value_or("")));
        if (c) text->setTextColor(c->Secondary);
    }
    if (Element* date = BoxList::part(&box, "BoxDate")) {
        date->setText(note.data.format("dd/MM"));
        if (c) date->setTextColor(c->Secondary);
    }
    if (Element* icon = BoxList::part(&box, "BoxIcon"); icon && c) icon->setColor(c->Secondary);
    // The title above the text; a note without one gives the text the whole card.
    const std::string title = note.titulo.value_or("");
    const bool titled = !title.empty() && title != kNoTitle;
    if (Element* heading = BoxList::part(&box, "BoxTitle")) {
        heading->setActive(titled);
        heading->setText(titled ? title : std::string());
        if (c) heading->setTextColor(c->Secondary);
    }
    if (Element* text = BoxList::part(&box, "BoxText")) {
        // Both layouts end at the same height: 70 + 160 with a title, 0 + 230 without.
        text->setY(titled ? 70 : 0);
        text->setH(titled ? 160 : 230);
    }
}

void Diario::showColour(int id) {
    const Colores* c = pair(id);
    if (!c) return;
    if (PreviewCard) PreviewCard->setColor(c->Primary);
    if (TitleTxt) TitleTxt->setTextColor(c->Secondary);
    if (TextoTxt) TextoTxt->setTextColor(c->Secondary);
}

std::vector<std::string> Diario::searchedFields(std::size_t i) const {
    const Note& note = *entryAt(i);
    return {note.titulo.value_or(""), note.texto.value_or("")};
}

// The colour is part of the state, so picking another swatch changes it even when no text was
// typed.
std::vector<std::string> Diario::detailState() const {
    return {fieldText(Titulo), fieldText(Texto), std::to_string(idColorAtual)};
}

void Diario::markSwatch(int id) {
    if (!parentColors) return;
    // An id that matches no position, such as -1, clears every mark. A stored id beyond the
    // palette and the swatches therefore shows the first pair in the preview but no mark.
    for (std::size_t i = 0; i < parentColors->childCount(); ++i)
        if (Element* mark = parentColors->child(i)->child(0)) mark->setActive(int(i) == id);
}

void Diario::NovaNota() {
    SetAba(1);
    setText(Titulo, "");
    setText(Texto, "");
    idColorAtual = 0;
    if (btnDeletar) btnDeletar->setActive(false);
    if (Data) Data->setActive(false);
    // Makes the next Salvar append a note, whatever current still holds from an earlier one.
    Atualizar = false;
    markSwatch(0);
    showColour(0);
    // Comes after the fields and the colour are set, so that detailState already describes the tab
    // as it was opened.
    detailOpened();
}

void Diario::AbrirNota(Element* box) {
    // The control may be a part of the box; the box is the container's child that holds it.
    const auto index = entryOf(box);
    if (!index) return;
    const Note& note = *entryAt(*index);
    // Salvar and deleteNote find the note again by this position, not through the box, which may
    // since show another entry.
    current = int(*index);
    SetAba(1);
    setText(Titulo, note.titulo.value_or(""));
    setText(Texto, note.texto.value_or(""));
    idColorAtual = note.idColor;
    markSwatch(idColorAtual);
    showColour(idColorAtual);
    if (Data) {
        Data->setActive(true);
        setText(Data->find("DataTxt"), note.data.format("dd/MM | HH:mm"));
    }
    if (btnDeletar) btnDeletar->setActive(true);
    Atualizar = true;
    detailOpened();
}

void Diario::SetColor(Element* box) {
    if (!box) return;
    // Swatches carry their palette position as a decimal name, as boxes carry their entry's, so
    // the same parser serves; any other name is ignored.
    const auto id = BoxList::entryIndex(box->name);
    if (!id) return;
    idColorAtual = int(*id);
    // All marks are cleared first, then the one inside the pressed swatch is shown, which does not
    // depend on where it stands among its siblings.
    markSwatch(-1);
    if (Element* mark = box->child(0)) mark->setActive(true);
    showColour(idColorAtual);
}

void Diario::Salvar() {
    const std::string title = fieldText(Titulo), text = fieldText(Texto);
    // One filled field is enough; only a note empty in both is refused, and the tab stays as it
    // is.
    if (title.empty() && text.empty()) {
        Toast("Atenção", "Digite alguma coisa");
        return;
    }
    const DateTime now = services().clock->now();
    std::vector<Note>& list = entries();
    std::string done;
    // When Atualizar is set but there is no current entry, the text is not lost: it is added as a
    // new note.
    if (Note* edited = Atualizar ? currentEntry() : nullptr) {
        Note& note = *edited;
        note.titulo = title.empty() ? std::string(kNoTitle) : title;
        // Emptying the text of an existing note keeps the stored text, whereas an emptied title
        // becomes the placeholder.
        if (!text.empty()) note.texto = text;
        note.data = now;
        note.idColor = idColorAtual;
        done = "Atualizada";
    } else {
        Note note;
        note.titulo = title.empty() ? std::string(kNoTitle) : title;
        note.texto = text;
        note.idColor = idColorAtual;
        note.data = now;
        list.push_back(std::move(note));
        done = "Adicionada";
    }
    saved("Nota", done);
}

void Diario::Deletar() {
    askDelete([this] { deleteNote(); });
}

void Diario::deleteNote() {
    std::vector<Note>& list = entries();
    // Checked when the question is answered, since the list may not be what it was when it was
    // asked.
    if (current < 0 || std::size_t(current) >= list.size()) return;
    // The note goes only once the list without it is saved; else it stays, the note tab open.
    Note kept = std::move(list[std::size_t(current)]);
    list.erase(list.begin() + current);
    if (!saveList()) {
        // Goes back to the same position, so the order and the meaning of current are as before
        // the attempt.
        list.insert(list.begin() + current, std::move(kept));
        return;
    }
    // The position now belongs to the next note or to none, so it must no longer be taken for one
    // being edited.
    Atualizar = false;
    SetAba(0);
    toastWhenStored("Nota", "Removida");
}

void Diario::importSlot(const LegacySlot& slot) {
    Note note;
    const std::string title = slot.text("nome[");
    note.titulo = title.empty() ? std::string(kNoTitle) : title;
    note.texto = slot.text("pedido[");
    note.idColor = 0;
    // The old "DataNote[" value is not used: an imported note carries the time of the import and
    // the first colour.
    note.data = services().clock->now();
    entries().push_back(std::move(note));
}

}  // namespace quorane
