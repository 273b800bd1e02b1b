/*
 * Answers data-loading requests without reading files or the network. load, sendAndLoad and send
 * only warn; the two loads also queue a callback that calls onData(undefined), and the default
 * onData turns that into onLoad(false). Queued work waits in rt.afterScripts until RunAfterScripts
 * runs it, each item with a fresh budget.
 */
#include "swf/avm1/builtins/LoadRequests.h"

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Runtime.h"

namespace swf::avm1 {

// Only warns: what "XML.load" with url "a.xml" gives `XML.load("a.xml") fails: ...`.
void RefuseLoad(Runtime& rt, std::string_view what, const std::string& url) {
    rt.Warn(std::string(what) + "(\"" + url +
            "\") fails: scripts may not read files or the network");
}

// Marks the target as not loaded at once, and delays onData until RunAfterScripts, so the callback
// never fires inside the script that called load. A null target gets only the warning.
void FailDataLoad(Runtime& rt, Object* target, std::string_view what, const std::string& url) {
    RefuseLoad(rt, what, url);
    if (!target) return;
    rt.Set(target, "loaded", Value(false));
    rt.Set(target, "_bytesLoaded", Value(0));
    AfterScripts(rt, [target](Runtime& r) {
        // Sets loaded to false again when the callback is delivered, so onData sees false whatever
        // the script wrote in the meantime.
        r.Set(target, "loaded", Value(false));
        r.CallMethod(Value(target), "onData", {Value()});
    });
}

void AddDataLoaderMethods(Runtime& machine, Object* proto, const std::string& className,
                          const std::string& parseMethod) {
    machine.Method(proto, "load", [className](Runtime& rt, Object* self, Args& args) -> Value {
        // Without a URL it returns false and queues nothing; otherwise it returns true even though
        // the load will fail.
        if (args.empty()) return Value(false);
        FailDataLoad(rt, self, className + ".load", rt.ToString(args[0]));
        return Value(true);
    });
    machine.Method(proto, "sendAndLoad", [className](Runtime& rt, Object*, Args& args) -> Value {
        if (args.empty()) return Value(false);
        // Reports to the second argument, not to self; an argument that is not an object gives
        // null, which gets only the warning.
        FailDataLoad(rt, Arg(args, 1).AsObject(), className + ".sendAndLoad", rt.ToString(args[0]));
        return Value(true);
    });
    machine.Method(proto, "send", [className](Runtime& rt, Object*, Args& args) -> Value {
        if (args.empty()) return Value(false);
        RefuseLoad(rt, className + ".send", rt.ToString(args[0]));
        return Value(true);
    });
    machine.Method(proto, "getBytesLoaded", [](Runtime& rt, Object* self, Args&) -> Value {
        return rt.Get(self, "_bytesLoaded");
    });
    machine.Method(proto, "getBytesTotal", [](Runtime& rt, Object* self, Args&) -> Value {
        return rt.Get(self, "_bytesTotal");
    });
    machine.Method(proto, "addRequestHeader", [](Runtime&, Object*, Args&) -> Value { return {}; });
    // An undefined text means failure. Otherwise the text is parsed and loaded is set before
    // onLoad(true) runs.
    machine.Method(proto, "onData", [parseMethod](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return {};
        const Value text = Arg(args, 0);
        if (text.IsUndefined()) {
            rt.CallMethod(Value(self), "onLoad", {Value(false)});
            return {};
        }
        rt.CallMethod(Value(self), parseMethod, {text});
        rt.Set(self, "loaded", Value(true));
        rt.CallMethod(Value(self), "onLoad", {Value(true)});
        return {};
    });
    machine.Method(proto, "onLoad", [](Runtime&, Object*, Args&) -> Value { return {}; });
}

void AfterScripts(Runtime& rt, std::function<void(Runtime&)> work) {
    rt.afterScripts.push_back(std::move(work));
}

bool RunAfterScripts(Runtime& rt) {
    if (rt.afterScripts.empty()) return false;
    std::vector<std::function<void(Runtime&)>> work;
    // The queue is swapped out before running, so work queued by these callbacks waits for the
    // next call.
    work.swap(rt.afterScripts);
    for (auto& item : work) {
        try {
            rt.ResetBudget();
            item(rt);
        } catch (const ScriptThrow& thrown) {
            if (rt.trace) rt.trace("Warning: Uncaught exception, " + rt.ToString(thrown.value));
            rt.callDepth = 0;
        } catch (const ScriptAbort& abort) {
            rt.Warn("a load callback was abandoned: " + abort.reason);
            rt.callDepth = 0;
        }
    }
    return true;
}

}  // namespace swf::avm1
