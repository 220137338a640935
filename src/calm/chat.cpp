/*
 * Runs a turn-based scripted conversation. `Falar` takes the user's reply and `NewChat` starts
 * `Message`, a sequence that posts one bubble and then starts the next message itself, until the
 * turn goes back to the user. `ChatMe` tells whose turn it is and which bubble is used,
 * `idResposta` selects the list the answer comes from, and `indexChat` counts the assistant's
 * messages in its turn. Once `status_Ausente` is set, messages post nothing until `ChamarAtencao`
 * clears it.
 */
#include "calm/chat.h"

#include <cstdlib>

#include "core/screen.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/culture.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/system.h"

namespace quorane {
namespace {

// Characters (code points) of a UTF-8 text.
int characters(const std::string& s) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so "você", five bytes
    // long, gives 4. Line breaks and typing time then don't grow with accents.
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}


// A missing element at either level gives null, which `setText` ignores, so a bubble template
// without that part just goes without the text.
Element* grandchild(Element* e, std::size_t a, std::size_t b) {
    Element* c = e ? e->child(a) : nullptr;
    return c ? c->child(b) : nullptr;
}

void setText(Element* e, const std::string& text) {
    if (e) e->setText(text);
}

}  // namespace

void Chat::describe(Reflect& r) {
    r.field("BoasVindas", BoasVindas);
    r.field("ButtonsActions", ButtonsActions);
    r.field("action_Verse", action_Verse);
    r.field("action_Conselho", action_Conselho);
    r.field("action_leitura", action_leitura);
    r.field("action_Sair", action_Sair);
    r.field("Retorno", Retorno);
    r.field("Continuar", Continuar);
    r.field("ChatMe", ChatMe);
    r.field("indexChat", indexChat);
    r.field("Online", Online);
    r.field("Ausente", Ausente);
    r.field("somAtencao", somAtencao);
    r.field("parentChat", parentChat);
    r.field("BoxMe", BoxMe);
    r.field("BoxAssistent", BoxAssistent);
    r.field("Digitando", Digitando);
    r.field("StartObj", StartObj);
    r.field("Atencao", Atencao);
    r.field("AtencaoObj", AtencaoObj);
    r.field("Status", Status);
    r.field("circleStatus", circleStatus);
    r.field("Block", Block);
    r.field("soundEffect", soundEffect);
    r.field("NomeAssistent", NomeAssistent);
    r.field("PhotoAssistente", PhotoAssistente);
    r.op("NewChat", &Chat::NewChat);
    // A question's box, or the number of a reply (none: the default answer).
    r.op("Falar", [](Chat& chat, const Args& a) {
        if (Element* box = a.element(0))
            chat.Falar(box);
        else
            chat.Falar(a.size() > 0 ? a.integer(0, -1) : -1);
    });
    r.op("ChamarAtencao", &Chat::ChamarAtencao);
    r.op("Voltar", &Chat::Voltar);
}

void Chat::showState(StateView& s) {
    s.value("status_Ausente", status_Ausente);
    s.value("inicio", inicio);
    s.value("idResposta", idResposta);
    s.value("count", count);
}

void Chat::start() {
    if (soundEffect && soundEffect->audio && !somAtencao.empty())
        soundEffect->audio->setClip(services().audio->builtinClip(somAtencao));
    // These flags are set before the welcome is started, because `Message` reads them to post it
    // as the opening message and then hand over the turn.
    status_Ausente = false;
    inicio = true;
    NewChat(draw(BoasVindas));
    setText(grandchild(StartObj, 0, 0), dateText(services().clock->now()));
}

std::string Chat::dateText(const DateTime& day) const {
    // Portuguese writes the names of the months in lower case: "5 de março de 2025".
    const std::string month = services().culture->monthName("pt-BR", day.month());
    return std::to_string(day.day()) + " de " + month + " de " + std::to_string(day.year());
}

std::string Chat::wrap(const std::string& texto, int& counter) {
    std::string out;
    counter = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t space = texto.find(' ', from);
        const std::string word = texto.substr(from, space == std::string::npos ? std::string::npos : space - from);
        // The space after the word counts towards the line too.
        const int length = characters(word) + 1;
        counter += length;
        // Words of nine characters count 10 each: three fill a line exactly at 30, and the fourth
        // would make 40, so it starts a new line with the counter at 10. A word is never split.
        if (counter > kLineWidth) {
            out += '\n';
            counter = length;
        }
        out += word;
        out += ' ';
        if (space == std::string::npos) break;
        from = space + 1;
    }
    return out;
}

std::string Chat::draw(const std::vector<std::string>& list) {
    // With no texts there is no index to draw, so the result is an empty text.
    if (list.empty()) return {};
    return list[std::size_t(services().random->range(0, int(list.size())))];
}

const std::vector<std::string>& Chat::answers(int reply) const {
    switch (reply) {
        case 0:
            return action_Verse;
        case 1:
            return action_Conselho;
        case 2:
            return action_leitura;
        default:
            return action_Sair;
    }
}

Element& Chat::newItem(const Element& templ, const std::string& prefix) {
    // One running number serves all prefixes, so no two items made here share a name. `parentChat`
    // is dereferenced, so callers check it first.
    Element& item = scenes().instantiate(templ, *parentChat, prefix + std::to_string(items_++));
    item.setActive(true);
    return item;
}

