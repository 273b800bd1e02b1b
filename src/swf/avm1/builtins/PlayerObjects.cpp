// The player's own objects: AsBroadcaster, Key, Mouse, Stage, Selection, System.capabilities,
// System.security and SharedObject. No input ever arrives while a movie converts, so keys are never
// down, the mouse never moves and nothing has focus; the stage is the movie's own size; shared
// objects live in memory for one playback and never touch a file.
#include <cmath>
#include <memory>
#include <string>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

// Installs the player's global objects (AsBroadcaster, Key, Mouse, Stage, Selection, System and
// SharedObject) into a runtime, each as a hidden global. Key, Mouse, Stage and Selection become
// broadcasters through the AsBroadcaster function, so RegisterAsBroadcaster must run before them;
// they share its addListener and removeListener functions and each gets a fresh listener array.
// Stage keeps its layout settings in a struct shared only by its accessor closures.
// SharedObject.getLocal keeps one object per name and path in a store that is reachable only from
// that closure, so data lasts for the runtime's life.
constexpr std::uint8_t kHidden = flag::DontEnum | flag::DontDelete;

// Looked up with Get, so an inherited or script-assigned _listeners counts too; anything that is
// not an Array gives null, and the callers then do nothing.
ArrayObject* Listeners(Runtime& rt, Object* self) {
    Object* list = rt.Get(self, "_listeners").AsObject();
    return list && list->Kind() == ObjectKind::Array ? static_cast<ArrayObject*>(list) : nullptr;
}

// Still returns true when there is no list, though nothing is added.
Value AddListener(Runtime& rt, Object* self, Args& args) {
    ArrayObject* list = Listeners(rt, self);
    if (!list) return Value(true);
    // Removing first keeps each listener at most once and moves a re-added one to the end; both
    // steps call the script-visible removeListener and push, so a script's replacements of these
    // run instead.
    rt.CallMethod(Value(self), "removeListener", {Arg(args, 0)});
    rt.CallMethod(Value(static_cast<Object*>(list)), "push", {Arg(args, 0)});
    return Value(true);
}

// Only the first strictly equal entry is spliced out, so a list made [a, b, a] by direct pushes
// becomes [b, a] after removing a.
Value RemoveListener(Runtime& rt, Object* self, Args& args) {
    ArrayObject* list = Listeners(rt, self);
    if (!list) return Value(false);
    const Value wanted = Arg(args, 0);
    // The length is read on every pass, but the loop returns right after the splice changes it.
    for (std::size_t i = 0; i < list->length; ++i) {
        if (Runtime::StrictEquals(rt.Get(list, std::to_string(i)), wanted)) {
            rt.CallMethod(Value(static_cast<Object*>(list)), "splice",
                          {Value(static_cast<double>(i)), Value(1)});
            return Value(true);
        }
    }
    return Value(false);
}

// Calls the named method of every listener with the remaining arguments; true when there
// were listeners.
Value BroadcastMessage(Runtime& rt, Object* self, Args& args) {
    ArrayObject* list = Listeners(rt, self);
    // No list, or no method name, gives undefined rather than false.
    if (!list || args.empty()) return {};
    const std::string name = rt.ToString(args[0]);
    const Args rest(args.begin() + 1, args.end());
    // A copy, so that listeners may add or remove listeners while they are called.
    std::vector<Value> targets;
    for (std::size_t i = 0; i < list->length; ++i)
        targets.push_back(rt.Get(list, std::to_string(i)));
    for (const Value& target : targets) rt.CallMethod(target, name, rest);
    // True whenever there were listeners, even if none of them had the named method.
    return Value(!targets.empty());
}

// Gives `target` a listener list and the three broadcaster methods.
void MakeBroadcaster(Runtime& rt, Object* target, Object* broadcaster) {
    // These are the very function objects held by AsBroadcaster, so every broadcaster shares them
    // and they find the list through the `this` they are called on.
    for (const char* name : {"addListener", "removeListener"})
        target->Define(name, rt.Get(broadcaster, name), flag::DontEnum);
    // Each broadcaster has a broadcastMessage function of its own.
    target->Define("broadcastMessage", Value(rt.NewFunction(BroadcastMessage)), flag::DontEnum);
    // The list is made as `new Array()` in the player's own script, which names its
    // constructor.
    ArrayObject* listeners = rt.NewArray();
    // Defined on the list itself, hidden from enumeration.
    listeners->Define("constructor", rt.Get(rt.global, "Array"), flag::DontEnum);
    target->Define("_listeners", Value(static_cast<Object*>(listeners)), flag::DontEnum);
}

