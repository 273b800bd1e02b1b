// Makes the global names of GlobalNamesTable.h that no built-in defined, and applies the
// versions that see them.
#include <string>
#include <string_view>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/GlobalNamesTable.h"

namespace swf::avm1 {

namespace {

// Stands in for every method the table names: it ignores its arguments and returns undefined, so
// scripts can call these methods without error.
Value Nothing(Runtime&, Object*, Args&) {
    return {};
}

// Splits on single spaces, and the empty pieces left by doubled spaces are skipped. "NAME=text"
// defines a string that is read-only, undeletable and hidden from enumeration, so "A=b c" makes A
// the string "b" and c a do-nothing method.
void AddMembers(Runtime& rt, Object* target, std::string_view members) {
    while (!members.empty()) {
        const std::size_t space = members.find(' ');
        const std::string_view member = members.substr(0, space);
        // When no space is left, the whole rest is consumed, which ends the loop.
        members.remove_prefix(space == std::string_view::npos ? members.size() : space + 1);
        if (member.empty()) continue;
        if (const std::size_t eq = member.find('='); eq != std::string_view::npos)
            target->Define(member.substr(0, eq), Value(std::string(member.substr(eq + 1))),
                           flag::DontEnum | flag::DontDelete | flag::ReadOnly);
        else
            rt.Method(target, member, Nothing);
    }
}

}  // namespace

// Follows a dotted path through own properties only, not prototypes. It gives null as soon as a
// segment is missing or is not an object, and an empty path gives `from` itself.
Object* OwnPath(Object* from, std::string_view path) {
    while (from && !path.empty()) {
        const std::size_t dot = path.find('.');
        const Property* p = from->FindOwn(path.substr(0, dot));
        from = p ? p->value.AsObject() : nullptr;
        path.remove_prefix(dot == std::string_view::npos ? path.size() : dot + 1);
    }
    return from;
}

void RegisterGlobalNames(Runtime& rt) {
    for (const globalnames::Entry& e : globalnames::kEntries) {
        const std::string_view path = e.path;
        // Splits at the last dot: "System.IME" looks up parent "System" and makes name "IME".
        const std::size_t dot = path.rfind('.');
        Object* parent =
            dot == std::string_view::npos ? rt.global : OwnPath(rt.global, path.substr(0, dot));
        const std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
        // An entry whose parent does not exist is skipped without a warning, so a parent must
        // already be there, from a built-in or an earlier entry.
        if (!parent) continue;
        // A name that already exists only gains the hide flags; its members are left as they are.
        if (Property* existing = parent->FindOwn(name)) {
            existing->flags |= e.hideFlags;
            continue;
        }
        Object* made = nullptr;
        if (e.kind == globalnames::Kind::Class) {
            Object* proto = rt.NewObject();
            made = rt.NewFunction(Nothing, proto);
            AddMembers(rt, proto, e.prototypeMembers);
        } else {
            made = rt.NewObject();
        }
        AddMembers(rt, made, e.members);
        parent->Define(name, Value(made), flag::DontEnum | e.hideFlags);
    }
}

}  // namespace swf::avm1
