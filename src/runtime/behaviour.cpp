/*
 * Gives a behaviour its timers, sequences and named operations: timed work is handed to the player
 * under this behaviour, and operations are found by name, with a failure turned into a message
 * that names the class. player_ must be set before any timer or sequence call.
 */
#include "runtime/scenes.h"
#include "runtime/player.h"
#include "runtime/scene_loader.h"

namespace quorane {

Behaviour::~Behaviour() = default;

void Behaviour::startSequence(Sequence sequence) { player_->startSequence(*this, std::move(sequence)); }

void Behaviour::invoke(const std::string& operation, double seconds) {
    // The name is looked up only when the time comes, and the Result is dropped, so a wrong name
    // raises no error here.
    player_->invoke(*this, operation, seconds, [this, operation] { (void)callOperation(operation, {}); });
}

void Behaviour::invoke(const std::string& name, double seconds, std::function<void()> fn) {
    player_->invoke(*this, name, seconds, std::move(fn));
}

void Behaviour::cancelInvoke(const std::string& name) { player_->cancelInvoke(*this, name); }

bool Behaviour::isInvoking(const std::string& name) const { return player_->isInvoking(*this, name); }

const OperationTable& Behaviour::operations() {
    if (!operations_) operations_ = &OperationTable::of(*this);
    return *operations_;
}

Result<void> Behaviour::callOperation(std::string_view name, const std::vector<Arg>& args) {
    const Operation* op = operation(name);
    if (!op) return Error{std::string(className()) + " has no operation \"" + std::string(name) + "\""};
    if (auto called = op->call(*this, args); !called)
        return Error{std::string(className()) + "." + std::string(name) + " " + called.error()};
    return {};
}

std::unique_ptr<Behaviour> BehaviourRegistry::make(const std::string& name) const {
    auto it = factories_.find(name);
    // An unknown name gives null, so callers must check.
    return it == factories_.end() ? nullptr : it->second();
}

}  // namespace quorane
