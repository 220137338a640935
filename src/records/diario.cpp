#include "records/diario.h"

#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"

namespace quorane {
namespace {

constexpr const char* kNotesFile = "/Notas.dat";
constexpr const char* kNoTitle = "[...]";
constexpr std::size_t kBoxTextUnits = 50;

Element* childAt(Element* e, std::initializer_list<std::size_t> path) {
    for (std::size_t i : path) e = e ? e->child(i) : nullptr;
    return e;
}

void setText(Element* e, const std::string& text) {
    if (e) e->setText(text);
}

bool readColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        bool ok = false;
        Color c = Color::parse(j.get<std::string>(), &ok);
        if (ok) out = c;
        return ok;
    }
    if (j.is_object()) {
        auto part = [&j](const char* k, float fallback) {
            return j.contains(k) && j[k].is_number() ? j[k].get<float>() : fallback;
        };
        if (!j.contains("r") || !j.contains("g") || !j.contains("b")) return false;
        out = Color{part("r", 0), part("g", 0), part("b", 0), part("a", 1)};
        return true;
    }
    return false;
}

nlohmann::json colorJson(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

void Diario::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast | kTabs | kLoading, "ToastAnim");
    r.field("cores", coresSetup_);
    r.state("cores", [this] {
        nlohmann::json out = nlohmann::json::array();
        for (const Colores& c : cores)
            out.push_back({{"Primary", colorJson(c.Primary)}, {"Secondary", colorJson(c.Secondary)}});
        return out;
    });
    r.state("listNotes", [this] { return recordJson(AnyRecord{listNotes}); });
    r.state("Atualizar", [this] { return nlohmann::json(Atualizar); });
    r.field("idNota", idNota);
    r.field("idColorAtual", idColorAtual);
    r.field("parent", parent);
    r.field("boxNote", boxNote);
    r.field("parentColors", parentColors);
    r.field("Titulo", Titulo);
    r.field("Texto", Texto);
    r.field("Search", Search);
    r.field("TitleTxt", TitleTxt);
    r.field("TextoTxt", TextoTxt);
    r.field("Data", Data);
    r.field("btnDeletar", btnDeletar);
    r.field("noData", noData);
    r.op("Load", [this](const Args&) { Load(); });
    r.op("Save", [this](const Args&) { Save(); });
    r.op("NovaNota", [this](const Args&) { NovaNota(); });
    r.op("AbrirNota", [this](const Args& a) { AbrirNota(a.element(0)); });
    r.op("SetColor", [this](const Args& a) { SetColor(a.element(0)); });
    r.op("Salvar", [this](const Args&) { Salvar(); });
    r.op("Deletar", [this](const Args&) { Deletar(); });
    r.op("CheckPesquisa", [this](const Args&) { CheckPesquisa(); });
    r.op("CarregarAntigas", [this](const Args&) { CarregarAntigas(); });
    r.op("Voltar", [this](const Args&) { Voltar(); });
}

void Diario::awake() { cores = parsePalette(coresSetup_); }

void Diario::start() {
    findHub();
    Load();
    if (parentColors) {
        for (std::size_t i = 0; i < parentColors->childCount(); ++i)
            if (i < cores.size()) parentColors->child(i)->color = cores[i].Primary;
    }
    CarregarAntigas();
    incomingTransition();
}

void Diario::update(float) {
    if (!detailTabOpen()) return;
    const std::string title = fieldText(Titulo), text = fieldText(Texto);
    setText(TitleTxt, title.empty() ? "Título" : title);
    setText(TextoTxt, text.empty() ? "..." : text);
}

std::vector<Colores> Diario::parsePalette(const nlohmann::json& json) {
    std::vector<Colores> out;
    if (!json.is_array()) return out;
    for (const auto& item : json) {
        if (!item.is_object() || !item.contains("Primary") || !item.contains("Secondary")) continue;
        Colores c;
        if (readColor(item["Primary"], c.Primary) && readColor(item["Secondary"], c.Secondary)) out.push_back(c);
    }
    return out;
}

std::string Diario::boxText(const std::string& texto) { return shorten(texto, kBoxTextUnits, "..."); }

std::string Diario::fieldText(const Element* field) { return field ? field->text : std::string(); }

std::vector<Note>& Diario::notes() {
    if (!listNotes.notas) listNotes.notas.emplace();
    return *listNotes.notas;
}

std::size_t Diario::entryCount() const { return listNotes.notas ? listNotes.notas->size() : 0; }

std::string Diario::recordPath() const { return services().files->dataPath() + kNotesFile; }

