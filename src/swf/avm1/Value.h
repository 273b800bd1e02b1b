// A script value: undefined, null, a boolean, a number, a string or an object. Objects live in
// the runtime's heap and are referred to by plain pointers.
#pragma once

#include <string>
#include <utility>

namespace swf::avm1 {

class Object;

enum class Type : unsigned char { Undefined, Null, Boolean, Number, String, Object };

struct Value {
    Type type = Type::Undefined;
    bool boolean = false;
    double number = 0;
    std::string string;
    Object* object = nullptr;

    Value() = default;
    Value(bool b) : type(Type::Boolean), boolean(b) {}
    Value(double n) : type(Type::Number), number(n) {}
    Value(int n) : type(Type::Number), number(n) {}
    Value(std::string s) : type(Type::String), string(std::move(s)) {}
    Value(const char* s) : type(Type::String), string(s) {}
    Value(Object* o) : type(o ? Type::Object : Type::Null), object(o) {}

    static Value Null() {
        Value v;
        v.type = Type::Null;
        return v;
    }

    bool IsUndefined() const { return type == Type::Undefined; }
    bool IsNullish() const { return type == Type::Undefined || type == Type::Null; }
    bool IsObject() const { return type == Type::Object; }
    bool IsString() const { return type == Type::String; }
    bool IsNumber() const { return type == Type::Number; }
    Object* AsObject() const { return type == Type::Object ? object : nullptr; }
};

}  // namespace swf::avm1
