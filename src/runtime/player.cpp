#include "runtime/player.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "runtime/animator.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "runtime/particles.h"

namespace quorane {
namespace {

// time_ is a sum of float steps, so a wait could otherwise miss its frame by a rounding error.
constexpr double kTimeEpsilon = 1e-7;
constexpr float kTapSlop = 24;  // canvas pixels a finger may move and still tap

// Visits a parent before its children. fn must not add to or remove from the child lists being
// walked.
void forEach(Element& e, const std::function<void(Element&)>& fn) {
    fn(e);
    for (auto& c : e.children) forEach(*c, fn);
}

}  // namespace

Player::Player(platform::Services& services, const BehaviourRegistry& registry, SceneLibrary& library)
    : services_(services), registry_(registry), library_(library) {}

Player::~Player() {
    // Coroutine frames go first because their locals may refer to elements. The onDestroy calls
    // then run while the whole tree still exists.
    for (auto& r : running_)
        if (r->handle) r->handle.destroy();
    running_.clear();
    delayed_.clear();
    std::vector<Behaviour*> all = behaviours();
    for (Behaviour* b : all) b->onDestroy();
    sceneRoot_.reset();
    persistent_.clear();
}

// ---- Scene set-up and switching ----------------------------------------------------------------------

Result<void> Player::launch(const std::string& firstScene) {
    pendingLoad_ = firstScene;
    applyPendingLoad();
    // A failed load leaves no root, and its reason is the last entry of problems_.
    if (!sceneRoot_) return Error{problems_.empty() ? "the first scene did not load" : problems_.back()};
    layout();
    return {};
}

// Only records the request, so a behaviour may call it in the middle of its own step. A later call
// before the switch replaces the earlier one.
void Player::loadScene(const std::string& name) { pendingLoad_ = name; }

void Player::applyPendingLoad() {
    // Destruction stays deferred while objects wake: an object may destroy itself in its awake step.
    const bool wasInFrame = inFrame_;
    inFrame_ = true;
    // Loops because an awake or start step may itself ask for another scene.
    while (pendingLoad_) {
        const std::string name = *pendingLoad_;
        // Cleared before anything runs, so that a request made while this scene wakes is kept for
        // the next turn.
        pendingLoad_.reset();
        focusRequest_ = nullptr;
        lastTap_.reset();
        // The new scene is built before the old one is touched: if this fails, the current scene
        // stays in place.
        auto instance = library_.instantiate(name, registry_, services_.audio);
        if (!instance) {
            problems_.push_back(instance.error());
            if (services_.log) services_.log->line("Erro: " + instance.error());
            break;
        }
        // Every object of the old scene goes, except those marked to survive.
        if (sceneRoot_) {
            std::vector<Behaviour*> old;
            collectBehaviours(*sceneRoot_, old);
            // Every behaviour is stopped before the first onDestroy runs, and the elements are
            // still alive for all of those calls.
            for (Behaviour* b : old) stopBehaviour(*b);
            for (Behaviour* b : old) b->onDestroy();
            // Frees the stopped sequences and empties doomed_ before the root goes, since both may
            // point into the old tree.
            sweepDestroyed();
            sceneRoot_.reset();
            sceneBehaviours_.clear();
            animated_.clear();
            animatorsMade_ = -1;
        }
        controller_ = nullptr;
        sceneName_ = name;
        sceneRoot_ = std::move(instance->root);
        for (auto& p : instance->problems) problems_.push_back("scene \"" + name + "\": " + p);
        forEach(*sceneRoot_, [this](Element& e) { e.serial = ++serial_; });
        for (auto& p : instance->behaviours) sceneBehaviours_.push_back(p.behaviour);
        // Makes findAnimators scan the new tree instead of relying on its count.
        animatorsMade_ = -1;
        // All behaviours are bound before any of them wakes, so one that reaches for another in
        // awake finds its fields already set.
        for (auto& p : instance->behaviours) {
            p.behaviour->element_ = p.element;
            p.behaviour->scenes_ = this;
            p.behaviour->player_ = this;
            bindBehaviour(*p.behaviour, *sceneRoot_, p.values, problems_);
            // The first behaviour of the controller class in document order wins.
            if (!controller_ && instance->controllerClass == p.behaviour->className()) controller_ = p.behaviour;
        }
        if (!instance->controllerClass.empty() && !controller_)
            problems_.push_back("scene \"" + name + "\": no behaviour of the controller class \"" +
                                instance->controllerClass + "\"");
        checkBindings(name);
        forEach(*sceneRoot_, [](Element& e) {
            if (e.animator) e.animator->snap();
        });
        // Objects wake in document order, then start, before the new scene is first drawn; their first
        // frame step comes with the next frame.
        for (auto& p : instance->behaviours)
            if (!p.element->destroyed) p.behaviour->awake();
        // The element can still be read here even if it was destroyed while waking, because the
        // sweep comes after both loops. Behaviours that are not in this list start with the next
        // frame.
        for (auto& p : instance->behaviours) {
            if (p.element->destroyed || p.behaviour->started_) continue;
            p.behaviour->started_ = true;
            p.behaviour->start();
        }
        sweepDestroyed();
        findAnimators();
        layout();
    }
    // Restored rather than set to false, since the caller may itself be inside a frame.
    inFrame_ = wasInFrame;
}

// Every control's operation must exist when the scene loads, not only when it is first tapped, and take
// what the control gives it: as many arguments, of kinds it can use, and the elements they name.
void Player::checkBindings(const std::string& scene) {
    for (Behaviour* b : sceneBehaviours_)
        for (const std::string& p : b->operations().problems()) problems_.push_back("scene \"" + scene + "\": " + p);
    auto check = [&](const Element& e, const Binding& b, const char* kind, bool trailingText) {
        if (b.empty()) return;
        Behaviour* target = bindingTarget(b);
        const std::string where = "scene \"" + scene + "\": control \"" + e.path() + "\" (" + kind + ")";
        if (!target) {
            problems_.push_back(where + ": no behaviour " + (b.target.empty() ? "controller" : b.target) +
                                " for " + b.op);
            return;
        }
        const Operation* op = target->operation(b.op);
        if (!op) {
            problems_.push_back(where + ": " + target->className() + " has no operation " + b.op);
            return;
        }
        if (std::string why = op->mismatch(b.args, trailingText); !why.empty()) {
            problems_.push_back(where + ": " + target->className() + "." + b.op + " " + why);
            return;
        }
        for (const Arg& a : b.args)
            if (a.kind == Arg::Kind::Element && !a.string.empty() && !findElement(a.string))
                problems_.push_back(where + ": no element named \"" + a.string + "\" for @" + a.string);
    };
    forEach(*sceneRoot_, [&](Element& e) {
        check(e, e.onTap(), "on-tap", false);
        check(e, e.onChange(), "on-change", true);
        check(e, e.onEndEdit(), "on-end-edit", true);
    });
}

Behaviour* Player::bindingTarget(const Binding& b) const {
    if (b.target.empty()) return controller_;
    for (const auto* list : {&persistentBehaviours_, &sceneBehaviours_})
        for (Behaviour* beh : *list)
            if (!beh->element().destroyed && b.target == beh->className()) return beh;
    return nullptr;
}

void Player::collectBehaviours(Element& e, std::vector<Behaviour*>& out) const {
    // Skips the whole subtree, which is sound because destroy marks every descendant too.
    if (e.destroyed) return;
    for (auto& b : e.behaviours) out.push_back(b.get());
    for (auto& c : e.children) collectBehaviours(*c, out);
}

// Lists persistent behaviours before those of the scene. The result is a separate list, so callers
// can loop over it while behaviours are added or destroyed.
std::vector<Behaviour*> Player::behaviours() const {
    std::vector<Behaviour*> out;
    out.reserve(persistentBehaviours_.size() + sceneBehaviours_.size());
    for (Behaviour* b : persistentBehaviours_)
        if (!b->element().destroyed) out.push_back(b);
    for (Behaviour* b : sceneBehaviours_)
        if (!b->element().destroyed) out.push_back(b);
    return out;
}

// Unlike findElement, this lists persistent elements first. Hidden elements are included.
std::vector<Element*> Player::findWithTag(const std::string& tag) const {
    std::vector<Element*> out;
    auto visit = [&](Element& root) {
        forEach(root, [&](Element& e) {
            if (!e.destroyed && e.hasTag(tag)) out.push_back(&e);
        });
    };
    for (auto& p : persistent_) visit(*p);
    if (sceneRoot_) visit(*sceneRoot_);
    return out;
}

Element* Player::findElement(const std::string& name) const {
    // The scene takes precedence over persistent objects when both hold an element of this name.
    if (sceneRoot_)
        if (Element* e = sceneRoot_->find(name)) return e;
    for (auto& p : persistent_)
        if (Element* e = p->find(name)) return e;
    return nullptr;
}

void Player::stopBehaviour(Behaviour& b) {
    for (auto& r : running_)
        if (r->owner == &b) r->done = true;  // the frame is freed at the sweep, never while it runs
    // Only marked, because frame may be walking delayed_ at this moment.
    for (auto& d : delayed_)
        if (d.owner == &b) d.cancelled = true;
}

void Player::destroy(Element& element) {
    if (element.destroyed) return;
    element.mark(Change::Subtree);  // it draws nothing from now on
    forEach(element, [this](Element& e) {
        e.destroyed = true;
        for (auto& b : e.behaviours) stopBehaviour(*b);
    });
    forEach(element, [](Element& e) {
        for (auto& b : e.behaviours) b->onDestroy();
    });
    if (pressed_ && pressed_->destroyed) pressed_ = nullptr;
    if (dragging_ && dragging_->destroyed) dragging_ = nullptr;
    doomed_.push_back(&element);
    if (!inFrame_) sweepDestroyed();
}

void Player::sweepDestroyed() {
    // Finished or orphaned sequences first: their frames may refer to the elements about to go.
    for (auto it = running_.begin(); it != running_.end();) {
        if ((*it)->done) {
            if ((*it)->handle) (*it)->handle.destroy();
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.cancelled; }),
                   delayed_.end());
    if (doomed_.empty()) return;
    // Only the subtrees destroyed since the last sweep go; each parent is pruned once, however many of
    // its children go.
    auto gone = [](Behaviour* b) { return b->element().destroyed; };
    std::erase_if(sceneBehaviours_, gone);
    std::erase_if(persistentBehaviours_, gone);
    std::erase_if(animated_, [](Element* e) { return e->destroyed; });
    std::vector<Element*> parents;
    bool roots = false;
    for (Element* d : doomed_) {
        bool inside = false;  // it goes with a destroyed ancestor
        for (Element* a = d->parent; a && !inside; a = a->parent) inside = a->destroyed;
        if (inside) continue;
        if (d->parent) {
            if (!d->parent->destroyed && std::find(parents.begin(), parents.end(), d->parent) == parents.end())
                parents.push_back(d->parent);
        } else {
            roots = true;
        }
    }
    doomed_.clear();
    for (Element* p : parents) p->dropDestroyedChildren();
    if (roots)
        std::erase_if(persistent_, [](const std::unique_ptr<Element>& e) { return e->destroyed; });
}

