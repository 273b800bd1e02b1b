// Scripts never reach a file, the network or a process. A request to load or send something
// gets a warning on standard error and then fails the way the reference player reports a file
// that is not there: the failure callbacks run once the current frame's scripts are done.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace swf::avm1 {

class Object;
class Runtime;

// Warns that `what` (e.g. "XML.load") of `url` is refused.
void RefuseLoad(Runtime& rt, std::string_view what, const std::string& url);
// XML and LoadVars: refuses the load of `url` for `target`, whose `loaded` turns false and
// whose onData hears `undefined` after the frame's scripts, as for a file that is not there.
void FailDataLoad(Runtime& rt, Object* target, std::string_view what, const std::string& url);
// The methods XML and LoadVars share: `load`, `sendAndLoad` and `send` refused as above,
// `getBytesLoaded`/`getBytesTotal`, `addRequestHeader`, and the player's own `onData` (text that
// arrived goes through `parseMethod`, then onLoad hears how it went) and an empty `onLoad`.
// `className` names the class in warnings.
void AddDataLoaderMethods(Runtime& machine, Object* proto, const std::string& className,
                          const std::string& parseMethod);
// Queues `work` to run after the frame's scripts, in the order queued.
void AfterScripts(Runtime& rt, std::function<void(Runtime&)> work);
// Runs the queued work (and work it queues); false when there was none. The timeline host
// calls this once its script queue is empty.
bool RunAfterScripts(Runtime& rt);

}  // namespace swf::avm1
