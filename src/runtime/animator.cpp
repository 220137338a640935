/*
 * Turns parameter values into changes on elements: a setter stores the value, finds the looks
 * declared for its name and hands them to apply or showChild, which write the end state at once or
 * add an entry to running_. step then carries the entries forward. running_ holds at most one
 * entry per element, since both drop the old entry first. Entries keep bare Element pointers, so a
 * target must outlive its entry.
 */
#include "runtime/animator.h"

#include <algorithm>

#include "runtime/ui.h"

namespace quorane {
namespace {

// Slow at both ends, with 0 giving 0 and 1 giving 1, so a run ends exactly on its target values. A
// quarter of the time gives 0.0625 * 2.5, about 0.16 of the way.
float smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

void Animator::setBool(const std::string& name, bool value) {
    // Setting a bool plays its look again even when the value stays: a look that starts from a fixed
    // alpha (a reveal) replays; any other look is already where it goes.
    bools_[name] = value;
    if (const ParamLooks* p = looks(name); p && p->kind == ParamLooks::Kind::Bool)
        apply(value ? p->whenTrue : p->whenFalse, p->duration, false);
}

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// Unlike setBool, an unchanged value plays nothing. declare has already stored 0, so a first call
// with 0 on a declared integer shows nothing new; a name not stored yet counts as changed.
void Animator::setInteger(const std::string& name, int value) {
    auto it = ints_.find(name);
    const bool changed = it == ints_.end() || it->second != value;
    ints_[name] = value;
    if (!changed) return;
    if (const ParamLooks* p = looks(name); p && p->kind == ParamLooks::Kind::Int) showChild(*p, value, false);
}

int Animator::getInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::setTrigger(const std::string& name) {
    fired_.push_back(name);
    const ParamLooks* p = looks(name);
    if (!p || p->kind != ParamLooks::Kind::Trigger) return;
    apply(p->whenTrue, p->duration, false);
    // The looks just started hold, then go back to the "off" state.
    for (auto& r : running_) {
        for (const Look& l : p->whenTrue) {
            if (resolve(l.target) == r.target) {
                r.holdLeft = p->hold;
                r.back = p->whenFalse;
            }
        }
    }
}

std::vector<std::string> Animator::takeFired() {
    std::vector<std::string> out;
    out.swap(fired_);
    return out;
}

void Animator::declare(ParamLooks p) {
    if (p.kind == ParamLooks::Kind::Int) ints_.try_emplace(p.name, 0);
    if (p.kind == ParamLooks::Kind::Bool) bools_.try_emplace(p.name, false);
    declared_.push_back(std::move(p));
}

void Animator::copyDeclarationsFrom(const Animator& other) {
    declared_ = other.declared_;
    bools_ = other.bools_;
    ints_ = other.ints_;
}

// The first declaration of a name wins. The pointer leads into declared_, so a later declare may
// leave it dangling.
const ParamLooks* Animator::looks(const std::string& name) const {
    for (auto& p : declared_)
        if (p.name == name) return &p;
    return nullptr;
}

Element* Animator::resolve(const std::string& target) const {
    if (target.empty() || target == ".") return &owner_;
    return owner_.find(target);
}

// Goes in declaration order, so where two parameters set the same thing on one element, the later
// one wins. An autoplay bool is not settled here: it is queued with its duration and plays in the
// following steps.
void Animator::snap() {
    running_.clear();
    for (auto& p : declared_) {
        if (p.kind == ParamLooks::Kind::Bool)
            apply(getBool(p.name) ? p.whenTrue : p.whenFalse, p.autoplay ? p.duration : 0, !p.autoplay);
        if (p.kind == ParamLooks::Kind::Int) showChild(p, getInteger(p.name), true);
        if (p.kind == ParamLooks::Kind::Trigger) apply(p.whenFalse, 0, true);
    }
}

void Animator::apply(const std::vector<Look>& looks, float duration, bool instant) {
    for (const Look& look : looks) {
        Element* target = resolve(look.target);
        if (!target) continue;
        // A new look replaces whatever was running on the same element.
        running_.erase(std::remove_if(running_.begin(), running_.end(),
                                      [&](const Running& r) { return r.target == target; }),
                       running_.end());
        if (instant || duration <= 0) {
            if (look.setsAlpha) target->setAnimAlpha(look.alpha);
            if (look.setsOffset) {
                target->setAnimDx(look.dx);
                target->setAnimDy(look.dy);
            }
            if (look.setsScale) target->setAnimScale(look.scale);
            if (look.setsActive) target->setActive(look.active);
            continue;
        }
        Running r;
        r.target = target;
        // Start values go in before the from fields are read below, so a reveal begins at
        // fromAlpha, while a look without one carries on from where the replaced animation had got
        // to: a fade-out cut short at 0.4 by a look to 1 runs from 0.4 to 1.
        if (look.setsFromAlpha) {
            target->setAnimAlpha(look.fromAlpha);
            target->setActive(true);  // a reveal is seen while it plays
        }
        if (look.setsFromScale) target->setAnimScale(look.fromScale);
        r.setsAlpha = look.setsAlpha, r.fromAlpha = target->animAlpha(), r.toAlpha = look.alpha;
        r.setsOffset = look.setsOffset, r.fromDx = target->animDx(), r.toDx = look.dx;
        r.fromDy = target->animDy(), r.toDy = look.dy;
        r.setsScale = look.setsScale, r.fromScale = target->animScale(), r.toScale = look.scale;
        r.setsActive = look.setsActive, r.activeAtEnd = look.active;
        if (look.setsActive && look.active) target->setActive(true);  // shown from the first moment
        r.duration = duration;
        running_.push_back(std::move(r));
    }
}

void Animator::showChild(const ParamLooks& p, int index, bool instant) {
    Element* holder = p.childrenOf.empty() ? &owner_ : owner_.find(p.childrenOf);
    if (!holder) return;
    std::vector<Look> looks;
    for (std::size_t i = 0; i < holder->children.size(); ++i) {
        Element* c = holder->children[i].get();
        Look l;
        l.target = c->name;
        l.setsActive = true;
        // An index outside the children matches none of them, so all are hidden.
        l.active = int(i) == index;
        l.setsAlpha = true;
        l.alpha = l.active ? 1.f : 0.f;
        if (l.active && !instant) c->setAnimAlpha(0);
        // Children are addressed directly: names may repeat between tabs.
        running_.erase(std::remove_if(running_.begin(), running_.end(),
                                      [&](const Running& r) { return r.target == c; }),
                       running_.end());
        if (instant || p.duration <= 0 || !l.active) {
            c->setActive(l.active);
            c->setAnimAlpha(l.alpha);
            continue;
        }
        c->setActive(true);
        Running r;
        r.target = c;
        r.setsAlpha = true, r.fromAlpha = 0, r.toAlpha = 1;
        r.duration = p.duration;
        running_.push_back(std::move(r));
    }
}

void Animator::step(float dt) {
    std::vector<Look> backLooks;
    float backDuration = 0;
    for (auto it = running_.begin(); it != running_.end();) {
        Running& r = *it;
        if (r.t < r.duration) {
            // Clamped to the duration, so the last step has k = 1 whatever dt is: from 0.24 of
            // 0.25, a dt of 0.1 lands on 0.25.
            r.t = std::min(r.duration, r.t + dt);
            const float k = smooth(r.duration > 0 ? r.t / r.duration : 1.f);
            if (r.setsAlpha) r.target->setAnimAlpha(r.fromAlpha + (r.toAlpha - r.fromAlpha) * k);
            if (r.setsOffset) {
                r.target->setAnimDx(r.fromDx + (r.toDx - r.fromDx) * k);
                r.target->setAnimDy(r.fromDy + (r.toDy - r.fromDy) * k);
            }
            if (r.setsScale) r.target->setAnimScale(r.fromScale + (r.toScale - r.fromScale) * k);
            if (r.t >= r.duration) {
                if (r.setsActive) r.target->setActive(r.activeAtEnd);
                // The steps in between mark only what moves a pixel or a colour step; the end is exact.
                r.target->mark((r.setsOffset ? Change::Layout : Change::None) |
                               (r.setsAlpha || r.setsScale ? Change::Subtree : Change::None));
            }
            ++it;
            continue;
        }
        // Reached from the step after the run ended. holdLeft is -1 unless setTrigger set it, so
        // other entries fall through and are erased here, and animating() stays true for that one
        // extra step.
        if (r.holdLeft > 0) {
            r.holdLeft -= dt;
            if (r.holdLeft <= 0) {
                // The entry stays until apply below replaces it; if no back look names its
                // element, the next step erases it.
                backLooks.insert(backLooks.end(), r.back.begin(), r.back.end());
                backDuration = r.duration;
            }
            ++it;
            continue;
        }
        it = running_.erase(it);
    }
    // Waits until the loop is over because apply erases from and adds to running_, which would
    // invalidate the iterator. Holds that end in the same step share the duration of the last one.
    if (!backLooks.empty()) apply(backLooks, backDuration, false);
}

bool Animator::animating() const { return !running_.empty(); }

}  // namespace quorane
