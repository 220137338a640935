#pragma once
// Animators with named bool, integer and trigger parameters. The app only sets parameters; the scene
// set-up says what each value looks like (a fade, a slide, a panel shown or hidden, one child of several
// shown by an integer), and the runtime plays it on the frame's time.
#include <map>
#include <string>
#include <vector>

namespace quorane {

struct Element;

// One look: the state of one target element for one parameter value.
struct Look {
    std::string target;       // element name under the animator's element; empty: the element itself
    bool setsActive = false;
    bool active = true;
    bool setsAlpha = false;
    float alpha = 1;
    bool setsFromAlpha = false;  // the look starts from this alpha each time it plays (a reveal)
    float fromAlpha = 0;
    bool setsFromScale = false;
    float fromScale = 1;
    bool setsOffset = false;
    float dx = 0, dy = 0;
    bool setsScale = false;
    float scale = 1;
    friend bool operator==(const Look&, const Look&) = default;
};

struct ParamLooks {
    std::string name;
    enum class Kind { Bool, Int, Trigger } kind = Kind::Bool;
    float duration = 0.25f;
    std::vector<Look> whenTrue, whenFalse;  // bools
    std::string childrenOf;                 // ints: show child i of this element (or of the animator's)
    float hold = 2.0f;                      // triggers: how long the "on" look holds before it goes back
    bool autoplay = false;                  // bools: the initial value's look plays when the scene opens
    friend bool operator==(const ParamLooks&, const ParamLooks&) = default;
};

class Animator {
public:
    explicit Animator(Element& owner) : owner_(owner) { ++made_; }
    // How many animators were ever made: the player looks for new ones when it changes.
    static long made() { return made_; }

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;
    void setTrigger(const std::string& name);

    const std::map<std::string, bool>& bools() const { return bools_; }
    const std::map<std::string, int>& ints() const { return ints_; }
    // Triggers fired since the last call.
    std::vector<std::string> takeFired();

    // Set-up side.
    void declare(ParamLooks looks);
    const std::vector<ParamLooks>& declared() const { return declared_; }
    void initBool(const std::string& name, bool value) { bools_[name] = value; }
    void initInt(const std::string& name, int value) { ints_[name] = value; }
    // Puts every look in its final state at once (scene load).
    void snap();
    // Advances running animations by dt seconds.
    void step(float dt);
    bool animating() const;
    void copyDeclarationsFrom(const Animator& other);

private:
    static inline long made_ = 0;
    struct Running {
        Element* target = nullptr;
        float fromAlpha = 1, toAlpha = 1, fromDx = 0, toDx = 0, fromDy = 0, toDy = 0, fromScale = 1, toScale = 1;
        bool setsAlpha = false, setsOffset = false, setsScale = false;
        bool activeAtEnd = true, setsActive = false;
        float t = 0, duration = 0;
        float holdLeft = -1;  // triggers: seconds to hold before going back
        std::vector<Look> back;
    };
    void apply(const std::vector<Look>& looks, float duration, bool instant);
    void showChild(const ParamLooks& p, int index, bool instant);
    Element* resolve(const std::string& target) const;
    const ParamLooks* looks(const std::string& name) const;

    Element& owner_;
    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::vector<std::string> fired_;
    std::vector<ParamLooks> declared_;
    std::vector<Running> running_;
};

}  // namespace quorane