// Moves the element out of its tree to become a root of its own. Nothing happens if it is already
// a persistent root or has no parent.
void Player::dontDestroyOnLoad(Element& element) {
    for (auto& p : persistent_)
        if (p.get() == &element) return;
    if (!element.parent) return;
    persistent_.push_back(element.parent->remove(&element));
    // Its behaviours now belong to the surviving objects.
    std::vector<Behaviour*> moved;
    collectBehaviours(element, moved);
    std::erase_if(sceneBehaviours_,
                  [&](Behaviour* b) { return std::find(moved.begin(), moved.end(), b) != moved.end(); });
    // Rebuilt instead of appended to: an element taken from inside another persistent tree has its
    // behaviours in this list already, and they would be listed twice.
    persistentBehaviours_.clear();
    for (auto& p : persistent_) collectBehaviours(*p, persistentBehaviours_);
}

Element& Player::instantiate(const Element& templ, Element& parent, const std::string& name) {
    const long madeBefore = Animator::made();
    std::unique_ptr<Element> copy = templ.cloneTree();
    if (!name.empty()) copy->name = name;
    forEach(*copy, [this](Element& e) {
        e.serial = ++serial_;
        if (e.animator) e.animator->snap();
        if (e.animator || e.particles()) animated_.push_back(&e);
    });
    if (animatorsMade_ == madeBefore) animatorsMade_ = Animator::made();  // nothing else to look for
    Element& added = parent.add(std::move(copy));
    return added;
}

