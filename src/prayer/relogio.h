#pragma once
// The prayer clock of purposes: a one-day plan that splits the next calendar day into slots of a chosen number
// of hours, gives each slot a distinct purpose drawn from the purpose areas, schedules one reminder per slot and
// shows the day as a clock face whose slots are marked as prayed during their own hour. The clock lives in
// "/relogio.dat"; there is one at a time.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records/records.h"
#include "core/screen.h"
#include "platform/datetime.h"

namespace quorane {

class Scripture;

class PropositoRelogio final : public Screen {
    QUORANE_BEHAVIOUR(PropositoRelogio)
public:
    PropositoRelogio();
    ~PropositoRelogio() override;

    // The clock shown or being built. Before a file exists its interval is the model offered first.
    RelogioList lista;
    int idAba = 0;
    std::vector<std::string> titles{"Modelo", "Orações", "Iniciar"};
    int count = 0;    // slots already behind on the clock's day
    int idAtual = 0;  // the slot chosen for marking
    std::string Database = "text/prayer-purposes.xml";  // the purpose areas, "//Areas/area"
    std::string texto;  // text of the reminder being scheduled
    int id = 0;         // identifier of the last reminder

    // The face.
    Element* parentBoxes = nullptr;
    Element* DataRelogioTxt = nullptr;
    Element* HoraRelogioTxt = nullptr;
    Element* Radial = nullptr;
    Element* AreaTextoCircle = nullptr;
    Element* AreaCheckCircle = nullptr;
    Element* TextPainelAcabou = nullptr;
    // The wizard.
    Element* parentMotivos = nullptr;
    Element* parentModelos = nullptr;  // the model buttons, each named by its interval
    Element* textoUltimaAba = nullptr;
    Element* TitleTop = nullptr;
    Element* AvisoLembretes = nullptr;  // shown where reminders arrive only while the app is open
    Element* PromessaLembretes = nullptr;  // the promise of a reminder at each hour, or why none will show
    // Animators.
    Element* painelCriar = nullptr;
    Element* PainelAcabou = nullptr;
    Element* PainelDelete = nullptr;
    Element* PainelOrar = nullptr;

    Color BoxSelect{1.0f, 0.957f, 0.871f, 1};
    Color BoxUnselect{1, 1, 1, 1};
    Color Feito{0.306f, 0.553f, 0.416f, 1};
    Color Falha{0.761f, 0.329f, 0.416f, 1};

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void awake() override;
    void start() override;

    void Load();
    void SetModelo(int i);
    // The clock starts today at the next whole hour (true) or tomorrow at midnight (false).
    void Comecar(bool today);
    bool comecaHoje = false;
    void SetAbaCriar(bool b);
    void showStart();
    std::string startText() const;
    void Output();
    void Iniciar();
    void Notificar(DateTime horario);
    bool Save();
    void Marcar(Element* box);
    void Orar();
    void ApenasMarcar();
    void FecharOrar();
    void OpenPainelAcabou();
    void OpenPainelDelete();
    void Deletar();
    void Voltar();
    // Makes the purpose field of a wizard row editable (the row itself or any control inside it).
    void TocarHorario(Element* card);
    void Editar(Element* control);

    // Slots of a clock: 24 / intervalo, none for an interval that is not positive.
    static int slotCount(const RelogioOracao& clock);
    // Hour of day of slot i.
    static int slotHour(const RelogioOracao& clock, int i);
    // The reminder text of a slot at this hour: "Meia-noite", "Meio-dia", else "6h".
    static std::string reminderText(int hour);

private:
    void showTitle(int tab);
    enum class Day { Before, Today, After };
    Day dayOf(const RelogioOracao& clock) const;
    DateTime now() const;
    const std::vector<std::string>& purposes();
    void showCompleted();
    void markModel(int i);
    void markCurrent();

    nlohmann::json listaSetup_;  // the set-up's `lista` (its model offered first)
    std::unique_ptr<Scripture> ownScripture_;  // only when no hub is found
};

}  // namespace quorane
