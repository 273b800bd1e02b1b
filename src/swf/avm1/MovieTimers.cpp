// setInterval and setTimeout on the movie's own clock: timers fire in the time between frames,
// in the order they fall due.
#include <algorithm>
#include <vector>

#include "swf/avm1/MovieScripts.h"

namespace swf::avm1 {

namespace {

// A shorter interval fires this often: the reference runs a fast interval several times in a
// frame, not once for every millisecond.
constexpr double kShortestIntervalMs = 10;
// Firings in the time between two frames, all timers together: the most a hostile movie gets.
constexpr int kMostFiringsPerFrame = 1000;

}  // namespace

int MovieScripts::AddTimer(Object* object, const Value& function, double ms, Args args, bool once) {
    if (!(ms >= 0) || timers_.size() >= 10'000) return 0;
    const int id = nextTimer_++;
    timers_.push_back(Timer{id, object, function, ms, rt_.clockMs + ms, std::move(args), once});
    return id;
}

void MovieScripts::ClearTimer(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

// Each pass fires every timer due by the earliest time one falls due, once each in the order
// they fall due; the scripts they queued run after the pass.
void MovieScripts::RunTimers(double until) {
    const double frameTime = rt_.clockMs;
    int fired = 0;
    while (fired < kMostFiringsPerFrame) {
        const auto earliest =
            std::min_element(timers_.begin(), timers_.end(),
                             [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (earliest == timers_.end() || earliest->due > until) break;
        const double now = earliest->due;
        std::vector<std::pair<double, int>> due;
        for (const Timer& t : timers_)
            if (t.due <= now) due.emplace_back(t.due, t.id);
        std::sort(due.begin(), due.end());
        rt_.clockMs = std::max(frameTime, now);
        for (const auto& [when, id] : due) {
            if (fired++ >= kMostFiringsPerFrame) break;
            Fire(id);
        }
        RunQueue();
    }
    rt_.clockMs = frameTime;
}

void MovieScripts::Fire(int id) {
    const auto it =
        std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) return;  // an earlier one of the pass cleared it
    Timer timer = *it;
    if (timer.once)
        timers_.erase(it);
    else
        it->due += std::max(it->interval, kShortestIntervalMs);
    try {
        rt_.ResetBudget();
        Args args = timer.args;
        if (timer.object)
            rt_.Call(rt_.Get(timer.object, rt_.ToString(timer.function)), Value(timer.object),
                     args);
        else
            rt_.Call(timer.function, Value(), args);
    } catch (const ScriptThrow&) {
    } catch (const ScriptAbort& abort) {
        rt_.Warn("a timer's script was abandoned: " + abort.reason);
        rt_.callDepth = 0;
    }
}

}  // namespace swf::avm1
