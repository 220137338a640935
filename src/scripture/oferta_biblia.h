#pragma once
// `OfertaBiblia`: the offer of a Portuguese Bible on Home, while the app is in Portuguese and the Bible in use
// is not. Once a visit, until one is found, it asks the module repository (quietly, as a task) which Portuguese
// Bibles it offers; when the network answers, one quiet line near the top (this element) and the offer's card
// name the one it would download, and one tap opens the Bible chooser downloading it. The line stays after the
// card is dismissed, at every start, until a Portuguese Bible is installed. Without an answer, the card's tap
// opens the chooser.
#include <string>
#include <vector>

#include "platform/tasks.h"
#include "runtime/scenes.h"
#include "scripture/bible_install.h"

namespace quorane {

class Manager;

class OfertaBiblia final : public Behaviour {
    QUORANE_BEHAVIOUR(OfertaBiblia)
public:
    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    void start() override;
    void onDestroy() override;

    void Abrir();  // the download the offer names, or the chooser when it names none

    // The module to offer among a repository's Bibles: a Portuguese Almeida first, else the first Portuguese
    // one; nullptr when it offers none.
    static const bible::ModuleInfo* choose(const std::vector<bible::ModuleInfo>& modules);
    // Shows what is known: the card's text and this quiet line.
    void show();

private:
    bool wanted() const;
    Manager* manager_ = nullptr;
    platform::Task<std::vector<bible::ModuleInfo>> catalog_;
};

}  // namespace quorane
