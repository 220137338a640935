#pragma once
// Scenes and the behaviours attached to their elements. One scene (one screen) is loaded at a time; the
// next load destroys every object of the old scene except those marked to survive.
//
// A behaviour is a component class attached to an element: a screen controller, the data hub, a
// translatable label. It lists its fields and operations once, in describe(), so that the scene set-up
// can bind elements and values to the fields by name, controls can call the operations by name, and the
// script driver can reach both. State its code keeps that the script driver shows beside the fields is
// listed apart, in showState().
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/datetime.h"
#include "platform/result.h"
#include "platform/touch.h"
#include "runtime/frame.h"
#include "runtime/operation.h"
#include "runtime/ui.h"

namespace quorane {

namespace platform {
struct Services;
}
class Player;
class Behaviour;

// The visitor a behaviour shows its fields and operations to.
class Reflect {
public:
    virtual ~Reflect() = default;
    // Elements bound by the field's name: an element field takes the first element of that name in the
    // scene, an element-list field every element of that name, in document order.
    virtual void field(const char* name, Element*& ref) = 0;
    virtual void field(const char* name, std::vector<Element*>& refs) = 0;
    // Values supplied by the set-up (or left at their defaults).
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, Color& v) = 0;
    virtual void field(const char* name, nlohmann::json& v) = 0;  // structured set-up data
    // An operation: a method of the behaviour's class (`&Pray::Iniciar`) or a function of the behaviour
    // without captures (`[](Chat& c, const Args& a) { ... }`); see runtime/operation.h.
    template <typename Method>
    void op(const char* name, Method method) {
        if (listsOperations_) operation(name, Operation::of(method));
    }

protected:
    // Only a visitor that asks for them sees the operations: the others need not make them.
    explicit Reflect(bool listsOperations = false) : listsOperations_(listsOperations) {}
    virtual void operation(const char* /*name*/, Operation /*op*/) {}

private:
    bool listsOperations_;
};

// The visitor a behaviour shows the state its code keeps to: values the script driver reads beside the
// fields (`field`, `hub`), that no set-up supplies.
class StateView {
public:
    virtual ~StateView() = default;
    virtual void value(const char* name, std::function<nlohmann::json()> get) = 0;
    // A value of the behaviour, read as it stands when asked.
    template <typename T>
        requires(!std::is_invocable_v<const T&>)
    void value(const char* name, const T& v) {
        value(name, [&v] { return nlohmann::json(v); });
    }
    // A temporary would be gone by then: pass a function that makes the value.
    template <typename T>
        requires(!std::is_invocable_v<const T&>)
    void value(const char* name, const T&& v) = delete;
};

// What app code may ask of the scene system (the runtime's player serves it).
class Scenes {
public:
    virtual ~Scenes() = default;
    virtual platform::Services& services() = 0;
    // Requests a scene change; it takes effect at the end of the current frame, after the frame's step.
    virtual void loadScene(const std::string& name) = 0;
    virtual std::string sceneName() const = 0;
    // Every live behaviour of the loaded scene and of the surviving objects, in creation order.
    virtual std::vector<Behaviour*> behaviours() const = 0;
    virtual std::vector<Element*> findWithTag(const std::string& tag) const = 0;
    virtual Element* findElement(const std::string& name) const = 0;
    // Destroys the element (and its subtree) at the end of the frame; its behaviours stop at once.
    virtual void destroy(Element& element) = 0;
    virtual void dontDestroyOnLoad(Element& element) = 0;
    virtual void setTargetFrameRate(int fps) = 0;
    // Copies `templ` as the last child of `parent`, named `name` (the template's name when empty).
    virtual Element& instantiate(const Element& templ, Element& parent, const std::string& name = {}) = 0;
    // Removes every child of `parent`.
    virtual void clearChildren(Element& parent) = 0;
    virtual int touchCount() const = 0;
    virtual Touch touch(int index) const = 0;
    virtual double time() const = 0;       // frame time since the app started, in seconds
    virtual float deltaTime() const = 0;   // the current frame's time
    virtual long frameCount() const = 0;
    // Asks for a text field to take the keyboard, as if the user had tapped it.
    virtual void focusInput(Element& field) { (void)field; }
    // Where the last tapped control was (canvas pixels), so that a message can be shown clear of it.
    virtual std::optional<Rect> lastTapRect() const { return std::nullopt; }

    template <typename T>
    T* findObjectOfType() const {
        for (Behaviour* b : behaviours())
            if (auto* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }
};

class Behaviour {
public:
    virtual ~Behaviour();
    virtual const char* className() const = 0;

    virtual void describe(Reflect&) {}
    virtual void showState(StateView&) {}
    virtual void awake() {}                   // when the object is created
    virtual void start() {}                   // before the first frame step after creation
    virtual void update(float /*dt*/) {}      // the per-frame step
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    Element& element() const { return *element_; }
    Scenes& scenes() const { return *scenes_; }
    platform::Services& services() const { return scenes_->services(); }

    // Timed sequences and named delayed calls; all end with this behaviour.
    void startSequence(Sequence sequence);
    void invoke(const std::string& operation, double seconds);  // an operation of this behaviour, by name
    void invoke(const std::string& name, double seconds, std::function<void()> fn);
    void cancelInvoke(const std::string& name);
    bool isInvoking(const std::string& name) const;

    // The operations of this behaviour's class, and one of them by name (null when there is none).
    const OperationTable& operations();
    const Operation* operation(std::string_view name) { return operations().find(name); }
    // Runs an operation of this behaviour by name; an error when there is none or it cannot take `args`.
    Result<void> callOperation(std::string_view name, const std::vector<Arg>& args);

private:
    friend class Player;
    const OperationTable* operations_ = nullptr;
    Element* element_ = nullptr;
    Scenes* scenes_ = nullptr;
    Player* player_ = nullptr;
    bool started_ = false;
};

#define QUORANE_BEHAVIOUR(Name)                                  \
public:                                                          \
    static constexpr const char* kClassName = #Name;             \
    const char* className() const override { return kClassName; }

// Makes behaviours by class name; the app registers its classes once at start.
class BehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    template <typename T>
    void add() {
        factories_[T::kClassName] = [] { return std::make_unique<T>(); };
    }
    void add(const std::string& name, Factory f) { factories_[name] = std::move(f); }
    std::unique_ptr<Behaviour> make(const std::string& name) const;
    bool has(const std::string& name) const { return factories_.count(name) != 0; }

private:
    std::map<std::string, Factory> factories_;
};

template <typename T>
T* Element::behaviour() const {
    for (auto& b : behaviours)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

}  // namespace quorane
