#pragma once
// The scripted chat: a conversation with an assistant whose messages are drawn at random from fixed lists. The
// user answers with one of four reply buttons; before each assistant message the input is blocked and a typing
// indicator shows for a time that grows with the message. Saying goodbye sends the assistant away until the
// user calls for its attention. Nothing is stored.
#include <string>
#include <vector>

#include "runtime/scenes.h"

namespace quorane {

class Chat final : public Behaviour {
    QUORANE_BEHAVIOUR(Chat)
public:
    // Texts from the set-up.
    std::vector<std::string> BoasVindas;
    std::vector<std::string> ButtonsActions;  // element i: the text of reply button "i"
    std::vector<std::string> action_Verse;
    std::vector<std::string> action_Conselho;
    std::vector<std::string> action_leitura;
    std::vector<std::string> action_Sair;
    std::vector<std::string> Retorno;
    // The assistant's second message after the answer to a verse, advice or reading reply; with none given the
    // turn passes back to the user right after the answer.
    std::vector<std::string> Continuar;

    // Conversation state.
    bool ChatMe = false;
    bool status_Ausente = false;
    bool inicio = true;
    int indexChat = 0;
    int idResposta = 0;
    int count = 0;

    Color Online{0.30f, 0.69f, 0.31f, 1};
    Color Ausente{0.62f, 0.62f, 0.62f, 1};
    std::string somAtencao;  // built-in clip played by `soundEffect` on a call for attention

    Element* parentChat = nullptr;
    Element* BoxMe = nullptr;
    Element* BoxAssistent = nullptr;
    Element* Digitando = nullptr;
    Element* StartObj = nullptr;
    Element* Atencao = nullptr;
    Element* AtencaoObj = nullptr;
    Element* Status = nullptr;
    Element* circleStatus = nullptr;
    Element* Block = nullptr;
    Element* soundEffect = nullptr;
    Element* NomeAssistent = nullptr;
    Element* PhotoAssistente = nullptr;

    static constexpr double kTypingStart = 2.0;    // seconds of overlay before the typing indicator
    static constexpr double kPerCharacter = 0.05;  // seconds of typing for every character
    static constexpr int kLineWidth = 30;          // characters per line of a bubble

    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;

    void NewChat(const std::string& texto);
    void Falar(Element* box);
    void Falar(int reply);
    void ChamarAtencao();
    void Voltar();

    // Breaks `texto` into lines of about kLineWidth characters at its spaces; `counter` is left at the length
    // of the last line. Every word is followed by a space.
    static std::string wrap(const std::string& texto, int& counter);
    // "5 de Março de 2025"
    std::string dateText(const DateTime& day) const;

private:
    Sequence Message(std::string texto);
    std::string draw(const std::vector<std::string>& list);
    const std::vector<std::string>& answers(int reply) const;
    Element& newItem(const Element& templ, const std::string& prefix);
    void scrollToEnd();
    int items_ = 0;
};

}  // namespace quorane
