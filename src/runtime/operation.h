#pragma once
// Operations: what a control, a delayed call or the script driver runs on a behaviour by name.
//
// A behaviour lists each of its operations once, in describe(), as one of its methods:
//     r.op("Iniciar", &Pray::Iniciar);
// or, for the few that do more than forward, as a function of the behaviour without captures:
//     r.op("StartService", [](MusicPlayer& m, std::optional<std::string> clip) { ... });
// The parameters say what the operation takes. The table of a class's operations is made once, the first
// time one of its behaviours is asked for it; a scene's bindings are checked against it when the scene
// loads, and each call converts its arguments to the parameters' types as it runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "runtime/frame.h"
#include "runtime/ui.h"

namespace quorane {

class Behaviour;

// Arguments of an operation call, with conversions that tolerate what a control passes.
struct Args {
    const std::vector<Arg>& list;
    std::size_t size() const { return list.size(); }
    double num(std::size_t i, double fallback = 0) const;
    int integer(std::size_t i, int fallback = 0) const { return int(num(i, fallback)); }
    bool flag(std::size_t i, bool fallback = false) const;
    std::string str(std::size_t i, const std::string& fallback = {}) const;
    Element* element(std::size_t i) const;
};

// What a parameter of an operation takes.
enum class ParamKind : std::uint8_t {
    Number,   // int, float, double: a number; true and false count as 1 and 0, a text is read as a number
    Flag,     // bool: true or false; a number counts as true unless 0, a text as true when it is "true"
    Text,     // std::string: a text; a number or true/false is written out
    Element,  // Element* (null when none is given) or Element& (one must be given)
    Any,      // const Args&: the arguments as given, however many
};

struct Param {
    ParamKind kind = ParamKind::Any;
    bool optional = false;  // std::optional<T>: may be left out (empty then)
    bool needed = false;    // Element&: the element must exist when the call runs
};

namespace operation_detail {

template <typename T>
struct Convert {
    static_assert(sizeof(T) == 0,
                  "an operation's parameters are numbers, bool, std::string, Element* or Element&, "
                  "std::optional of one of these, or const Args& alone");
};
template <>
struct Convert<int> {
    static constexpr Param param{ParamKind::Number};
    static int get(const Args& a, std::size_t i) { return a.integer(i); }
};
template <>
struct Convert<long> {
    static constexpr Param param{ParamKind::Number};
    static long get(const Args& a, std::size_t i) { return long(a.num(i)); }
};
template <>
struct Convert<float> {
    static constexpr Param param{ParamKind::Number};
    static float get(const Args& a, std::size_t i) { return float(a.num(i)); }
};
template <>
struct Convert<double> {
    static constexpr Param param{ParamKind::Number};
    static double get(const Args& a, std::size_t i) { return a.num(i); }
};
template <>
struct Convert<bool> {
    static constexpr Param param{ParamKind::Flag};
    static bool get(const Args& a, std::size_t i) { return a.flag(i); }
};
template <>
struct Convert<std::string> {
    static constexpr Param param{ParamKind::Text};
    static std::string get(const Args& a, std::size_t i) { return a.str(i); }
};
template <>
struct Convert<Element*> {
    static constexpr Param param{ParamKind::Element};
    static Element* get(const Args& a, std::size_t i) { return a.element(i); }
};
template <>
struct Convert<Element&> {
    static constexpr Param param{ParamKind::Element, false, true};
    static Element& get(const Args& a, std::size_t i) { return *a.element(i); }
};
template <typename T>
struct Convert<std::optional<T>> {
    static constexpr Param param{Convert<T>::param.kind, true, false};
    static std::optional<T> get(const Args& a, std::size_t i) {
        if (i >= a.size() || a.list[i].kind == Arg::Kind::None) return std::nullopt;
        return Convert<T>::get(a, i);
    }
};

// The conversion a parameter type takes: values by their plain type, an element by reference as itself.
template <typename P>
using ConvertFor = std::conditional_t<std::is_same_v<std::remove_cvref_t<P>, Element> && std::is_lvalue_reference_v<P>,
                                      Convert<Element&>, Convert<std::remove_cvref_t<P>>>;

template <typename... P>
constexpr bool takesArgs = sizeof...(P) == 1 && (std::is_same_v<std::remove_cvref_t<P>, Args> && ...);

}  // namespace operation_detail

// One operation of a behaviour class: the parameters it takes and how it is called on a behaviour of that
// class. Holds no behaviour: the same operation serves every behaviour of the class.
class Operation {
public:
    template <typename C, typename R, typename... P>
    static Operation of(R (C::*method)(P...)) {
        return make<C, R, P...>(method);
    }
    template <typename C, typename R, typename... P>
    static Operation of(R (C::*method)(P...) const) {
        return make<const C, R, P...>(method);
    }
    template <typename C, typename R, typename... P>
    static Operation of(R (*fn)(C&, P...)) {
        return make<C, R, P...>(fn);
    }
    // A lambda without captures: the same as the plain function it converts to.
    template <typename F>
    requires std::is_class_v<F>
    static Operation of(F fn) {
        constexpr bool captureless = requires { +fn; };
        static_assert(captureless, "an operation is a method or a function of the behaviour without captures: it "
                                   "serves every behaviour of the class");
        return of(+fn);
    }

