#pragma once
// The mechanics every screen shares: finding the data hub, the incoming transition, the scene switch, the
// long fade, the toast, tabs, the loading panel and the display sleep. A screen controller derives from
// Screen and names, in its describe(), which of these set-up elements and operations it has.
#include <memory>
#include <string>

#include "runtime/animator.h"
#include "runtime/scenes.h"

namespace quorane {

class Manager;

// Where a message element was placed by its set-up, kept the first time it is moved.
struct MessagePlace {
    bool saved = false;
    float anchorY = 0, y = 0;
};
// Raises the message above every other layer of its parent, at the place its set-up gave it.
void showClearOfTap(Scenes& scenes, Element& message, MessagePlace& place);

// The animator of a set-up element. A set-up that forgot the animator gets an empty one, so that the
// parameters are still kept (and seen by tests) instead of the app stopping.
Animator& animatorOf(Element* element);

// The clock of a timed activity: "mm:ss" under an hour, "hh:mm:ss" from then on (hours counted past a day).
std::string elapsedText(TimeSpan span);

class Screen : public Behaviour {
public:
    // The conventions a screen offers; each flag adds its fields and operations to describe().
    enum Features : unsigned {
        kTransition = 1,   // `Transition` animator, LoadScene()
        kToast = 2,        // `toastAnim` animator, Toast(title, text), CloseToast()
        kTabs = 4,         // `Abas` animator, SetAba(i)
        kLoading = 8,      // `LoadAnim` animator, Loading(b)
        kFade = 16,        // `Fade` animator (the long fade)
    };

    Manager* manager = nullptr;
    Element* Transition = nullptr;
    Element* Fade = nullptr;
    Element* toastAnim = nullptr;
    Element* Abas = nullptr;
    Element* LoadAnim = nullptr;

    // Finds the one data hub among the loaded objects.
    void findHub();
    // With transitions on, "FadeIn" and "Default" of `Transition` go false; with them off nothing is touched.
    void incomingTransition();
    // The scene switch: with transitions on, "FadeIn" true, "Default" false, 0.5 s, then the load; with them
    // off the load happens at once, in this frame.
    void LoadScene(const std::string& target = "Home");
    // The long fade's opening half on "Santuario" and "Ceu": "In" false, "Out" = transitions on.
    void openFade();
    void Toast(const std::string& title, const std::string& text);
    void CloseToast();
    // True when a save was written; else the toast says why it was not ("Não foi possível salvar: ...").
    bool saveWritten(const Result<void>& written);
    // The toast of a change just saved, once the file layer says every change is stored for good (at once
    // where writes are on the disk when they return); when storing failed the toast says so instead.
    void toastWhenStored(const std::string& title, const std::string& text);
    void SetAba(int i);
    void Loading(bool on);
    // Display sleep: never while a timed activity screen is open; 15 s when it is left.
    void keepAwake();
    void allowSleep();
    // The language of the hub (0 Portuguese, 1 English, 2 Spanish), for the texts a screen writes itself.
    int language() const;

protected:
    // Adds the conventions' fields and operations; the toast field may carry another name ("ToastAnim").
    void describeConventions(Reflect& r, unsigned features, const char* toastField = "toastAnim");

    MessagePlace toastPlace_;

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers that come after the screen is gone
    Sequence SwitchTo(std::string target);
    Sequence ShowToast(std::string title, std::string text);
};

}  // namespace quorane