// The returned function is what every broadcaster here is built from.
Object* RegisterAsBroadcaster(Runtime& machine) {
    // A function, though calling it does nothing; its methods are static.
    Object* broadcaster =
        machine.NewFunction([](Runtime&, Object*, Args&) { return Value(); }, machine.NewObject());
    machine.Method(broadcaster, "addListener", AddListener);
    machine.Method(broadcaster, "removeListener", RemoveListener);
    machine.Method(broadcaster, "broadcastMessage", BroadcastMessage);
    // The closure holds the AsBroadcaster function, so initialize copies its methods even when it
    // is called detached; a non-object argument is ignored.
    machine.Method(broadcaster, "initialize",
                   [broadcaster](Runtime& rt, Object*, Args& args) -> Value {
                       if (Object* target = Arg(args, 0).AsObject())
                           MakeBroadcaster(rt, target, broadcaster);
                       return {};
                   });
    machine.global->Define("AsBroadcaster", Value(broadcaster), flag::DontEnum);
    return broadcaster;
}

void RegisterKey(Runtime& machine, Object* broadcaster) {
    Object* key = machine.NewObject();
    const std::pair<const char*, int> codes[] = {
        {"ALT", 18},    {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46},
        {"DOWN", 40},   {"END", 35},      {"ENTER", 13},    {"ESCAPE", 27},  {"HOME", 36},
        {"INSERT", 45}, {"LEFT", 37},     {"PGDN", 34},     {"PGUP", 33},    {"RIGHT", 39},
        {"SHIFT", 16},  {"SPACE", 32},    {"TAB", 9},       {"UP", 38}};
    // Each code is hidden, undeletable and read-only, so scripts cannot change Key.ENTER and the
    // others.
    for (const auto& [name, code] : codes) key->Define(name, Value(code), kHidden | flag::ReadOnly);
    // No key is ever down or toggled, since no input arrives.
    machine.Method(key, "isDown", [](Runtime&, Object*, Args&) -> Value { return Value(false); });
    machine.Method(key, "isToggled",
                   [](Runtime&, Object*, Args&) -> Value { return Value(false); });
    machine.Method(key, "isAccessible",
                   [](Runtime&, Object*, Args&) -> Value { return Value(true); });
    // With no key press, both the key code and the character code read 0.
    machine.Method(key, "getCode", [](Runtime&, Object*, Args&) -> Value { return Value(0); });
    machine.Method(key, "getAscii", [](Runtime&, Object*, Args&) -> Value { return Value(0); });
    MakeBroadcaster(machine, key, broadcaster);
    machine.global->Define("Key", Value(key), flag::DontEnum);
}

void RegisterMouse(Runtime& machine, Object* broadcaster) {
    Object* mouse = machine.NewObject();
    // The pointer is never drawn into a converted frame; both report it was visible before.
    machine.Method(mouse, "show", [](Runtime&, Object*, Args&) -> Value { return Value(1); });
    machine.Method(mouse, "hide", [](Runtime&, Object*, Args&) -> Value { return Value(1); });
    MakeBroadcaster(machine, mouse, broadcaster);
    machine.global->Define("Mouse", Value(mouse), flag::DontEnum);
}

// Every accessor made here is hidden from enumeration and cannot be deleted.
void Accessor(Runtime& rt, Object* target, const char* name, NativeFunction get,
              NativeFunction set) {
    DefineAccessor(rt, target, name, std::move(get), std::move(set), kHidden);
}

