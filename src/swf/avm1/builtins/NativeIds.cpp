// ASnative, ASSetNative and ASSetNativeAccessor: the built-ins by number (NativeIdsTable.h),
// and the player's own way of putting numbered natives on an object.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/NativeIdsTable.h"

namespace swf::avm1 {

namespace {

using Id = std::pair<int, int>;

struct NativeIds {
    std::map<Id, Value> known;
    // Numbers the table leaves out still answer with a function, one per number, that does
    // nothing: a script that asks for a native this engine lacks goes on as without it.
    std::map<Id, Value> standIns;

    Value Get(Runtime& rt, Id id) {
        if (auto it = known.find(id); it != known.end()) return it->second;
        auto [it, made] = standIns.try_emplace(id);
        if (made)
            it->second =
                Value(rt.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; }));
        return it->second;
    }
};

// Calls `each(name, index, versionFlags)` for the names of a comma list, numbered from `first`.
// An empty name uses up its number. A leading "6" to "9" or "10" is the first version that sees
// the member; a leading "1" is dropped too.
template <typename Each>
void ForEachName(std::string_view list, int first, Each&& each) {
    int index = first;
    while (true) {
        const std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        std::uint16_t flags = 0;
        if (name.size() >= 2 && name[0] == '1' && name[1] == '0') {
            flags = flag::OnlyFrom10;
            name.remove_prefix(2);
        } else if (!name.empty() && (name[0] == '1' || (name[0] >= '6' && name[0] <= '9'))) {
            constexpr std::uint16_t kFrom[] = {flag::OnlyFrom6, flag::OnlyFrom7, flag::OnlyFrom8,
                                               flag::OnlyFrom9};
            if (name[0] != '1') flags = kFrom[name[0] - '6'];
            name.remove_prefix(1);
        }
        if (!name.empty()) each(name, index, flags);
        ++index;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

void RegisterNativeIds(Runtime& machine) {
    auto ids = std::make_shared<NativeIds>();
    const auto id = [](Runtime& rt, const Args& args, std::size_t at) {
        return Id{rt.ToInt32(Arg(args, at)), rt.ToInt32(Arg(args, at + 1))};
    };
    machine.Method(machine.global, "ASnative", [ids, id](Runtime& rt, Object*, Args& args) {
        return ids->Get(rt, id(rt, args, 0));
    });
    // ASSetNative(object, category, "a,b,c", first): a member that exists takes the new value
    // and keeps its flags.
    machine.Method(machine.global, "ASSetNative", [ids](Runtime& rt, Object*, Args& args) {
        Object* target = Arg(args, 0).AsObject();
        if (!target) return Value();
        const int category = rt.ToInt32(Arg(args, 1));
        const std::string list = rt.ToString(Arg(args, 2));
        const int first = rt.ToInt32(Arg(args, 3));
        ForEachName(list, first, [&](std::string_view name, int index, std::uint16_t flags) {
            const Value f = ids->Get(rt, {category, index});
            if (Property* p = target->FindOwn(name))
                p->value = f;
            else
                target->Define(name, f, flags);
        });
        return Value();
    });
    // ASSetNativeAccessor(object, category, "a,b", first): each member a property whose getter
    // has the next number and whose setter the one after.
    machine.Method(machine.global, "ASSetNativeAccessor", [ids](Runtime& rt, Object*, Args& args) {
        Object* target = Arg(args, 0).AsObject();
        if (!target) return Value();
        const int category = rt.ToInt32(Arg(args, 1));
        const std::string list = rt.ToString(Arg(args, 2));
        const int first = rt.ToInt32(Arg(args, 3));
        ForEachName(list, 0, [&](std::string_view name, int index, std::uint16_t flags) {
            const int pair = first + 2 * index;
            Property& p = target->Define(name, Value(), flags);
            p.getter = ids->Get(rt, {category, pair}).AsObject();
            p.setter = ids->Get(rt, {category, pair + 1}).AsObject();
        });
        return Value();
    });
    // Last, so that these three have their numbers too.
    for (const nativeids::Category& c : nativeids::kCategories) {
        Object* holder = *c.path ? OwnPath(machine.global, c.path) : machine.global;
        if (!holder) continue;
        ForEachName(c.members, c.first, [&](std::string_view name, int index, std::uint16_t) {
            if (const Property* p = holder->FindOwn(name)) ids->known[{c.number, index}] = p->value;
        });
    }
}

}  // namespace swf::avm1
