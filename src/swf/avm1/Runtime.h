// The script machine's state for one movie: the heap, _global, the built-in prototypes, the
// conversions between types, property access along prototype chains, calls, and the playback
// clock. Deterministic: time is the movie's own clock and random numbers come from a fixed seed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "swf/avm1/Object.h"
#include "swf/avm1/Value.h"

namespace swf::avm1 {

class ClipObject;
class ClipHost;
struct Activation;
class ScriptSounds;

// Thrown through native code to unwind a script: a script-level throw carries its value; an
// abandoned script (budget, recursion) carries none.
struct ScriptThrow {
    Value value;
};
struct ScriptAbort {
    std::string reason;
};

class Runtime {
  public:
    // Actions one frame's scripts may run before the running script is abandoned.
    static constexpr std::uint64_t kFrameBudget = 10'000'000;
    static constexpr int kMaxCallDepth = 256;

    explicit Runtime(std::uint8_t version);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    std::uint8_t Version() const { return version_; }

    // Where trace() lines and warnings go.
    std::function<void(const std::string&)> trace;
    std::function<void(const std::string&)> warn;
    void Warn(const std::string& message);
    // A warning the reference player writes among the traced lines ("Warning: ..."), up to
    // its limit of 100 a movie.
    void PlayerWarning(const std::string& message);

    ClipHost* host = nullptr;

    // --- objects
    template <typename T, typename... A>
    T* Make(A&&... args) {
        auto object = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = object.get();
        heap_.push_back(std::move(object));
        return raw;
    }
    // For a built-in constructor run on an existing object: makes a plain object one of its
    // kind, with state T made of `args`; null when the object already is of some kind.
    template <typename T, typename... A>
    T* Bind(Object* object, A&&... args) {
        if (!object || object->IsNative()) return nullptr;
        T* state = Make<T>(std::forward<A>(args)...);
        object->native = state;
        return state;
    }
    // The same for built-ins whose state is plain properties: the object keeps its own.
    void BindAsItself(Object* object) {
        if (object && !object->IsNative()) object->native = object;
    }
    Object* NewObject();
    ArrayObject* NewArray(const std::vector<Value>& items = {});
    FunctionObject* NewFunction(NativeFunction fn, Object* prototypeObject = nullptr);
    // A built-in method on `target`, hidden from enumeration.
    FunctionObject* Method(Object* target, std::string_view name, NativeFunction fn);
    bool Caseless() const { return version_ < 7; }

    Object* global = nullptr;
    Object* objectProto = nullptr;
    Object* functionProto = nullptr;
    Object* arrayProto = nullptr;
    Object* stringProto = nullptr;
    Object* numberProto = nullptr;
    Object* booleanProto = nullptr;
    Object* movieClipProto = nullptr;
    Object* errorProto = nullptr;
    // The flash.filters classes by the filter type a placement stores (Filter::type), for the
    // filter objects a clip's `filters` gives.
    struct BuiltinClass {
        FunctionObject* constructor = nullptr;
        Object* prototype = nullptr;
    };
    std::array<BuiltinClass, 8> filterClasses{};

    // --- conversions, with the rules of the movie's version
    double ToNumber(const Value& v);
    std::string ToString(const Value& v);
    bool ToBoolean(const Value& v) const;
    Value ToPrimitive(const Value& v, bool preferString = false);
    Object* ToObject(const Value& v);
    std::int32_t ToInt32(const Value& v) { return ToInt32(ToNumber(v)); }
    static std::int32_t ToInt32(double d);
    std::string TypeOf(const Value& v) const;
    bool LooseEquals(const Value& a, const Value& b);
    static bool StrictEquals(const Value& a, const Value& b);
    // a < b: true, false, or undefined when either is NaN.
    Value LessThan(const Value& a, const Value& b);

