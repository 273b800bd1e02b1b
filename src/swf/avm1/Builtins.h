// The built-in classes and functions. Each lives in builtins/ in a file of its own with one
// entry point, called once when a runtime starts, that puts its constructor, prototype methods
// and functions on _global:
//
//     void RegisterArray(Runtime& rt) {
//         Object* proto = rt.arrayProto;                 // or a fresh rt.NewObject()
//         rt.Method(proto, "push", [](Runtime& rt, Object* self, Args& args) -> Value {...});
//         FunctionObject* ctor = rt.NewFunction(call, proto);   // sets prototype/constructor
//         ctor->construct = ...;                         // when `new` makes a special object
//         rt.global->Define("Array", Value(ctor), flag::DontEnum);
//     }
//
// and a line in RegisterBuiltins (Builtins.cpp). Prototypes other built-ins need are kept on
// the runtime (rt.arrayProto, rt.stringProto, ...) and made before any registration runs.
#pragma once

#include <string_view>

#include "swf/avm1/Runtime.h"

namespace swf::avm1 {

void RegisterBuiltins(Runtime& rt);

void RegisterObject(Runtime& rt);
void RegisterFunction(Runtime& rt);
void RegisterGlobalFunctions(Runtime& rt);
void RegisterArray(Runtime& rt);
void RegisterString(Runtime& rt);
void RegisterNumberAndBoolean(Runtime& rt);
void RegisterMath(Runtime& rt);
void RegisterMovieClip(Runtime& rt);
void RegisterMovieClipDrawing(Runtime& rt);
void RegisterMovieClipDisplay(Runtime& rt);
void RegisterMovieClipPointer(Runtime& rt);
void RegisterMovieClipMask(Runtime& rt);
void RegisterTransform(Runtime& rt);
void RegisterError(Runtime& rt);
void RegisterTimers(Runtime& rt);
void RegisterDate(Runtime& rt);
// Whether the object is a date (made by Date or bound to one by its constructor).
bool IsDate(Object* o);
void RegisterGeometry(Runtime& rt);
// Whether the object is a flash.geom.ColorTransform (made by it or bound to one).
bool IsColorTransform(Object* o);
void RegisterPlayerObjects(Runtime& rt);
void RegisterColor(Runtime& rt);
void RegisterTextSnapshot(Runtime& rt);
// XMLNode's prototype, which XML's builds on.
Object* RegisterXmlNode(Runtime& rt);
void RegisterXml(Runtime& rt, Object* xmlNodeProto);
void RegisterLoadVars(Runtime& rt);
void RegisterMovieClipLoader(Runtime& rt);
void RegisterPrintJob(Runtime& rt);
void RegisterExternalInterface(Runtime& rt);
void RegisterSound(Runtime& rt);
void RegisterLocalConnection(Runtime& rt);
void RegisterFileReferenceList(Runtime& rt);

class XmlNode;
// A node of `type` (1 element, 3 text) whose name or value is `text`.
XmlNode* NewXmlNode(Runtime& rt, Object* proto, const Value& type, const Value& text);
void RegisterTextField(Runtime& rt);
void RegisterContextMenu(Runtime& rt);
// After the classes it numbers: ASnative and the functions that set numbered natives.
void RegisterNativeIds(Runtime& rt);
// Last: every built-in object's members in the player's order and with its flags, stand-ins
// for the player's names no built-in above defines, and the versions that see them.
void RegisterDeclarations(Runtime& rt);

// Helpers for built-ins.
inline Value Arg(const Args& args, std::size_t i) {
    return i < args.size() ? args[i] : Value();
}
// `o` as a movie clip (text fields and other objects are not), or null.
ClipObject* AsClip(Object* o);
// Defines `name` on `target` as a property read and written through native functions (a
// property without a setter ignores writes).
void DefineAccessor(Runtime& rt, Object* target, std::string_view name, NativeFunction get,
                    NativeFunction set = nullptr, std::uint16_t flags = flag::DontEnum);
// The object a dotted path from `from` names through own properties, whatever the versions
// that see them (Declarations.cpp); null when a step is missing.
Object* OwnPath(Object* from, std::string_view path);

}  // namespace swf::avm1