void Player::clearChildren(Element& parent) {
    const bool wasInFrame = inFrame_;
    inFrame_ = true;  // keep the children in place while they are marked
    for (auto& c : parent.children) destroy(*c);
    inFrame_ = wasInFrame;
    // Within a frame the children stay in the list, marked as destroyed, until the frame's sweep.
    // Outside one they are all freed here in a single pass.
    if (!inFrame_) sweepDestroyed();
}

Touch Player::touch(int index) const {
    // An index out of range gives a default Touch instead of failing.
    if (index < 0 || index >= int(touches_.size())) return {};
    return touches_[std::size_t(index)];
}

// ---- The frame ---------------------------------------------------------------------------------------

void Player::frame(float dt, std::vector<Touch> touches) {
    inFrame_ = true;
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;
    touches_ = std::move(touches);
    // Touches are hit-tested against the tree as it stands now (it may have changed since the last frame).
    if (!touches_.empty()) {
        layout();
        dispatchTouches();
    }

    // Behaviours created since the last frame start before anyone's step.
    for (Behaviour* b : behaviours()) {
        if (!b->started_ && !b->element().destroyed) {
            b->started_ = true;
            b->start();
        }
    }
    for (Behaviour* b : behaviours())
        if (b->started_ && !b->element().destroyed && b->element().visible()) b->update(dt);

    // Sequences whose wait is over. Sequences started during this pass already ran their first steps.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count && i < running_.size(); ++i) {
        Running& r = *running_[i];
        if (r.done) continue;
        Sequence::promise_type& p = r.handle.promise();
        bool ready = false;
        switch (p.wait.kind) {
            case SequenceWait::Kind::Seconds: ready = time_ + kTimeEpsilon >= r.resumeAt; break;
            case SequenceWait::Kind::Frame: ready = true; break;
            case SequenceWait::Kind::Until: ready = p.wait.until && p.wait.until(); break;
            case SequenceWait::Kind::None: ready = true; break;
        }
        if (ready) resume(r);
    }

    // Delayed calls that are due, earliest first.
    for (;;) {
        Delayed* next = nullptr;
        for (auto& d : delayed_)
            if (!d.cancelled && d.at <= time_ + kTimeEpsilon && (!next || d.at < next->at)) next = &d;
        if (!next) break;
        next->cancelled = true;
        std::function<void()> fn = std::move(next->fn);
        fn();
    }

    findAnimators();
    for (std::size_t i = 0; i < animated_.size(); ++i) {
        Element& e = *animated_[i];
        if (e.animator) e.animator->step(dt);
        if (e.particles() && !e.destroyed) e.particles()->step(dt, e.rect.w, e.rect.h);
    }

    sweepDestroyed();
    inFrame_ = false;
    applyPendingLoad();
    sweepDestroyed();
    layout();
    previousTouches_ = touches_;
}

