#pragma once
// The daily reminder, set in Home's options: off by default; when on, a notification each day at the time
// the user picks (in half hours) that names the day's verse or the reading plan's next passage. The choice
// is kept in the stored settings. The reminders go through the same notification service as the prayer
// clock's (their own tag, so that each feature cancels only its own), armed for the next two weeks each
// time Home opens and what they would say has changed since they were last armed in this run: once a day,
// after a passage is read, after a change of the choice or of language. Where the service shows nothing,
// or shows a reminder only while the app is open, the panel says so.
#include <functional>
#include <string>

#include "core/screen.h"
#include "platform/datetime.h"

namespace quorane {

class LembreteDiario final : public Behaviour {
    QUORANE_BEHAVIOUR(LembreteDiario)
public:
    // What the reminder recalls.
    enum Conteudo { kVersiculo = 0, kPlano = 1 };

    // The stored settings.
    static constexpr const char* kAtivoKey = "LembreteDiario";    // int: 1 on
    static constexpr const char* kHorarioKey = "LembreteHorario"; // int: minutes after midnight
    static constexpr const char* kConteudoKey = "LembreteConteudo";  // int: Conteudo
    static constexpr const char* kTag = "lembrete";
    static constexpr int kDias = 14;          // days armed ahead
    static constexpr int kHorarioPadrao = 8 * 60;
    static constexpr int kPasso = 30;         // minutes a tap on - or + moves the time

    Element* painelLembrete = nullptr;  // bool "Open"
    Element* sliderLembrete = nullptr;  // bool "On"
    Element* LembreteValor = nullptr;   // the options row's value: "Desligado" or the time
    Element* HorarioTxt = nullptr;
    Element* btnVersiculo = nullptr;
    Element* btnPlano = nullptr;
    Element* LembretePrevia = nullptr;  // what the next reminder will say
    Element* AvisoLembrete = nullptr;   // where reminders cannot be relied on
    Color Escolhido{0.25f, 0.31f, 0.55f, 1};
    Color NaoEscolhido{0.96f, 0.95f, 0.93f, 1};
    Color TextoEscolhido{1, 1, 1, 1};
    Color TextoNaoEscolhido{0.17f, 0.18f, 0.26f, 1};

    void describe(Reflect& r) override;
    void start() override;
    // A change of language on Home shows at once, and the reminders are armed again in it.
    void update(float dt) override;

    void Abrir();
    void Fechar();
    void Alternar();
    void Horario(bool mais);
    void Conteudo(int c);

    bool ativo() const;
    int horario() const;  // minutes after midnight, 0 .. 1439
    int conteudo() const;
    // "08:30"
    static std::string horarioTexto(int minutos);
    // A notification's text: at most `bytes` bytes, cut at a space where one is near, with an ellipsis.
    static std::string encurtado(const std::string& text, std::size_t bytes);

    struct Aviso {
        std::string title, text;
    };
    // What the reminder of `day` says, in the hub's language.
    Aviso aviso(DateTime day);

private:
    Manager* manager_ = nullptr;
    int shownLang_ = -1;
    bool armedOnce_ = false;  // armed (or found armed) since Home opened
    int lang() const;
    // Arms once the hub has read the day's texts (or has taken too long: they are read then).
    Sequence ArmarQuandoPronto();
    // Arms the reminders anew when what they would say differs from what was armed.
    void armar();
    bool guardado(const std::function<void()>& undo);
    std::string assinatura(int nextPassage);
    int proximaPassagem();  // the first passage of the plan not yet read, or -1
    void mostrar();
};

}  // namespace quorane