void Chat::scrollToEnd() {
    // The layout keeps the offset within the content, so this shows the newest bubble.
    if (parentChat) parentChat->setScrollY(1e9f);
}

void Chat::NewChat(const std::string& texto) {
    startSequence(Message(texto));
}

// The text is taken by value because the sequence outlives the call: after a wait, the string the
// caller passed may be gone.
Sequence Chat::Message(std::string texto) {
    Animator& block = animatorOf(Block);
    // 1. The assistant is away: show it, post nothing.
    if (status_Ausente) {
        // The input stays blocked on this path, and after a goodbye `ChatMe` is still false, so
        // `Falar` refuses replies as well.
        block.setBool("block", true);
        setText(Status, "Ausente");
        if (circleStatus) circleStatus->setColor(Ausente);
        if (Atencao) Atencao->setActive(true);
        co_return;
    }
    // 2. Online.
    if (Atencao) Atencao->setActive(false);
    if (circleStatus) circleStatus->setColor(Online);
    setText(Status, "Online");
    setText(Block ? Block->child(0) : nullptr, "Por favor, aguarde...");
    // 3. The assistant types for a while; the user's message goes at once.
    const bool mine = ChatMe;
    if (!mine) {
        block.setBool("block", true);
        co_await Wait(kTypingStart);
        if (Digitando && Digitando->parent) {
            Element* column = Digitando->parent;
            // Taking the indicator out and adding it again moves it to the end of the column,
            // below the bubbles posted so far.
            column->add(column->remove(Digitando));
            Digitando->setActive(true);
            scrollToEnd();
        }
        // A text of 40 characters waits 0.05 * 40 = 2 seconds here, on top of the two seconds
        // before the indicator.
        co_await Wait(kPerCharacter * characters(texto));
    }
    // 4. The bubble.
    if (const Element* templ = mine ? BoxMe : BoxAssistent; templ && parentChat) {
        Element& bubble = newItem(*templ, mine ? "Me" : "Assistente");
        setText(grandchild(&bubble, 0, 0), wrap(texto, count));
        setText(grandchild(&bubble, 0, 1), services().clock->now().format("HH:mm"));
        scrollToEnd();
    }
    // 5. The assistant answers the user.
    if (mine) {
        // The turn must change before `NewChat`, or the answer would be posted as another message
        // of the user.
        ChatMe = false;
        NewChat(draw(answers(idResposta)));
        co_return;
    }
    // 6. After an assistant message.
    block.setBool("block", false);
    if (Digitando) Digitando->setActive(false);
    // The welcome returns before the counting below, so `indexChat` doesn't change and the user's
    // first reply gets a full turn of the assistant.
    if (inicio) {
        if (StartObj) StartObj->setActive(true);
        inicio = false;
        ChatMe = true;
        co_return;
    }
    // After a verse reply the answer makes this 1 and a text from `Continuar` follows; that one
    // makes it 2, which resets the count and gives the turn to the user.
    indexChat += 1;
    if (indexChat >= 2) {
        indexChat = 0;
        ChatMe = true;
    } else if (idResposta == 3) {
        // With the flag set, the next `Message` ends in its first branch, so the text passed here
        // never becomes a bubble; the call only brings up the away state.
        status_Ausente = true;
        NewChat(":)");
    } else if (!Continuar.empty()) {
        NewChat(draw(Continuar));
    } else {
        indexChat = 0;
        ChatMe = true;
    }
}

void Chat::Falar(Element* box) {
    char* end = nullptr;
    const long reply = box ? std::strtol(box->name.c_str(), &end, 10) : -1;
    // The whole name has to be a number: "2" gives 2, while "2a", an empty name or no box gives
    // -1. The order of the tests matters, as `end` is still null when there is no box.
    Falar(box && !box->name.empty() && *end == '\0' ? int(reply) : -1);
}

void Chat::Falar(int reply) {
    if (!ChatMe) {
        services().log->line("Espere sua vez");
        return;
    }
    // -1 from an unusable box name ends here. The second bound covers a set-up with fewer button
    // texts than replies, before the list is indexed.
    if (reply < 0 || reply > 3 || std::size_t(reply) >= ButtonsActions.size()) {
        services().log->line("Chat: no reply " + std::to_string(reply));
        return;
    }
    // Stored before the user's bubble is started, since `Message` reads it to choose the answer
    // and, later, to notice a goodbye. `ChatMe` is left true so that the button's text is posted
    // as the user's.
    idResposta = reply;
    NewChat(ButtonsActions[std::size_t(reply)]);
}

void Chat::ChamarAtencao() {
    if (AtencaoObj && parentChat)
        setText(grandchild(&newItem(*AtencaoObj, "Aviso"), 0, 0), "Você chamou a atenção de Tobiel");
    services().system->vibrate();
    if (soundEffect && soundEffect->audio) soundEffect->audio->play();
    // This has to be cleared before `NewChat`, or the reply would end in the away branch.
    status_Ausente = false;
    // Starting at 1 makes the message from `Retorno` the last of the turn: it raises the count to
    // 2, so the user may reply next and no goodbye is acted on again.
    indexChat = 1;
    ChatMe = false;
    NewChat(draw(Retorno));
}

void Chat::Voltar() {
    scenes().loadScene("Home");
}

}  // namespace quorane