// The elements with animators or particle effects, found again only when an animator was made outside a scene
// load or a copy
// (a screen may give an element one of its own).
void Player::findAnimators() {
    if (animatorsMade_ == Animator::made()) return;
    animatorsMade_ = Animator::made();
    animated_.clear();
    auto visit = [this](Element& root) {
        forEach(root, [this](Element& e) {
            if ((e.animator || e.particles()) && !e.destroyed) animated_.push_back(&e);
        });
    };
    if (sceneRoot_) visit(*sceneRoot_);
    for (auto& p : persistent_) visit(*p);
}

void Player::setApplicationPaused(bool paused) {
    // Reaches behaviours on hidden elements as well, unlike update.
    for (Behaviour* b : behaviours()) b->onApplicationPause(paused);
}

bool Player::busy() const {
    if (pendingLoad_) return true;
    for (auto& d : delayed_)
        if (!d.cancelled) return true;
    for (auto& r : running_)
        if (!r->done) return true;
    for (Element* e : animated_)
        if (!e->destroyed && ((e->animator && e->animator->animating()) || (e->particles() && e->particles()->isPlaying())))
            return true;
    return false;
}

// ---- Sequences and delayed calls ---------------------------------------------------------------------

void Player::startSequence(Behaviour& owner, Sequence sequence) {
    // Takes the coroutine over from the Sequence. From here the Running entry owns it, and its
    // frame is freed by the sweep or the destructor.
    Sequence::Handle h = sequence.release();
    if (!h) return;
    auto r = std::make_unique<Running>();
    r->owner = &owner;
    r->handle = h;
    Running& ref = *r;
    // Listed before its first step, so that a sequence which destroys its own owner at once is
    // found and marked by stopBehaviour.
    running_.push_back(std::move(r));
    // Runs immediately up to the first wait, inside the caller's step.
    resume(ref);
}