// "LTRB" order of the edges the text names, as the player normalises Stage.align.
std::string NormaliseAlign(const std::string& text) {
    // Upper-casing makes the match case-insensitive: "br" becomes "BR", and then the loop below
    // emits "RB"; "tl" gives "LT".
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string out;
    // Letters other than these four are dropped, so text with none of them, or empty text, stores
    // an empty string.
    for (const char edge : {'L', 'T', 'R', 'B'})
        if (upper.find(edge) != std::string::npos) out.push_back(edge);
    return out;
}

void RegisterStage(Runtime& machine, Object* broadcaster) {
    Object* stage = machine.NewObject();
    MakeBroadcaster(machine, stage, broadcaster);
    // Kept out of the object, where scripts listing its members would see them.
    struct Layout {
        std::string align;
        std::string scaleMode = "showAll";
    };
    // Shared ownership lets all four closures of the two accessors use one Layout that outlives
    // this function.
    auto layout = std::make_shared<Layout>();
    Accessor(
        machine, stage, "align",
        [layout](Runtime&, Object*, Args&) { return Value(layout->align); },
        [layout](Runtime& rt, Object*, Args& args) -> Value {
            layout->align = NormaliseAlign(rt.ToString(Arg(args, 0)));
            return {};
        });
    Accessor(
        machine, stage, "scaleMode",
        [layout](Runtime&, Object*, Args&) { return Value(layout->scaleMode); },
        [layout](Runtime& rt, Object*, Args& args) -> Value {
            // Matching ignores case, and the stored name keeps its listed capitals: "NOSCALE"
            // stores "noScale".
            const std::string lower = ToLowerAscii(rt.ToString(Arg(args, 0)));
            const char* modes[] = {"showAll", "exactFit", "noBorder", "noScale"};
            // Any unknown mode falls back to showAll rather than keeping the old value.
            layout->scaleMode = "showAll";
            for (const char* m : modes)
                if (ToLowerAscii(m) == lower) layout->scaleMode = m;
            return {};
        });
    // The converted frame is always the movie's own size.
    Accessor(
        machine, stage, "width", [](Runtime& rt, Object*, Args&) { return Value(rt.stageWidth); },
        [](Runtime&, Object*, Args&) { return Value(); });
    Accessor(
        machine, stage, "height", [](Runtime& rt, Object*, Args&) { return Value(rt.stageHeight); },
        [](Runtime&, Object*, Args&) { return Value(); });
    // A plain data property, so scripts can overwrite it, unlike the accessors.
    stage->Define("showMenu", Value(true), flag::DontEnum);
    machine.global->Define("Stage", Value(stage), flag::DontEnum);
}

void RegisterSelection(Runtime& machine, Object* broadcaster) {
    Object* selection = machine.NewObject();
    MakeBroadcaster(machine, selection, broadcaster);
    // Nothing ever has focus, so getFocus gives null and setFocus reports failure.
    machine.Method(selection, "getFocus",
                   [](Runtime&, Object*, Args&) -> Value { return Value::Null(); });
    machine.Method(selection, "setFocus",
                   [](Runtime&, Object*, Args&) -> Value { return Value(false); });
    // All three share one function that returns -1, meaning no selection.
    for (const char* name : {"getBeginIndex", "getEndIndex", "getCaretIndex"})
        machine.Method(selection, name,
                       [](Runtime&, Object*, Args&) -> Value { return Value(-1); });
    machine.Method(selection, "setSelection", [](Runtime&, Object*, Args&) -> Value { return {}; });
    machine.global->Define("Selection", Value(selection), flag::DontEnum);
}

