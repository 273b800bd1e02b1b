// ContextMenu and ContextMenuItem: the right-click menu's description. Nobody ever opens the menu
// during a conversion, so these only hold what scripts put in them.
#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

namespace {

// The player's own items, in the order it makes them.
constexpr const char* kBuiltIns[] = {"print", "forward_back", "rewind", "loop",
                                     "play",  "quality",      "zoom",   "save"};

// Fills a menu with onSelect, a fresh builtInItems object and a fresh customItems array. With
// `from`, each built-in flag is read from its builtInItems, and each custom item is copied through
// its own copy method. The item itself is kept when copy gives no object.
void FillMenu(Runtime& rt, Object* menu, const Value& onSelect, Object* from) {
    menu->SetOwn("onSelect", onSelect);
    Object* items = rt.NewObject();
    Object* fromItems = from ? rt.Get(from, "builtInItems").AsObject() : nullptr;
    for (const char* name : kBuiltIns)
        items->SetOwn(name, fromItems ? rt.Get(fromItems, name) : Value(true));
    menu->SetOwn("builtInItems", Value(items));
    ArrayObject* custom = rt.NewArray();
    if (from) {
        Object* list = rt.Get(from, "customItems").AsObject();
        if (list && list->Kind() == ObjectKind::Array) {
            const auto n = static_cast<ArrayObject*>(list)->length;
            // length comes from the array object itself, and at most 10,000 elements are read
            // however large it is.
            for (std::size_t i = 0; i < n && i < 10'000; ++i) {
                const Value item = rt.Get(list, std::to_string(i));
                const Value copy = rt.CallMethod(item, "copy", {});
                custom->SetOwn(std::to_string(i), copy.IsObject() ? copy : item);
            }
        }
    }
    menu->SetOwn("customItems", Value(static_cast<Object*>(custom)));
}

}  // namespace

void RegisterContextMenu(Runtime& machine) {
    Object* menuProto = machine.NewObject();
    FunctionObject* menu = machine.NewFunction(
        [](Runtime& rt, Object* self, Args& args) -> Value {
            // Leaves the global object alone when that is the object the constructor runs on.
            if (self && self != rt.global) FillMenu(rt, self, Arg(args, 0), nullptr);
            return {};
        },
        menuProto);
    machine.Method(menuProto, "copy", [menu](Runtime& rt, Object* self, Args&) -> Value {
        if (!self) return {};
        Args none;
        // A fresh menu from the constructor with no arguments, then refilled from self, so copies
        // of self's custom items replace its empty list.
        Object* copy = rt.Construct(Value(static_cast<Object*>(menu)), none).AsObject();
        if (copy) FillMenu(rt, copy, rt.Get(self, "onSelect"), self);
        return copy ? Value(copy) : Value();
    });
    machine.Method(menuProto, "hideBuiltInItems", [](Runtime& rt, Object* self, Args&) -> Value {
        // Sets all eight to false through the runtime's Set; a menu without a builtInItems object
        // is left as it is.
        if (Object* items = self ? rt.Get(self, "builtInItems").AsObject() : nullptr)
            for (const char* name : kBuiltIns) rt.Set(items, name, Value(false));
        return {};
    });
    machine.global->Define("ContextMenu", Value(menu), flag::DontEnum);

    Object* itemProto = machine.NewObject();
    FunctionObject* item = machine.NewFunction(
        [](Runtime& rt, Object* self, Args& args) -> Value {
            if (!self || self == rt.global) return {};
            self->SetOwn("caption", Arg(args, 0));
            self->SetOwn("onSelect", Arg(args, 1));
            // separatorBefore is false unless a truthy third argument is given; enabled and
            // visible are true unless given and falsy. So new ContextMenuItem("A", f, true) gives
            // true, true, true.
            self->SetOwn("separatorBefore", Value(args.size() > 2 && rt.ToBoolean(args[2])));
            self->SetOwn("enabled", Value(args.size() <= 3 || rt.ToBoolean(args[3])));
            self->SetOwn("visible", Value(args.size() <= 4 || rt.ToBoolean(args[4])));
            return {};
        },
        itemProto);
    machine.Method(itemProto, "copy", [item](Runtime& rt, Object* self, Args&) -> Value {
        if (!self) return {};
        Args values;
        // Passes the five fields in the constructor's argument order, so the new item is built by
        // the same rules and a false enabled stays false.
        for (const char* name : {"caption", "onSelect", "separatorBefore", "enabled", "visible"})
            values.push_back(rt.Get(self, name));
        return rt.Construct(Value(static_cast<Object*>(item)), values);
    });
    machine.global->Define("ContextMenuItem", Value(item), flag::DontEnum);
}

}  // namespace swf::avm1