    const std::vector<Param>& params() const { return params_; }
    // Whether the operation takes whatever it is given (a const Args& parameter).
    bool takesAnything() const { return params_.size() == 1 && params_[0].kind == ParamKind::Any; }
    // Whether `behaviour` is of the class the operation was made for.
    bool fits(Behaviour& behaviour) const { return fits_(behaviour); }

    // Why `given` cannot make a call ("" when it can). `trailingText`: the last argument is the text a field
    // passes on change, which the operation may take or leave.
    std::string mismatch(const std::vector<Arg>& given, bool trailingText) const;

    // Converts `args` to the parameters and runs the operation on `behaviour`, which must fit. Missing
    // arguments take their types' empty values and surplus ones are dropped; an Element& parameter without
    // its element stops the call.
    Result<void> call(Behaviour& behaviour, const std::vector<Arg>& args) const;

private:
    using Invoker = void (*)(const unsigned char* target, Behaviour& behaviour, const Args& args);
    using Fits = bool (*)(Behaviour& behaviour);
    static constexpr std::size_t kTargetSize = 2 * sizeof(void*);

    template <typename C, typename R, typename... P, typename Target>
    static Operation make(Target target) {
        static_assert(std::is_base_of_v<Behaviour, std::remove_const_t<C>>,
                      "an operation belongs to a behaviour class");
        static_assert(sizeof(Target) <= kTargetSize && std::is_trivially_copyable_v<Target>);
        Operation op;
        if constexpr (operation_detail::takesArgs<P...>) {
            op.params_ = {Param{ParamKind::Any}};
        } else {
            op.params_ = {operation_detail::ConvertFor<P>::param...};
        }
        std::memcpy(op.target_, &target, sizeof(Target));
        op.fits_ = [](Behaviour& b) { return dynamic_cast<std::remove_const_t<C>*>(&b) != nullptr; };
        op.invoke_ = [](const unsigned char* stored, Behaviour& b, const Args& a) {
            Target t;
            std::memcpy(&t, stored, sizeof(Target));
            C& self = static_cast<C&>(b);
            // A method that returns a sequence runs it as a sequence of its behaviour; other results go.
            if constexpr (std::is_same_v<R, Sequence>)
                startSequenceOf(b, invoke<P...>(self, t, a, std::index_sequence_for<P...>{}));
            else
                (void)invoke<P...>(self, t, a, std::index_sequence_for<P...>{});
        };
        return op;
    }

    // Calls the target with each argument converted to its parameter's type (or with the arguments as
    // they are, for a const Args& parameter).
    template <typename... P, typename C, typename Target, std::size_t... I>
    static decltype(auto) invoke(C& self, Target t, const Args& a, std::index_sequence<I...>) {
        if constexpr (operation_detail::takesArgs<P...>) {
            if constexpr (std::is_member_function_pointer_v<Target>)
                return (self.*t)(a);
            else
                return t(self, a);
        } else if constexpr (std::is_member_function_pointer_v<Target>) {
            return (self.*t)(operation_detail::ConvertFor<P>::get(a, I)...);
        } else {
            return t(self, operation_detail::ConvertFor<P>::get(a, I)...);
        }
    }

    static void startSequenceOf(Behaviour& behaviour, Sequence sequence);

    std::vector<Param> params_;
    alignas(std::max_align_t) unsigned char target_[kTargetSize] = {};
    Invoker invoke_ = nullptr;
    Fits fits_ = nullptr;
};

// The operations of one behaviour class by name, as its describe() lists them (a name listed twice keeps
// the last). Made once per class, the first time it is asked for.
class OperationTable {
public:
    static const OperationTable& of(Behaviour& behaviour);

    const Operation* find(std::string_view name) const;
    // Names listed with a method of a class the behaviour is not of, left out of the table.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::map<std::string, Operation, std::less<>> operations_;
    std::vector<std::string> problems_;
};

}  // namespace quorane
