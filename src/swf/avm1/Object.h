// Script objects: own properties in the order they were made, a prototype, and the kinds that
// carry more (functions, arrays, boxed primitives, clips). What a property access does (the
// prototype chain, getters and setters, clip properties) is the runtime's business; an object
// only stores.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "swf/avm1/Value.h"

namespace swf::avm1 {

class Runtime;

namespace flag {
constexpr std::uint16_t DontEnum = 1, DontDelete = 2, ReadOnly = 4;
// Hide the property from movies of some versions: SWF 5 and older, SWF 6 alone, before 7,
// before 8, before 9 and before 10.
constexpr std::uint16_t OnlyFrom6 = 0x80, HiddenIn6 = 0x100, OnlyFrom7 = 0x400, OnlyFrom8 = 0x1000,
                        OnlyFrom9 = 0x2000, OnlyFrom10 = 0x4000;
}  // namespace flag

struct Property {
    std::string name;  // as first written
    // The stored value. A property made by addProperty keeps it beside its getter and setter:
    // built-ins and recursion past the nesting limit still see it.
    Value value;
    Object* getter = nullptr;
    Object* setter = nullptr;
    std::uint16_t flags = 0;
    bool IsAccessor() const { return getter != nullptr; }
};

using Args = std::vector<Value>;
// A built-in function: `self` is the object it was called on (null for a bare call).
using NativeFunction = std::function<Value(Runtime& rt, Object* self, Args& args)>;

enum class ObjectKind : unsigned char {
    Plain,
    Function,
    Array,
    Boxed,
    Clip,
    TextField,
    Super,
    Other
};

class Object {
  public:
    Object(Object* prototype, bool caseless) : proto(prototype), caseless_(caseless) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual ObjectKind Kind() const { return ObjectKind::Plain; }
    bool IsFunction() const { return Kind() == ObjectKind::Function; }
    // Whether a built-in constructor made this object one of its kind (an array, a date, a
    // sound). A plain object is not one yet: a built-in constructor run on it (super() in a
    // class built on a built-in) makes it one; after that no other can.
    bool IsNative() const {
        return native != nullptr || (Kind() != ObjectKind::Plain && Kind() != ObjectKind::Super);
    }

    Property* FindOwn(std::string_view name);
    const Property* FindOwn(std::string_view name) const;
    // Creates or overwrites the property (read-only flags are the caller's concern); the
    // flags of an existing property stay unless `flags` is given.
    Property& SetOwn(std::string_view name, Value value);
    Property& Define(std::string_view name, Value value, std::uint16_t flags);
    bool DeleteOwn(std::string_view name);  // false when missing or DontDelete
    // Makes the property the newest one, as if made last (for..in lists it first).
    void MoveToEnd(std::string_view name);
    // Names of own properties in creation order; `enumerableOnly` leaves DontEnum ones out.
    std::vector<std::string> OwnKeys(bool enumerableOnly) const;
    std::size_t PropertyCount() const { return props_.size(); }
    const std::vector<Property>& Properties() const { return props_; }

    // Called when an own property is written, for kinds that track some (array length).
    virtual void OnOwnSet(std::string_view name, const Value& value);
    // Properties the kind computes (array length, clip properties); true when handled. A plain
    // object bound to Array keeps its elements and computes its length as an array does.
    virtual bool GetSpecial(Runtime& rt, std::string_view name, Value& out);
    virtual bool SetSpecial(Runtime& rt, std::string_view name, const Value& value);

    Object* proto = nullptr;
    // What a built-in constructor bound a plain object to: the object that keeps the state of
    // its kind, or the object itself for kinds whose state is plain properties.
    Object* native = nullptr;
    // The class name Object.prototype.toString reports.
    std::string className = "Object";
    // Interfaces (implementsOp), checked by instanceof.
    std::vector<Object*> interfaces;
    // Watchers: name key -> (callback, user data).
    std::unordered_map<std::string, std::pair<Object*, Value>> watchers;
    bool marked = false;  // collector's mark

  protected:
    std::string Key(std::string_view name) const;
    // Drops the own elements at `n` and past, and makes `length` n.
    void CutElements(std::size_t n, std::size_t& length);

  private:
    std::vector<Property> props_;
    std::unordered_map<std::string, std::size_t> index_;
    bool caseless_;
};

struct Code {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t begin = 0, end = 0;
    std::uint8_t version = 0;  // of the movie that holds the code
};

struct Scope;  // defined by the interpreter

// A function written in the movie.
struct ScriptFunction {
    std::string name;
    Code body;
    std::vector<std::pair<std::uint8_t, std::string>> params;  // register (0: none), name
    std::uint8_t registerCount = 0;
    std::uint16_t flags = 0;  // DefineFunction2 preload and suppress flags
    bool isFunction2 = false;
    std::shared_ptr<const std::vector<std::string>> constants;
    std::shared_ptr<Scope> scope;  // where it was defined
    Object* target = nullptr;      // the clip whose timeline defined it
};

class FunctionObject : public Object {
  public:
    using Object::Object;
    ObjectKind Kind() const override { return ObjectKind::Function; }
    NativeFunction native;
    // Built-in constructors that make their own kind of object on `new`.
    NativeFunction construct;
    // Such a constructor, given an existing object in `self` (super() in a class built on it),
    // makes that object one of its kind when it is plain, and returns what super() returns.
    bool constructsExisting = false;
    std::shared_ptr<const ScriptFunction> script;
};

class ArrayObject : public Object {
  public:
    ArrayObject(Object* prototype, bool caseless) : Object(prototype, caseless) {
        className = "Array";
    }
    ObjectKind Kind() const override { return ObjectKind::Array; }
    void OnOwnSet(std::string_view name, const Value&) override;
    bool GetSpecial(Runtime&, std::string_view name, Value& out) override;
    bool SetSpecial(Runtime& rt, std::string_view name, const Value& v) override;
    std::size_t length = 0;

    void SetLength(std::size_t n);
};

// Boolean, Number and String objects: a primitive in a box.
class BoxedObject : public Object {
  public:
    // A String object gets its length as an own property, hidden and kept from delete.
    BoxedObject(Object* prototype, bool caseless, Value v);
    ObjectKind Kind() const override { return ObjectKind::Boxed; }
    Value primitive;
};

// `super` in a function: it reads from the prototype above `home`, the object the running
// function was found on, while methods called through it run on the same `this`; calling it
// runs the constructor of the class above.
class SuperObject : public Object {
  public:
    SuperObject(Object* home, bool caseless, Object* thisObject);
    ObjectKind Kind() const override { return ObjectKind::Super; }
    // `home` is found again as far along `this`'s chain as it was when the function started,
    // so a prototype changed since is the one super reads and calls.
    Object* Home();
    Object* self;

  private:
    Object* home_;
    int depth_ = 0;  // links from `this` to home; 0 when home is not on its chain
};

// The state of kind T that an object was made with or that a constructor bound it to.
template <class T>
T* NativeAs(Object* o) {
    if (!o) return nullptr;
    if (auto* own = dynamic_cast<T*>(o)) return own;
    return o->native && o->native != o ? dynamic_cast<T*>(o->native) : nullptr;
}

// Index of a property name that is a whole number without sign or leading zeros.
bool ArrayIndex(std::string_view name, std::size_t& index);

}  // namespace swf::avm1