void Player::resume(Running& r) {
    Sequence::Handle h = r.handle;
    // Clears the previous wait, so that an old one cannot be read again after the body suspends.
    h.promise().wait = {};
    h.resume();
    if (h.done()) {
        r.done = true;
        return;
    }
    const SequenceWait& w = h.promise().wait;
    // Counted from the current frame's time: a wait of 0.5 reached at time_ 2.0 is over at 2.5.
    if (w.kind == SequenceWait::Kind::Seconds) r.resumeAt = time_ + w.seconds;
}

void Player::invoke(Behaviour& owner, const std::string& name, double seconds, std::function<void()> fn) {
    // A negative delay counts as zero.
    delayed_.push_back({&owner, name, time_ + std::max(0.0, seconds), std::move(fn), ++nextDelayedId_, false});
}

// Cancels every pending call of this name for the owner, and leaves other owners' calls alone.
void Player::cancelInvoke(Behaviour& owner, const std::string& name) {
    for (auto& d : delayed_)
        if (d.owner == &owner && d.name == name) d.cancelled = true;
}

bool Player::isInvoking(const Behaviour& owner, const std::string& name) const {
    for (auto& d : delayed_)
        if (!d.cancelled && d.owner == &owner && d.name == name) return true;
    return false;
}

// ---- Controls ----------------------------------------------------------------------------------------

void Player::tapElement(Element& element) {
    if (!element.interactable() || element.destroyed || element.onTap().empty()) return;
    lastTap_ = element.rect;
    callBinding(element.onTap(), element, {});
}

void Player::callBinding(const Binding& b, Element& control, std::vector<Arg> extra) {
    std::vector<Arg> args = b.args;
    for (Arg& a : args) {
        if (a.kind != Arg::Kind::Element) continue;
        if (a.string.empty()) a.element = &control;  // @self
        else a.element = findElement(a.string);
    }
    for (Arg& a : extra) args.push_back(std::move(a));
    Behaviour* target = bindingTarget(b);
    const Operation* op = target ? target->operation(b.op) : nullptr;
    std::string msg;
    if (!op)
        msg = "control \"" + control.name + "\": no operation " + (b.target.empty() ? std::string() : b.target + ".") +
              b.op;
    else if (auto called = op->call(*target, args); !called)
        msg = "control \"" + control.name + "\": " + target->className() + "." + b.op + " " + called.error();
    if (msg.empty()) return;
    problems_.push_back(msg);
    if (services_.log) services_.log->line(msg);
}

void Player::changeInput(Element& element, const std::string& text) {
    std::string t = text;
    if (element.characterLimit() > 0) {
        // Cut at a character boundary (UTF-8).
        std::size_t chars = 0, i = 0;
        for (; i < t.size(); ++i)
            if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && ++chars > std::size_t(element.characterLimit())) break;
        t.resize(i);
    }
    element.setText(t);
    if (!element.onChange().empty()) callBinding(element.onChange(), element, {Arg::str(t)});
}

void Player::endEditInput(Element& element) {
    if (!element.onEndEdit().empty()) callBinding(element.onEndEdit(), element, {Arg::str(element.text())});
}

