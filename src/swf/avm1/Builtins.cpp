/*
 * Builds all of a runtime's built-in objects and gives built-ins two helpers. The prototypes other
 * built-ins share are made first, so every registration function finds them in place. The
 * registrations then run in a fixed order, with the numbered natives and the declarations after
 * every class.
 */
#include "swf/avm1/Builtins.h"

#include "swf/avm1/Clip.h"
#include "swf/avm1/builtins/BitmapDataObject.h"

namespace swf::avm1 {

void RegisterBuiltins(Runtime& rt) {
    // The array prototype is itself an ArrayObject that inherits from the object prototype, with
    // name case handling taken from the runtime.
    rt.arrayProto = rt.Make<ArrayObject>(rt.objectProto, rt.Caseless());
    rt.stringProto = rt.NewObject();
    rt.numberProto = rt.NewObject();
    rt.booleanProto = rt.NewObject();
    rt.movieClipProto = rt.NewObject();
    rt.errorProto = rt.NewObject();
    RegisterObject(rt);
    RegisterFunction(rt);
    RegisterGlobalFunctions(rt);
    RegisterArray(rt);
    RegisterString(rt);
    RegisterNumberAndBoolean(rt);
    RegisterMath(rt);
    RegisterMovieClip(rt);
    RegisterMovieClipDrawing(rt);
    RegisterMovieClipDisplay(rt);
    RegisterMovieClipPointer(rt);
    RegisterMovieClipMask(rt);
    RegisterError(rt);
    RegisterTimers(rt);
    RegisterDate(rt);
    RegisterGeometry(rt);
    RegisterTransform(rt);
    RegisterPlayerObjects(rt);
    RegisterColor(rt);
    // XMLNode's prototype is made first and handed to XML, which builds on it.
    RegisterXml(rt, RegisterXmlNode(rt));
    RegisterLoadVars(rt);
    RegisterMovieClipLoader(rt);
    RegisterPrintJob(rt);
    RegisterExternalInterface(rt);
    RegisterSound(rt);
    RegisterLocalConnection(rt);
    RegisterFileReferenceList(rt);
    RegisterTextField(rt);
    RegisterTextSnapshot(rt);
    RegisterContextMenu(rt);
    RegisterBitmapData(rt);
    RegisterFilterClasses(rt);
    RegisterNativeIds(rt);
    RegisterDeclarations(rt);
}

ClipObject* AsClip(Object* o) {
    // The kind is checked before the cast, and null gives null.
    return o && o->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

void DefineAccessor(Runtime& rt, Object* target, std::string_view name, NativeFunction get,
                    NativeFunction set, std::uint16_t flags) {
    // The property is defined with a placeholder value; reads go through the getter, and without a
    // setter writes have nothing to run.
    Property& p = target->Define(name, Value(), flags);
    p.getter = rt.NewFunction(std::move(get));
    if (set) p.setter = rt.NewFunction(std::move(set));
}

}  // namespace swf::avm1
