#pragma once
// The question a list screen asks before something is lost (an entry deleted, unsaved changes dropped): a
// panel with the question, a confirming answer and a cancel answer. Only the last question asked is
// answered.
#include <functional>
#include <string>

namespace quorane {

struct Element;
class Reflect;

class QuestionPanel {
public:
    Element* painelConfirmar = nullptr;  // the panel, bool "Open"
    Element* ConfirmTxt = nullptr;       // the question
    Element* ConfirmLabel = nullptr;     // the confirming answer's text

    // The panel's elements. The screen lists its two answers, "Confirmar" and "Cancelar", as operations.
    void describe(Reflect& r);

    // Asks `question`, the confirming answer reading `answer`; `yes` runs when the user confirms.
    void ask(const std::string& question, const std::string& answer, std::function<void()> yes);
    void confirm();
    void cancel();

private:
    std::function<void()> onConfirm_;
};

}  // namespace quorane