bool Diario::readList() {
    auto& s = services();
    auto read = readRecordAs<ListaNotas>(*s.files, *s.serializer, *s.log, recordPath());
    if (!read) {
        s.log->line("Diario: as notas não foram lidas: " + read.error());
        return false;
    }
    listNotes = std::move(*read);
    return true;
}

bool Diario::writeList() {
    auto& s = services();
    notes();  // a list saved once is never null again
    auto written = writeRecord(*s.files, *s.serializer, recordPath(), AnyRecord{listNotes});
    if (!written) s.log->line("Diario: as notas não foram gravadas: " + written.error());
    return bool(written);
}

void Diario::Load() { startReload(); }

void Diario::Save() { saveList(); }

// A stored colour that the palette does not hold falls back to the first pair.
const Colores* Diario::pair(int id) const {
    if (id >= 0 && std::size_t(id) < cores.size()) return &cores[std::size_t(id)];
    return cores.empty() ? nullptr : &cores.front();
}

void Diario::fillBox(Element& box, std::size_t i) {
    const Note& note = (*listNotes.notas)[i];
    const Colores* c = pair(note.idColor);
    if (c) box.color = c->Primary;
    if (Element* text = childAt(&box, {0, 0})) {
        text->setText(boxText(note.texto.value_or("")));
        if (c) text->textColor = c->Secondary;
    }
    if (Element* date = childAt(&box, {0, 1, 0})) {
        date->setText(note.data.format("dd/MM"));
        if (c) date->textColor = c->Secondary;
    }
    if (Element* icon = childAt(&box, {0, 1, 1}); icon && c) icon->color = c->Secondary;
}

bool Diario::matches(std::size_t i, const std::string& needle) const {
    const Note& note = (*listNotes.notas)[i];
    return containsUpper(note.titulo.value_or(""), needle) || containsUpper(note.texto.value_or(""), needle);
}

void Diario::markSwatch(int id) {
    if (!parentColors) return;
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
    Atualizar = false;
    markSwatch(0);
}

void Diario::AbrirNota(Element* box) {
    // The control may be a part of the box; the box is the container's child that holds it.
    while (box && box->parent && box->parent != parent) box = box->parent;
    if (!box) return;
    const auto index = entryIndex(box->name);
    if (!index || *index >= entryCount()) return;
    const Note& note = (*listNotes.notas)[*index];
    idNota = int(*index);
    SetAba(1);
    setText(Titulo, note.titulo.value_or(""));
    setText(Texto, note.texto.value_or(""));
    idColorAtual = note.idColor;
    markSwatch(idColorAtual);
    if (Data) {
        Data->setActive(true);
        setText(childAt(Data, {0, 0}), note.data.format("dd/MM | HH:mm"));
    }
    if (btnDeletar) btnDeletar->setActive(true);
    Atualizar = true;
}

void Diario::SetColor(Element* box) {
    if (!box) return;
    const auto id = entryIndex(box->name);
    if (!id) return;
    idColorAtual = int(*id);
    markSwatch(-1);
    if (Element* mark = box->child(0)) mark->setActive(true);
}

void Diario::Salvar() {
    const std::string title = fieldText(Titulo), text = fieldText(Texto);
    if (title.empty() && text.empty()) {
        Toast("Atenção", "Digite alguma coisa");
        return;
    }
    const DateTime now = services().clock->now();
    std::vector<Note>& list = notes();
    std::string done;
    if (Atualizar && idNota >= 0 && std::size_t(idNota) < list.size()) {
        Note& note = list[std::size_t(idNota)];
        note.titulo = title.empty() ? std::string(kNoTitle) : title;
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
    Toast("Nota", done);
    setText(Search, "");
    SetAba(0);
    Save();
}

void Diario::Deletar() {
    std::vector<Note>& list = notes();
    if (idNota >= 0 && std::size_t(idNota) < list.size()) list.erase(list.begin() + idNota);
    Atualizar = false;
    SetAba(0);
    Save();
    Toast("Nota", "Removida");
}

void Diario::CarregarAntigas() {
    auto slotKeys = [](int i) {
        const std::string n = std::to_string(i);
        return std::vector<std::string>{"id[" + n + "]", "nome[" + n + "]", "pedido[" + n + "]",
                                        "DataNote[" + n + "]"};
    };
    const DateTime now = services().clock->now();
    auto add = [this, now](const std::vector<std::string>& values) {
        Note note;
        note.titulo = values[1].empty() ? std::string(kNoTitle) : values[1];
        note.texto = values[2];
        note.idColor = 0;
        note.data = now;
        notes().push_back(std::move(note));
    };
    importLegacy("countName", slotKeys, add, "Backup", "Notas resgatadas");
}

void Diario::Voltar() { back(true); }

}  // namespace quorane
