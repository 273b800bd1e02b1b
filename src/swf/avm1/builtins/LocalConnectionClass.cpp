// LocalConnection within the one movie that plays: receivers connect to channel names, senders
// send method calls to them. Nothing leaves the movie. A message is delivered once the frame's
// scripts have run, to whoever holds its channel then, provided someone held it when it was
// sent: the sender's onStatus hears "status" (delivered) or "error" (nobody there), then the
// receiver's method runs; what it throws is dropped. Channel names match in any case; "localhost:"
// may prefix a name that does not start with an underscore.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

namespace {

constexpr const char* kDomain = "localhost";

struct Channels {
    std::unordered_map<std::string, Object*> byName;  // lower-case name -> receiver
    std::unordered_map<const Object*, std::string> ofReceiver;
};

// A name a script passes: a non-empty string, or nothing.
std::optional<std::string> NameArg(Runtime& rt, const Args& args, std::size_t i) {
    const Value v = Arg(args, i);
    if (!v.IsString()) return std::nullopt;
    std::string name = rt.ToString(v);
    if (name.empty()) return std::nullopt;
    return name;
}

// The channel a send reaches: its name without the local domain's prefix; nothing for another
// domain's, or for a prefixed name starting with an underscore.
std::optional<std::string> ChannelOf(const std::string& name) {
    const std::string lower = ToLowerAscii(name);
    const auto colon = lower.find(':');
    if (colon == std::string::npos) return lower;
    std::string rest = lower.substr(colon + 1);
    if (lower.substr(0, colon) != kDomain || rest.empty() || rest[0] == '_') return std::nullopt;
    return rest;
}

bool Reserved(const std::string& method) {
    for (const char* name :
         {"send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"})
        if (method == name) return true;
    return false;
}

Object* Holder(const Channels& channels, const std::optional<std::string>& channel) {
    const auto found = channel ? channels.byName.find(*channel) : channels.byName.end();
    return found == channels.byName.end() ? nullptr : found->second;
}

void Deliver(Runtime& rt, const Channels& channels, Object* sender,
             const std::optional<std::string>& channel, const std::string& method,
             const Args& args) {
    Object* receiver = channel ? Holder(channels, channel) : nullptr;
    Object* status = rt.NewObject();
    status->SetOwn("level", Value(std::string(receiver ? "status" : "error")));
    rt.CallMethod(Value(sender), "onStatus", {Value(status)});
    if (!receiver) return;
    try {
        rt.CallMethod(Value(receiver), method, args);
    } catch (const ScriptThrow&) {
        rt.callDepth = 0;
    }
}

}  // namespace

void RegisterLocalConnection(Runtime& machine) {
    auto channels = std::make_shared<Channels>();
    Object* proto = machine.NewObject();
    machine.Method(proto, "connect", [channels](Runtime& rt, Object* self, Args& args) -> Value {
        const auto name = NameArg(rt, args, 0);
        if (!self || !name || name->find(':') != std::string::npos ||
            channels->ofReceiver.count(self))
            return Value(false);
        const std::string key = ToLowerAscii(*name);
        if (!channels->byName.emplace(key, self).second) return Value(false);
        channels->ofReceiver[self] = key;
        return Value(true);
    });
    machine.Method(proto, "close", [channels](Runtime&, Object* self, Args&) -> Value {
        const auto it = channels->ofReceiver.find(self);
        if (it != channels->ofReceiver.end()) {
            channels->byName.erase(it->second);
            channels->ofReceiver.erase(it);
        }
        return {};
    });
    machine.Method(proto, "send", [channels](Runtime& rt, Object* self, Args& args) -> Value {
        const auto name = NameArg(rt, args, 0);
        const auto method = NameArg(rt, args, 1);
        if (!self || !name || !method || Reserved(*method)) return Value(false);
        const Args rest(args.begin() + 2, args.end());
        auto channel = ChannelOf(*name);
        if (!Holder(*channels, channel)) channel.reset();
        AfterScripts(rt, [channels, self, channel, method = *method, rest](Runtime& r) {
            Deliver(r, *channels, self, channel, method, rest);
        });
        return Value(true);
    });
    machine.Method(proto, "domain",
                   [](Runtime&, Object*, Args&) -> Value { return Value(std::string(kDomain)); });
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args&) -> Value {
            rt.BindAsItself(self);
            return self ? Value(self) : Value();
        },
        proto);
    machine.global->Define("LocalConnection", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