namespace {

// The last catcher in drawing order under the point. A subtree whose extent does not hold the point has
// nothing there (a scroll container's extent is its own rect, which clips its content).
void hitVisit(Element& e, float x, float y, Element*& found) {
    if (!e.active() || e.destroyed || e.animAlpha() * e.alpha() <= 0.01f) return;
    if (e.layoutCache.valid && !e.extent.contains(x, y)) return;
    if (e.blocksTouches() && e.rect.contains(x, y)) found = &e;
    for (auto& c : e.children) hitVisit(*c, x, y, found);
}

void scrollVisit(Element& e, float x, float y, Element*& found) {
    if (!e.active() || e.destroyed || !e.rect.contains(x, y)) return;
    if (e.scrollable()) found = &e;
    for (auto& c : e.children)
        if (!c->layoutCache.valid || c->extent.contains(x, y)) scrollVisit(*c, x, y, found);
}

}  // namespace

Element* Player::hitTest(float x, float y) const {
    Element* found = nullptr;
    // Searches the scene tree only; persistent elements are not part of hit testing.
    if (sceneRoot_) hitVisit(*sceneRoot_, x, y, found);
    return found;
}

Element* Player::scrollContainerAt(float x, float y) const {
    Element* found = nullptr;
    if (sceneRoot_) scrollVisit(*sceneRoot_, x, y, found);
    // A catcher above the container (a panel, the veil) keeps the drag from it.
    if (found) {
        Element* top = hitTest(x, y);
        // With no catcher under the point the container is accepted. Otherwise the topmost catcher
        // must be the container or lie within it.
        bool inside = !top;
        for (Element* e = top; e; e = e->parent) inside = inside || e == found;
        if (!inside) return nullptr;
    }
    return found;
}

Element* Player::coveredBy(const Element& element) const {
    // Tests only the centre, so a control covered just at its edges counts as uncovered.
    const float cx = element.rect.x + element.rect.w / 2, cy = element.rect.y + element.rect.h / 2;
    Element* top = hitTest(cx, cy);
    if (!top) return nullptr;
    // Covered when the topmost catcher is neither the control nor inside it.
    for (const Element* e = top; e; e = e->parent)
        if (e == &element) return nullptr;
    for (const Element* e = &element; e; e = e->parent)
        if (e == top) return nullptr;  // a catcher that holds the control (a panel behind a button)
    return top;
}

// The control a touch began on is the one it ends on: the same element, showing the same entry (a row of a
// long list recycled while the finger was down shows another one, and the tap goes nowhere).
bool Player::stillPressed() const {
    if (!pressed_ || pressed_->serial != pressedSerial_) return false;
    std::size_t i = 0;
    for (const Element* e = pressed_; e; e = e->parent, ++i)
        if (i >= pressedNames_.size() || e->name != pressedNames_[i]) return false;
    return i == pressedNames_.size();
}

void Player::dispatchTouches() {
    for (const Touch& t : touches_) {
        if (t.fingerId != 0) continue;
        if (t.phase == TouchPhase::Began) {
            pressed_ = nullptr;
            dragging_ = nullptr;
            dragDistance_ = 0;
            dragLastY_ = t.y;
            for (Element* e = hitTest(t.x, t.y); e; e = e->parent)
                if (e->isButton() || e->isInput()) {
                    pressed_ = e;
                    break;
                }
            pressedNames_.clear();
            if (pressed_) {
                pressedSerial_ = pressed_->serial;
                for (const Element* e = pressed_; e; e = e->parent) pressedNames_.push_back(e->name);
            }
            // A drag scrolls the innermost scroll container under the finger, whatever lies on top in it.
            dragging_ = scrollContainerAt(t.x, t.y);
        } else if (t.phase == TouchPhase::Moved) {
            const float dy = t.y - dragLastY_;
            dragLastY_ = t.y;
            dragDistance_ += std::fabs(dy);
            if (dragging_) dragging_->setScrollY(dragging_->scrollY() - dy);
            if (dragDistance_ > kTapSlop) pressed_ = nullptr;
        } else if (t.phase == TouchPhase::Ended) {
            Element* under = hitTest(t.x, t.y);
            bool inside = false;
            for (Element* e = under; e; e = e->parent)
                if (e == pressed_) inside = true;
            if (pressed_ && inside && pressed_->isButton() && stillPressed()) tapElement(*pressed_);
            pressed_ = nullptr;
            dragging_ = nullptr;
        }
    }
}

}  // namespace quorane
