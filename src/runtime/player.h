#pragma once
// The player: runs scenes, their behaviours, sequences, delayed calls and animators, one frame at a time.
// It is platform-independent; a backend feeds it frame times and touches and draws its element tree.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scenes.h"
#include "platform/services.h"
#include "runtime/layout.h"
#include "runtime/scene_loader.h"

namespace quorane {

class Player final : public Scenes {
public:
    Player(platform::Services& services, const BehaviourRegistry& registry, SceneLibrary& library);
    ~Player() override;

    // Scenes
    platform::Services& services() override { return services_; }
    void loadScene(const std::string& name) override;
    std::string sceneName() const override { return sceneName_; }
    std::vector<Behaviour*> behaviours() const override;
    std::vector<Element*> findWithTag(const std::string& tag) const override;
    Element* findElement(const std::string& name) const override;
    void destroy(Element& element) override;
    void dontDestroyOnLoad(Element& element) override;
    void setTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    Element& instantiate(const Element& templ, Element& parent, const std::string& name = {}) override;
    void clearChildren(Element& parent) override;
    int touchCount() const override { return int(touches_.size()); }
    Touch touch(int index) const override;
    double time() const override { return time_; }
    float deltaTime() const override { return deltaTime_; }
    long frameCount() const override { return frameCount_; }
    void focusInput(Element& field) override { focusRequest_ = &field; }
    std::optional<Rect> lastTapRect() const override { return lastTap_; }
    // The field that app code asked to focus since the backend last took the request (none after a load).
    Element* focusRequest() const { return focusRequest_; }
    void clearFocusRequest() { focusRequest_ = nullptr; }

    // Driving side (backends and the script driver).
    // Loads the first scene at once (its objects wake) — the app's launch.
    Result<void> launch(const std::string& firstScene);
    // One frame: touches, starts, per-frame steps, sequences, delayed calls, animators, the pending scene load.
    void frame(float dt, std::vector<Touch> touches = {});
    void setApplicationPaused(bool paused);
    // A tap on a control, as the touch dispatcher or the script driver finds it.
    void tapElement(Element& element);
    void changeInput(Element& element, const std::string& text);
    void endEditInput(Element& element);

    int targetFrameRate() const { return targetFrameRate_; }
    Element* sceneRoot() const { return sceneRoot_.get(); }
    const std::vector<std::unique_ptr<Element>>& persistentRoots() const { return persistent_; }
    Behaviour* controller() const { return controller_; }
    // Errors met while loading or binding scenes, and by controls bound to missing operations.
    const std::vector<std::string>& problems() const { return problems_; }
    void setTextMeasurer(TextMeasurer m) {
        textMeasurer_ = std::move(m);
        if (sceneRoot_) invalidateLayout(*sceneRoot_);
    }
    // Lays out the element tree into canvas rectangles (done every frame, for what changed; call after
    // changes to read rects).
    void layout();
    // The topmost visible element that catches touches at a canvas point (null when none).
    Element* hitTest(float x, float y) const;
    // The innermost visible scroll container at a canvas point that no catcher above it covers.
    Element* scrollContainerAt(float x, float y) const;
    // Whether a visible element that catches touches covers the centre of `element` from above.
    Element* coveredBy(const Element& element) const;
    // True while animations run or sequences wait on time: the backend may sleep otherwise.
    bool busy() const;

    // Scheduler, for behaviours.
    void startSequence(Behaviour& owner, Sequence sequence);
    void invoke(Behaviour& owner, const std::string& name, double seconds, std::function<void()> fn);
    void cancelInvoke(Behaviour& owner, const std::string& name);
    bool isInvoking(const Behaviour& owner, const std::string& name) const;

private:
    struct Running {
        Behaviour* owner;
        Sequence::Handle handle;
        double resumeAt = 0;
        bool done = false;
    };
    struct Delayed {
        Behaviour* owner;
        std::string name;
        double at;
        std::function<void()> fn;
        long id;
        bool cancelled = false;
    };

    void resume(Running& r);
    // Runs a control's bound operation: the binding's own arguments, then `extra`.
    void callBinding(const Binding& binding, Element& control, std::vector<Arg> extra);
    void applyPendingLoad();
    void sweepDestroyed();
    void stopBehaviour(Behaviour& b);
    void wake(Element& root);
    void checkBindings(const std::string& scene);
    // The behaviour a control's binding calls: the scene's controller, or the first live one of the named class.
    Behaviour* bindingTarget(const Binding& binding) const;
    void collectBehaviours(Element& e, std::vector<Behaviour*>& out) const;
    void findAnimators();
    void dispatchTouches();
    bool stillPressed() const;

    platform::Services& services_;
    const BehaviourRegistry& registry_;
    SceneLibrary& library_;
    std::unique_ptr<Element> sceneRoot_;
    std::vector<std::unique_ptr<Element>> persistent_;
    std::string sceneName_;
    Behaviour* controller_ = nullptr;
    std::optional<std::string> pendingLoad_;
    std::vector<std::unique_ptr<Running>> running_;
    std::vector<Delayed> delayed_;
    long nextDelayedId_ = 0;
    std::vector<Touch> touches_;
    std::vector<Touch> previousTouches_;
    Element* pressed_ = nullptr;  // the control a touch began on
    // What the control was when the touch began: its serial, and its name and its ancestors' names. A row of
    // a long list recycled for another entry meanwhile (renamed), or an element made where a gone one was,
    // is no longer the control the finger went down on.
    int pressedSerial_ = 0;
    std::vector<std::string> pressedNames_;
    Element* dragging_ = nullptr; // the scroll container being dragged
    float dragLastY_ = 0;
    float dragDistance_ = 0;
    double time_ = 0;
    float deltaTime_ = 0;
    long frameCount_ = 0;
    Element* focusRequest_ = nullptr;
    std::optional<Rect> lastTap_;
    int targetFrameRate_ = 60;
    bool inFrame_ = false;
    std::vector<std::string> problems_;
    int serial_ = 0;
    // What the frame visits, kept as the tree changes rather than found by walking it: the behaviours of
    // the scene and of the surviving objects (creation order), the elements with animators, and the
    // elements destroyed since the last sweep.
    std::vector<Behaviour*> sceneBehaviours_, persistentBehaviours_;
    std::vector<Element*> animated_;
    long animatorsMade_ = -1;
    std::vector<Element*> doomed_;
    TextMeasurer textMeasurer_ = estimateTextHeight();
};

}  // namespace quorane