    // --- properties
    Value Get(Object* object, std::string_view name);
    Value GetMember(const Value& base, std::string_view name);
    void Set(Object* object, std::string_view name, Value value);
    bool Has(Object* object, std::string_view name);
    // The property found along the prototype chain, and the object that owns it.
    Property* Lookup(Object* object, std::string_view name, Object** owner = nullptr);
    // Whether this movie's version sees the property (flags can hide it by version).
    bool Visible(const Property& p) const;
    // The object's own property as this movie sees it, or null.
    Property* FindVisible(Object* object, std::string_view name);
    // What a script reads for a name no object along the chain has: the chain's __resolve
    // function called with the name, or undefined.
    Value Resolve(Object* object, std::string_view name);
    // Getters, setters and watchers of one property nest only so deep (SWF 6: not at all);
    // past that the stored value is read or written instead, and a watcher is left out.
    Value CallGetter(Object* self, Object* owner, std::string_view name);
    void CallSetter(Object* self, Object* owner, std::string_view name, const Value& value);
    Value CallWatcher(Object* object, std::string_view name, Value value);
    bool InstanceOf(Object* object, Object* constructor);

    // --- calls
    // `home` is the object the function was found on, where its `super` starts (the
    // prototype of `self` when not given).
    Value Call(const Value& function, const Value& self, Args& args, Object* home = nullptr);
    Value CallMethod(const Value& base, std::string_view name, Args args);
    Value Construct(const Value& constructor, Args& args);
    int callDepth = 0;
    int maxCallDepth = kMaxCallDepth;
    // Set for one call: the script function runs with `this` undefined rather than on its
    // timeline (a method call with an empty name).
    bool nextCallWithoutThis = false;
    // The operand stack every piece of code shares; emptied when a frame's scripts start.
    std::vector<Value> stack;
    Activation* running = nullptr;  // the innermost code running now

    // --- budget and clock
    void ResetBudget() { budget_ = kFrameBudget; }
    void Spend() {
        if (budget_ == 0) throw ScriptAbort{"the script ran too long"};
        --budget_;
    }
    double clockMs = 0;  // the movie's own time
    // fscommand("quit") was called: a player would close now.
    bool quitRequested = false;
    // What `new Date()` reads at clock 0 (2001-02-03 04:05:06 UTC), and local time minus UTC.
    double dateOriginMs = 981173106000.0;
    int dateZoneOffsetMinutes = 0;
    double stageWidth = 0, stageHeight = 0;  // pixels, from the movie header
    double movieBytes = 0;                   // the file's length, as its header gives it
    double Random();                         // [0, 1), deterministic

    // Code runners: frame actions on the timeline of `clip`; a function's body.
    void RunFrameCode(const Code& code, ClipObject* clip);
    Value RunFunction(FunctionObject& f, const ScriptFunction& s, Object* self, Args& args,
                      ClipObject* target, Object* home = nullptr);

    // Every root-level clip known to scripts (_root, _level0).
    ClipObject* root = nullptr;

    // Sounds the Sound object plays; made with its class.
    std::shared_ptr<ScriptSounds> sounds;

    // Work for after the frame's scripts (failed loads report then); see LoadRequests.h.
    std::vector<std::function<void(Runtime&)>> afterScripts;

    // Told of each clip or field about to leave the stage, while it still has its place.
    std::function<void(Runtime&, ClipObject&)> leavingStage;

    // The clip or field with keyboard focus (Selection moves it), and the one last marked on
    // the stage as showing it; see FocusHighlight.h.
    ClipObject* focus = nullptr;
    ClipObject* focusShown = nullptr;
    // The focused clip had nothing to draw when it took focus, so it shows no rectangle.
    bool focusTakenEmpty = false;

  private:
    // Set after the watcher: setters, clip properties, then the own property.
    void Store(Object* object, std::string_view name, Value value);

    std::uint8_t version_;
    std::vector<std::unique_ptr<Object>> heap_;
    std::uint64_t budget_ = kFrameBudget;
    int playerWarnings_ = 0;
    std::uint64_t randomState_ = 0x2545F4914F6CDD1DULL;
    // Getter, setter and watcher calls running now, by object and property key.
    std::map<std::pair<const Object*, std::string>, int> propertyCalls_;
    friend class PropertyCallGuard;
};

// "1.5", "1e+21", "NaN": numbers as the reference prints them.
std::string NumberToString(double d);
// Parses text as the reference's Number() does (decimal, hex with 0x in strings, whitespace).
double StringToNumber(std::string_view s, std::uint8_t version);

}  // namespace swf::avm1
