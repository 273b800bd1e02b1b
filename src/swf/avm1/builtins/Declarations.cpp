// Applies DeclarationsTable.h once every built-in is registered: each listed object gets its
// members in the player's order and with its flags, names no built-in defined get stand-ins,
// and every built-in object gets the own __proto__ (and functions the own constructor) the
// player gives it.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/DeclarationsTable.h"

namespace swf::avm1 {

namespace {

// Flags that AddOrigin and Declare give to the __proto__, constructor and prototype members they
// make themselves.
constexpr std::uint16_t kBuiltinFlags = flag::DontEnum | flag::DontDelete;
// The flags a declaration sets; those that hide a name by version stay.
constexpr std::uint16_t kDeclaredFlags = flag::DontEnum | flag::DontDelete | flag::ReadOnly;

Value Nothing(Runtime&, Object*, Args&) {
    return {};
}

// One parsed token of an entry. name and text view into the table's string literals, which last
// for the whole program.
struct Member {
    std::string_view name;
    char mark = 0;          // see DeclarationsTable.h; 0 for a plain name
    std::string_view text;  // after '=' or '#'
    // The entry's flags, or the token's own flags after a slash.
    std::uint16_t flags = 0;
};

// Any character other than h, p and r adds nothing, so "-" and "" both give no flags.
std::uint16_t ParseFlags(std::string_view letters) {
    std::uint16_t flags = 0;
    for (const char c : letters) {
        if (c == 'h') flags |= flag::DontEnum;
        if (c == 'p') flags |= flag::DontDelete;
        if (c == 'r') flags |= flag::ReadOnly;
    }
    return flags;
}

// Splits a token such as isPerUser?/hpr into name isPerUser, mark ? and flags DontEnum, DontDelete
// and ReadOnly. A plain name gets mark 0 and keeps defaultFlags.
Member ParseMember(std::string_view token, std::uint16_t defaultFlags) {
    Member m;
    m.flags = defaultFlags;
    // A trailing "/hpr" gives flags; a slash inside a string's text does not.
    if (const std::size_t slash = token.rfind('/');
        slash != std::string_view::npos &&
        token.find_first_not_of("hpr-", slash + 1) == std::string_view::npos) {
        m.flags = ParseFlags(token.substr(slash + 1));
        token = token.substr(0, slash);
    }
    // The first mark character ends the name, so a name can hold none of these characters while
    // the text can. In maxLevelIDC=5.1 the text 5.1 stays a string; for topLeft{} the text } is
    // ignored.
    const std::size_t mark = token.find_first_of("=#+*!{[?@");
    m.name = token.substr(0, mark);
    if (mark != std::string_view::npos) {
        m.mark = token[mark];
        m.text = token.substr(mark + 1);
    }
    return m;
}

// Value of a # token: true, false, null and undefined become those values, and any other text goes
// to StringToNumber in base 10.
Value Literal(std::string_view text) {
    if (text == "true") return Value(true);
    if (text == "false") return Value(false);
    if (text == "null") return Value::Null();
    if (text == "undefined") return {};
    return Value(StringToNumber(text, 10));
}

// The stand-in for a member no built-in defined.
void MakeMember(Runtime& rt, Object* target, const Member& m) {
    switch (m.mark) {
        case '=':
            target->Define(m.name, Value(std::string(m.text)), m.flags);
            return;
        case '#':
            target->Define(m.name, Literal(m.text), m.flags);
            return;
        case '+':
            target->Define(m.name, Value(rt.NewFunction(Nothing, rt.NewObject())), m.flags);
            return;
        case '*': {
            FunctionObject* f = rt.NewFunction(
                [](Runtime& r, Object* self, Args&) -> Value {
                    r.BindAsItself(self);
                    return {};
                },
                rt.NewObject());
            target->Define(m.name, Value(f), m.flags);
            return;
        }
        case '!': {
            FunctionObject* f = rt.NewFunction(Nothing, rt.NewObject());
            // Both a plain call and new return undefined.
            f->construct = [](Runtime&, Object*, Args&) -> Value { return {}; };
            target->Define(m.name, Value(f), m.flags);
            return;
        }
        case '{':
            target->Define(m.name, Value(rt.NewObject()), m.flags);
            return;
        case '[':
            target->Define(m.name, Value(rt.NewArray()), m.flags);
            return;
        case '@':
            if (Object* o = OwnPath(rt.global, m.text)) target->Define(m.name, Value(o), m.flags);
            return;
        case '?':
            target->Define(m.name, Value(), m.flags);
            return;
        default:
            // A plain name becomes a method: a function made without a prototype object, unlike
            // the classes above.
            target->Define(m.name, Value(rt.NewFunction(Nothing)), m.flags);
    }
}

// Value of a global such as Function or Object; null when that global is missing or is not an
// object.
Object* Constructor(Runtime& rt, const char* name) {
    const Property* p = rt.global->FindOwn(name);
    return p ? p->value.AsObject() : nullptr;
}

// The own __proto__ and constructor the player makes first on each object, before its
// other members; a class's prototype comes before them.
void AddOrigin(Runtime& rt, Object* o) {
    // Objects that already own __proto__ (made by a listed entry) keep their listed order. Objects
    // without a prototype, such as those marked ~, get nothing.
    if (o->FindOwn("__proto__") || !o->proto) return;
    // Captured before any definition, so the existing members can be moved back after the new ones
    // in their old order.
    std::vector<std::string> others = o->OwnKeys(false);
    // A function ends up with the order prototype, constructor, __proto__, then its earlier
    // members; an existing prototype also becomes hidden and permanent.
    if (o->IsFunction()) {
        if (!o->FindOwn("constructor"))
            o->Define("constructor", Value(Constructor(rt, "Function")), kBuiltinFlags);
        if (Property* prototype = o->FindOwn("prototype")) prototype->flags |= kBuiltinFlags;
        o->Define("__proto__", Value(o->proto), kBuiltinFlags);
        o->MoveToEnd("prototype");
        o->MoveToEnd("constructor");
    } else {
        // Any other object gets the order constructor, __proto__, then the rest; an existing
        // constructor becomes hidden and permanent.
        if (Property* constructor = o->FindOwn("constructor")) constructor->flags |= kBuiltinFlags;
        o->Define("__proto__", Value(o->proto), kBuiltinFlags);
        o->MoveToEnd("constructor");
    }
    o->MoveToEnd("__proto__");
    for (const std::string& name : others)
        if (name != "prototype" && name != "constructor") o->MoveToEnd(name);
}

// Every object reachable from _global through own values, each once.
void ForEachBuiltin(Object* global, const std::function<void(Object*)>& each) {
    // seen starts with _global, so _global is walked once but never passed to each. Getters and
    // setters are followed too, and seen keeps cycles such as prototype and constructor from
    // looping.
    std::unordered_set<Object*> seen{global};
    std::vector<Object*> pending{global};
    while (!pending.empty()) {
        Object* o = pending.back();
        pending.pop_back();
        if (o != global) each(o);
        for (const Property& p : o->Properties()) {
            for (Object* next : {p.value.AsObject(), p.getter, p.setter})
                if (next && seen.insert(next).second) pending.push_back(next);
        }
    }
}

// Applies one entry to its target. A name the target already owns keeps its value, has DontEnum,
// DontDelete and ReadOnly replaced by the token's flags, and moves to the end, so the listed order
// becomes the own order. A missing name is made.
void Declare(Runtime& rt, Object* target, const declarations::Entry& e) {
    const std::uint16_t defaultFlags = ParseFlags(e.flags);
    std::string_view members = e.members;
    while (!members.empty()) {
        const std::size_t space = members.find(' ');
        const std::string_view token = members.substr(0, space);
        members.remove_prefix(space == std::string_view::npos ? members.size() : space + 1);
        if (token.empty()) continue;
        if (token == "~") {
            // A bare native: no prototype at all, so nothing inherited.
            target->proto = nullptr;
            continue;
        }
        const Member m = ParseMember(token, defaultFlags);
        if (Property* p = target->FindOwn(m.name)) {
            // Example: a member with DontEnum and OnlyFrom6, listed with /p, ends up with
            // DontDelete and OnlyFrom6.
            p->flags = static_cast<std::uint16_t>((p->flags & ~kDeclaredFlags) | m.flags);
            target->MoveToEnd(m.name);
        } else if (m.name == "__proto__") {
            // __proto__ is made only when the target has a prototype, so it is skipped after ~.
            if (target->proto) target->Define(m.name, Value(target->proto), m.flags);
        } else if (m.name == "prototype") {
            // A missing prototype becomes a new object whose constructor points back to the
            // target, hidden and permanent.
            Object* prototype = rt.NewObject();
            prototype->Define("constructor", Value(target), kBuiltinFlags);
            target->Define(m.name, Value(prototype), m.flags);
        } else if (m.name == "constructor") {
            Object* made = Constructor(rt, target->IsFunction() ? "Function" : "Object");
            target->Define(m.name, Value(made), m.flags);
        } else {
            MakeMember(rt, target, m);
        }
    }
}

}  // namespace

// Follows a dotted path through own properties only, never inherited ones: flash.geom.Point reads
// flash, then geom, then Point. A missing step or a non-object gives null; an empty path returns
// from itself.
Object* OwnPath(Object* from, std::string_view path) {
    while (from && !path.empty()) {
        const std::size_t dot = path.find('.');
        const Property* p = from->FindOwn(path.substr(0, dot));
        from = p ? p->value.AsObject() : nullptr;
        path.remove_prefix(dot == std::string_view::npos ? path.size() : dot + 1);
    }
    return from;
}

void RegisterDeclarations(Runtime& rt) {
    for (const declarations::Entry& e : declarations::kEntries) {
        // An empty path targets _global. An entry whose path does not resolve is skipped.
        Object* target = *e.path ? OwnPath(rt.global, e.path) : rt.global;
        if (target) Declare(rt, target, e);
    }
    ForEachBuiltin(rt.global, [&](Object* o) {
        if (o->Kind() == ObjectKind::Plain || o->Kind() == ObjectKind::Function) AddOrigin(rt, o);
    });
    for (const declarations::Seen& s : declarations::kSeen) {
        const std::string_view path = s.path;
        // The last dot splits the owner's path from the property name: PrintJob.prototype.start is
        // start on PrintJob.prototype, and Function, having no dot, is a global.
        const std::size_t dot = path.rfind('.');
        Object* parent =
            dot == std::string_view::npos ? rt.global : OwnPath(rt.global, path.substr(0, dot));
        Property* p =
            parent ? parent->FindOwn(dot == std::string_view::npos ? path : path.substr(dot + 1))
                   : nullptr;
        if (p) p->flags |= s.hideFlags;
    }
}

}  // namespace swf::avm1
