/*
 * Converts loosely typed control arguments to what an operation's parameters need, checks given
 * arguments against those parameters, and builds the per-class tables in which operations are
 * found by name. OperationTable::of passes a Lister to the behaviour's describe(), keeps the
 * operations that fit and caches the table under the behaviour's dynamic type. mismatch judges
 * counts and kinds ahead of time, whereas call checks only for needed elements and leaves the rest
 * to the tolerant conversions in Args. Arguments that mismatch would refuse therefore still run if
 * they reach call.
 */
#include "runtime/operation.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>

#include "runtime/scenes.h"

namespace quorane {

double Args::num(std::size_t i, double fallback) const {
    if (i >= list.size()) return fallback;
    const Arg& a = list[i];
    if (a.kind == Arg::Kind::Number) return a.number;
    if (a.kind == Arg::Kind::Bool) return a.boolean ? 1 : 0;
    // strtod reads as far as it can: "12px" gives 12 and "abc" gives 0, not the fallback, which is
    // kept for missing, empty or element arguments.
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
        // std::to_string writes a double with six decimals, so a whole number is written again as
        // an integer: 3 becomes "3" instead of "3.000000", while 2.5 stays "2.500000".
        if (a.number == double(long(a.number))) s = std::to_string(long(a.number));
        return s;
    }
    if (a.kind == Arg::Kind::Bool) return a.boolean ? "true" : "false";
    return fallback;
}

Element* Args::element(std::size_t i) const { return i < list.size() ? list[i].element : nullptr; }

namespace {

const char* wanted(ParamKind kind) {
    switch (kind) {
        case ParamKind::Number: return "a number";
        case ParamKind::Flag: return "true or false";
        case ParamKind::Text: return "a text";
        case ParamKind::Element: return "an element";
        case ParamKind::Any: break;
    }
    return "anything";
}

std::string shown(const Arg& a) {
    switch (a.kind) {
        case Arg::Kind::Number: {
            // Args holds only a reference to its list, so the vector must outlive it. Going
            // through str makes the message show the number as a text parameter would receive it.
            const std::vector<Arg> one{a};
            return "the number " + Args{one}.str(0);
        }
        case Arg::Kind::Bool: return a.boolean ? "true" : "false";
        case Arg::Kind::String: return "the text \"" + a.string + "\"";
        case Arg::Kind::Element: return a.string.empty() ? "@self" : "@" + a.string;
        case Arg::Kind::None: break;
    }
    return "nothing";
}

bool isNumber(const std::string& s) {
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    // The whole text must be consumed, so "12" passes and "12px" does not. The empty text is
    // excluded separately, because strtod then leaves `end` on the terminator, as if all had been
    // read.
    return !s.empty() && end && *end == '\0';
}

// Whether a parameter takes a given argument: the conversions a call makes, less those that only give an
// empty value (an element read as a number, a word read as true or false).
bool takes(ParamKind kind, const Arg& a) {
    switch (kind) {
        case ParamKind::Number:
            return a.kind == Arg::Kind::Number || a.kind == Arg::Kind::Bool ||
                   (a.kind == Arg::Kind::String && isNumber(a.string));
        case ParamKind::Flag:
            return a.kind == Arg::Kind::Bool || a.kind == Arg::Kind::Number ||
                   (a.kind == Arg::Kind::String && (a.string == "true" || a.string == "false"));
        case ParamKind::Text:
            return a.kind == Arg::Kind::String || a.kind == Arg::Kind::Number || a.kind == Arg::Kind::Bool;
        case ParamKind::Element:
            return a.kind == Arg::Kind::Element;
        case ParamKind::Any:
            return true;
    }
    return false;
}

std::string count(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// The operations a describe() lists, in order.
class Lister final : public Reflect {
public:
    Lister() : Reflect(true) {}
    std::vector<std::pair<std::string, Operation>> operations;
    // describe() reports fields and operations to the same visitor; the empty overrides let the
    // fields pass without being read or changed.
    void field(const char*, Element*&) override {}
    void field(const char*, std::vector<Element*>&) override {}
    void field(const char*, int&) override {}
    void field(const char*, float&) override {}
    void field(const char*, bool&) override {}
    void field(const char*, std::string&) override {}
    void field(const char*, std::vector<std::string>&) override {}
    void field(const char*, std::vector<int>&) override {}
    void field(const char*, Color&) override {}
    void field(const char*, nlohmann::json&) override {}

private:
    void operation(const char* name, Operation op) override { operations.emplace_back(name, std::move(op)); }
};

}  // namespace

std::string Operation::mismatch(const std::vector<Arg>& given, bool trailingText) const {
    if (takesAnything()) return {};
    // One past the last parameter that is not optional. An optional parameter standing before a
    // mandatory one therefore has to be given too, since arguments are matched by position.
    std::size_t required = 0;
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (!params_[i].optional) required = i + 1;
    const std::size_t n = given.size();
    const std::size_t most = params_.size();
    // The field's text helps to reach the minimum but never counts against the maximum, because
    // the operation may leave it. With one mandatory text parameter, no arguments plus the field's
    // text pass, and so does one argument plus that text.
    if (n > most || n + (trailingText ? 1 : 0) < required) {
        std::string takes = required == most ? count(most) : std::to_string(required) + " to " + count(most);
        return "takes " + takes + ", the control gives " + std::to_string(n) +
               (trailingText ? " and the field's text" : "");
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!takes(params_[i].kind, given[i]))
            return std::string("takes ") + wanted(params_[i].kind) + " as argument " + std::to_string(i + 1) +
                   ", not " + shown(given[i]);
    // The field's text would land in the first slot after the given arguments. Its content is not
    // known here, so only a slot for an element, which no text can fill, is refused.
    if (trailingText && n < most && params_[n].kind == ParamKind::Element)
        return std::string("takes ") + wanted(params_[n].kind) + " as argument " + std::to_string(n + 1) +
               ", not the field's text";
    return {};
}

Result<void> Operation::call(Behaviour& behaviour, const std::vector<Arg>& args) const {
    // This has to come before the invocation: the conversion to Element& dereferences the pointer
    // without a check of its own.
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].needed && (i >= args.size() || !args[i].element))
            return Error{"takes an element as argument " + std::to_string(i + 1) + ", and none was given"};
    invoke_(target_, behaviour, Args{args});
    return {};
}

