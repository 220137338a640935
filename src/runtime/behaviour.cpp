#include <cstdlib>

#include "runtime/scenes.h"
#include "runtime/player.h"
#include "runtime/scene_loader.h"

namespace quorane {

double Args::num(std::size_t i, double fallback) const {
    if (i >= list.size()) return fallback;
    const Arg& a = list[i];
    if (a.kind == Arg::Kind::Number) return a.number;
    if (a.kind == Arg::Kind::Bool) return a.boolean ? 1 : 0;
    if (a.kind == Arg::Kind::String) return std::strtod(a.string.c_str(), nullptr);
    return fallback;
}

bool Args::flag(std::size_t i, bool fallback) const {
    if (i >= list.size()) return fallback;
    const Arg& a = list[i];
    if (a.kind == Arg::Kind::Bool) return a.boolean;
    if (a.kind == Arg::Kind::Number) return a.number != 0;
    if (a.kind == Arg::Kind::String) return a.string == "true";
    return fallback;
}

std::string Args::str(std::size_t i, const std::string& fallback) const {
    if (i >= list.size()) return fallback;
    const Arg& a = list[i];
    if (a.kind == Arg::Kind::String) return a.string;
    if (a.kind == Arg::Kind::Number) {
        std::string s = std::to_string(a.number);
        if (a.number == double(long(a.number))) s = std::to_string(long(a.number));
        return s;
    }
    if (a.kind == Arg::Kind::Bool) return a.boolean ? "true" : "false";
    return fallback;
}

Element* Args::element(std::size_t i) const { return i < list.size() ? list[i].element : nullptr; }

Behaviour::~Behaviour() = default;

void Behaviour::startSequence(Sequence sequence) { player_->startSequence(*this, std::move(sequence)); }

void Behaviour::invoke(const std::string& operation, double seconds) {
    player_->invoke(*this, operation, seconds, [this, operation] { callOperation(operation, {}); });
}

void Behaviour::invoke(const std::string& name, double seconds, std::function<void()> fn) {
    player_->invoke(*this, name, seconds, std::move(fn));
}

void Behaviour::cancelInvoke(const std::string& name) { player_->cancelInvoke(*this, name); }

bool Behaviour::isInvoking(const std::string& name) const { return player_->isInvoking(*this, name); }

bool Behaviour::callOperation(const std::string& name, const std::vector<Arg>& args) {
    Reflection r = reflect(*this);
    auto it = r.operations.find(name);
    if (it == r.operations.end()) return false;
    it->second(Args{args});
    return true;
}

std::unique_ptr<Behaviour> BehaviourRegistry::make(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

}  // namespace quorane
