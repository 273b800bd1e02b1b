// LoadVars: variables as URL-encoded text (decode, toString), and loads and sends that never
// reach a file or the network: they fail as a missing file does.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form encoding: '+' is a space and "%41" a byte.
std::string FormDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Letters and digits stay; every other byte becomes "%XX", as escape() writes it.
std::string FormEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

void Decode(Runtime& rt, Object* self, std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && equals > 0)
            rt.Set(self, FormDecode(pair.substr(0, equals)),
                   Value(FormDecode(pair.substr(equals + 1))));
        start = end + 1;
    }
}

// name=value pairs of the enumerable properties, in the order a for-in loop gives them.
std::string Encode(Runtime& rt, Object* self) {
    std::string out;
    const auto keys = self->OwnKeys(true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        if (!out.empty()) out.push_back('&');
        out += FormEncode(*it) + "=" + FormEncode(rt.ToString(rt.Get(self, *it)));
    }
    return out;
}

}  // namespace

void RegisterLoadVars(Runtime& machine) {
    Object* proto = machine.NewObject();
    machine.Method(proto, "decode", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (self && !args.empty()) Decode(rt, self, rt.ToString(args[0]));
        return {};
    });
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        return self ? Value(Encode(rt, self)) : Value("");
    });
    AddDataLoaderMethods(machine, proto, "LoadVars", "decode");
    proto->Define("contentType", Value("application/x-www-form-urlencoded"), flag::DontEnum);
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args&) -> Value {
            rt.BindAsItself(self);
            return self ? Value(self) : Value();
        },
        proto);
    machine.global->Define("LoadVars", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