void RegisterSystem(Runtime& machine) {
    Object* system = machine.NewObject();
    Object* caps = machine.NewObject();
    // Fixed answers that do not depend on the machine running the conversion.
    const std::pair<const char*, Value> values[] = {
        {"version", Value("LNX 10,0,0,0")},
        {"os", Value("Linux")},
        {"manufacturer", Value("Adobe Linux")},
        {"playerType", Value("StandAlone")},
        {"language", Value("en")},
        {"screenResolutionX", Value(1536)},
        {"screenResolutionY", Value(864)},
        {"screenDPI", Value(72)},
        {"pixelAspectRatio", Value(1)},
        {"screenColor", Value("color")},
        {"hasAudio", Value(true)},
        {"hasMP3", Value(true)},
        {"hasVideoEncoder", Value(false)},
        {"hasAudioEncoder", Value(false)},
        {"hasStreamingAudio", Value(true)},
        {"hasStreamingVideo", Value(false)},
        {"hasPrinting", Value(false)},
        {"hasAccessibility", Value(false)},
        {"isDebugger", Value(false)},
        {"localFileReadDisable", Value(true)},
        {"avHardwareDisable", Value(true)},
    };
    // Each capability is hidden, undeletable and read-only.
    for (const auto& [name, value] : values) caps->Define(name, value, kHidden | flag::ReadOnly);
    system->Define("capabilities", Value(caps), flag::DontEnum);
    // A movie played from a local file may use the network (which scripts here never reach).
    Object* security = machine.NewObject();
    // Read-only, so scripts cannot change the reported sandbox.
    security->Define("sandboxType", Value("localWithNetwork"), kHidden | flag::ReadOnly);
    // These calls accept any arguments and do nothing.
    for (const char* name : {"allowDomain", "allowInsecureDomain", "loadPolicyFile"})
        machine.Method(security, name, [](Runtime&, Object*, Args&) -> Value { return {}; });
    system->Define("security", Value(security), flag::DontEnum);
    system->Define("useCodepage", Value(false), flag::DontEnum);
    // Reports failure, as nothing is copied anywhere.
    machine.Method(system, "setClipboard",
                   [](Runtime&, Object*, Args&) -> Value { return Value(false); });
    machine.Method(system, "showSettings", [](Runtime&, Object*, Args&) -> Value { return {}; });
    machine.global->Define("System", Value(system), flag::DontEnum);
}

// Calling or constructing SharedObject gives undefined; usable objects come only from getLocal.
void RegisterSharedObject(Runtime& machine) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor =
        machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; }, proto);
    // One object per name for the whole playback: getLocal twice gives the same data back.
    Object* store = machine.NewObject();
    machine.Method(ctor, "getLocal", [proto, store](Runtime& rt, Object*, Args& args) -> Value {
        // The key joins the name (first argument) and the path (second argument) with a newline,
        // so one name under two paths gives two separate objects.
        const std::string name = rt.ToString(Arg(args, 0)) + "\n" + rt.ToString(Arg(args, 1));
        // An entry that does not hold an object counts as missing; only objects are stored below.
        if (Object* existing =
                store->FindOwn(name) ? store->FindOwn(name)->value.AsObject() : nullptr)
            return Value(existing);
        Object* so = rt.NewObject();
        // Setting the prototype by hand gives the object flush, close, getSize and clear.
        so->proto = proto;
        // data is hidden from enumeration but holds whatever the script stores, for the rest of
        // the playback.
        so->Define("data", Value(rt.NewObject()), flag::DontEnum);
        store->SetOwn(name, Value(so));
        return Value(so);
    });
    // Reports success though nothing is written.
    machine.Method(proto, "flush", [](Runtime&, Object*, Args&) -> Value { return Value(true); });
    machine.Method(proto, "close", [](Runtime&, Object*, Args&) -> Value { return {}; });
    // Always 0, whatever data holds.
    machine.Method(proto, "getSize", [](Runtime&, Object*, Args&) -> Value { return Value(0); });
    machine.Method(proto, "clear", [](Runtime& rt, Object* self, Args&) -> Value {
        // Installs a new empty data object, so a script still holding the old one keeps its
        // values; a call without a this does nothing.
        if (self) rt.Set(self, "data", Value(rt.NewObject()));
        return {};
    });
    machine.global->Define("SharedObject", Value(ctor), flag::DontEnum);
}

}  // namespace

// AsBroadcaster is registered first because the four objects after it take their listener methods
// from it; System and SharedObject do not use it.
void RegisterPlayerObjects(Runtime& machine) {
    Object* broadcaster = RegisterAsBroadcaster(machine);
    RegisterKey(machine, broadcaster);
    RegisterMouse(machine, broadcaster);
    RegisterStage(machine, broadcaster);
    RegisterSelection(machine, broadcaster);
    RegisterSystem(machine);
    RegisterSharedObject(machine);
}

}  // namespace swf::avm1
