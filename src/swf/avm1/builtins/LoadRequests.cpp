#include "swf/avm1/builtins/LoadRequests.h"

#include "swf/avm1/Runtime.h"

namespace swf::avm1 {

void RefuseLoad(Runtime& rt, std::string_view what, const std::string& url) {
    rt.Warn(std::string(what) + "(\"" + url +
            "\") fails: scripts may not read files or the network");
}

void FailDataLoad(Runtime& rt, Object* target, std::string_view what, const std::string& url) {
    RefuseLoad(rt, what, url);
    if (!target) return;
    rt.Set(target, "loaded", Value(false));
    rt.Set(target, "_bytesLoaded", Value(0));
    AfterScripts(rt, [target](Runtime& r) {
        r.Set(target, "loaded", Value(false));
        r.CallMethod(Value(target), "onData", {Value()});
    });
}

void AfterScripts(Runtime& rt, std::function<void(Runtime&)> work) {
    rt.afterScripts.push_back(std::move(work));
}

bool RunAfterScripts(Runtime& rt) {
    if (rt.afterScripts.empty()) return false;
    std::vector<std::function<void(Runtime&)>> work;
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