void Operation::startSequenceOf(Behaviour& behaviour, Sequence sequence) {
    behaviour.startSequence(std::move(sequence));
}

const OperationTable& OperationTable::of(Behaviour& behaviour) {
    static std::mutex mutex;
    // Entries are never removed or replaced, so the references returned here, and the pointers
    // find takes from them, stay valid after later classes are added.
    static std::map<std::type_index, std::unique_ptr<const OperationTable>> tables;
    const std::type_index type(typeid(behaviour));
    {
        std::lock_guard lock(mutex);
        if (auto it = tables.find(type); it != tables.end()) return *it->second;
    }
    // The table is built without holding the mutex, so describe() never runs under the lock. Two
    // threads may both build one for the same class; try_emplace keeps the first, and both callers
    // get that one.
    auto table = std::make_unique<OperationTable>();
    Lister lister;
    behaviour.describe(lister);
    for (auto& [name, op] : lister.operations) {
        // The invoker casts to the operation's class with static_cast, which is valid only for a
        // behaviour of that class. An operation that does not fit is reported by name and never
        // becomes callable through the table.
        if (op.fits(behaviour))
            table->operations_.insert_or_assign(name, std::move(op));
        else
            table->problems_.push_back(std::string(behaviour.className()) + "." + name +
                                       " is listed with a method of a class it is not of");
    }
    std::lock_guard lock(mutex);
    return *tables.try_emplace(type, std::move(table)).first->second;
}

const Operation* OperationTable::find(std::string_view name) const {
    auto it = operations_.find(name);
    return it == operations_.end() ? nullptr : &it->second;
}

}  // namespace quorane
