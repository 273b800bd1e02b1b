/*
 * Turns a text listing of action statements into bytecode bytes. Parser moves a single cursor
 * forward through the listing, and Block reads statements until its end. Words found in the
 * simple-operation table become one byte each. Every other statement becomes a record: a code
 * byte, a two-byte length written low byte first, then a payload built with BitWriter. The bodies
 * of with, function and try are assembled by recursive Block calls and appended right after their
 * header record, which carries only the body sizes. Branch offsets are patched once the block
 * ends, so a label can come before or after the jump that uses it.
 */
#include "support/ActionAssembler.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesmarin::test {

namespace {

// Maps each operation word to its code. A word found here is emitted as that byte alone, with no
// length or payload. Block also checks this table so that such words are never read as labels. The
// map is a function-local static, built on the first call.
const std::map<std::string, std::uint8_t>& Simple() {
    static const std::map<std::string, std::uint8_t> ops = {{"end", 0x00},
                                                            {"nextFrame", 0x04},
                                                            {"prevFrame", 0x05},
                                                            {"play", 0x06},
                                                            {"stop", 0x07},
                                                            {"toggleQuality", 0x08},
                                                            {"stopSounds", 0x09},
                                                            {"add", 0x0A},
                                                            {"subtract", 0x0B},
                                                            {"multiply", 0x0C},
                                                            {"divide", 0x0D},
                                                            {"equals", 0x0E},
                                                            {"less", 0x0F},
                                                            {"and", 0x10},
                                                            {"or", 0x11},
                                                            {"not", 0x12},
                                                            {"stringEquals", 0x13},
                                                            {"stringLength", 0x14},
                                                            {"stringExtract", 0x15},
                                                            {"pop", 0x17},
                                                            {"toInteger", 0x18},
                                                            {"getVariable", 0x1C},
                                                            {"setVariable", 0x1D},
                                                            {"setTarget2", 0x20},
                                                            {"stringAdd", 0x21},
                                                            {"getProperty", 0x22},
                                                            {"setProperty", 0x23},
                                                            {"cloneSprite", 0x24},
                                                            {"removeSprite", 0x25},
                                                            {"trace", 0x26},
                                                            {"startDrag", 0x27},
                                                            {"endDrag", 0x28},
                                                            {"stringLess", 0x29},
                                                            {"throw", 0x2A},
                                                            {"castOp", 0x2B},
                                                            {"implementsOp", 0x2C},
                                                            {"randomNumber", 0x30},
                                                            {"mbStringLength", 0x31},
                                                            {"charToAscii", 0x32},
                                                            {"asciiToChar", 0x33},
                                                            {"getTime", 0x34},
                                                            {"mbStringExtract", 0x35},
                                                            {"mbCharToAscii", 0x36},
                                                            {"mbAsciiToChar", 0x37},
                                                            {"delete", 0x3A},
                                                            {"delete2", 0x3B},
                                                            {"defineLocal", 0x3C},
                                                            {"callFunction", 0x3D},
                                                            {"return", 0x3E},
                                                            {"modulo", 0x3F},
                                                            {"newObject", 0x40},
                                                            {"defineLocal2", 0x41},
                                                            {"initArray", 0x42},
                                                            {"initObject", 0x43},
                                                            {"typeOf", 0x44},
                                                            {"targetPath", 0x45},
                                                            {"enumerate", 0x46},
                                                            {"add2", 0x47},
                                                            {"less2", 0x48},
                                                            {"equals2", 0x49},
                                                            {"toNumber", 0x4A},
                                                            {"toString", 0x4B},
                                                            {"pushDuplicate", 0x4C},
                                                            {"stackSwap", 0x4D},
                                                            {"getMember", 0x4E},
                                                            {"setMember", 0x4F},
                                                            {"increment", 0x50},
                                                            {"decrement", 0x51},
                                                            {"callMethod", 0x52},
                                                            {"newMethod", 0x53},
                                                            {"instanceOf", 0x54},
                                                            {"enumerate2", 0x55},
                                                            {"bitAnd", 0x60},
                                                            {"bitOr", 0x61},
                                                            {"bitXor", 0x62},
                                                            {"bitLShift", 0x63},
                                                            {"bitRShift", 0x64},
                                                            {"bitURShift", 0x65},
                                                            {"strictEquals", 0x66},
                                                            {"greater", 0x67},
                                                            {"stringGreater", 0x68},
                                                            {"extends", 0x69},
                                                            {"call", 0x9E}};
    return ops;
}

struct Statement {
    std::string text;
};

// Recursive-descent reader over a view of the listing, so the listing must outlive the parser. The
// cursor only moves forward, except where Try steps back one word.
class Parser {
  public:
    explicit Parser(std::string_view src) : src_(src) {}

    // Statements up to the matching '}' (or the end at the top level).
    Bytes Block(bool nested) {
        Bytes out;
        // Each label maps to the offset in out where the next statement will start. A repeated
        // label keeps its last position. Labels belong to one Block call, so a branch cannot reach
        // a label in a nested or enclosing block.
        std::map<std::string, std::size_t> labels;
        // Records where each branch's two-byte offset field sits, so it can be filled in after
        // every label of the block is known.
        std::vector<std::pair<std::size_t, std::string>> branches;  // offset field, label
        while (true) {
            SkipSpace();
            // Running out of input ends only the top-level block. Inside braces it means a '}' is
            // missing.
            if (pos_ >= src_.size()) {
                if (nested) throw std::invalid_argument("missing '}'");
                break;
            }
            if (src_[pos_] == '}') {
                if (!nested) throw std::invalid_argument("unexpected '}'");
                ++pos_;
                break;
            }
            const std::string word = Word();
            // A label is a word followed at once by ':'. Peek does not skip spaces, so "name :" is
            // not a label.
            if (Peek() == ':' && !Simple().count(word) && word != "push") {
                ++pos_;
                labels[word] = out.size();
                continue;
            }
            Statement(word, out, branches);
        }
        for (const auto& [at, label] : branches) {
            const auto it = labels.find(label);
            if (it == labels.end()) throw std::invalid_argument("no label " + label);
            // The offset counts from the byte after the offset field. Example: a jump record at 0
            // has its field at 3, so the count starts at 5. A label at 20 gives 15, and a label at
            // 0 gives -5, stored as 0xFB 0xFF.
            const auto offset = static_cast<std::int16_t>(static_cast<long>(it->second) -
                                                          static_cast<long>(at + 2));
            out[at] = static_cast<std::uint8_t>(offset & 0xFF);
            out[at + 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
        }
        return out;
    }

  private:
    void Statement(const std::string& word, Bytes& out,
                   std::vector<std::pair<std::size_t, std::string>>& branches) {
        // Simple operations are checked first, so their words cannot be reused for other
        // statements.
        if (auto it = Simple().find(word); it != Simple().end()) {
            out.push_back(it->second);
            return;
        }
        // p collects the payload. Most branches below fill it and fall through to the Record call
        // at the end. Branches that write their own records return early.
        BitWriter p;
        std::uint8_t code = 0;
        if (word == "push") {
            code = 0x96;
            // One push record holds one or more comma-separated values, each a type tag followed
            // by its data.
            do {
                PushValue(p);
            } while (Comma());
        } else if (word == "jump" || word == "if") {
            code = word == "jump" ? 0x99 : 0x9D;
            // The offset is written as zero for now. The label word that follows is resolved when
            // the enclosing Block finishes.
            Record(out, code, Bytes{0, 0});
            branches.emplace_back(out.size() - 2, Word());
            return;
        } else if (word == "constantPool") {
            code = 0x88;
            std::vector<std::string> items;
            do {
                items.push_back(Quoted());
            } while (Comma());
            // Entry count first, then each string in listing order.
            p.U16(static_cast<std::uint16_t>(items.size()));
            for (const auto& s : items) p.String(s);
        } else if (word == "gotoFrame") {
            code = 0x81;
            p.U16(static_cast<std::uint16_t>(Number()));
        } else if (word == "gotoLabel" || word == "setTarget") {
            code = word == "gotoLabel" ? 0x8C : 0x8B;
            p.String(Quoted());
        } else if (word == "storeRegister") {
            code = 0x87;
            p.U8(static_cast<std::uint8_t>(Number()));
        } else if (word == "gotoFrame2") {
            code = 0x9F;
            // Takes a word, not a number: "play" gives 1, and any other word gives 0.
            p.U8(Word() == "play" ? 1 : 0);
        } else if (word == "getURL") {
            code = 0x83;
            p.String(Quoted());
            // The result is ignored, so the two quoted strings may be separated by a comma or by
            // spaces alone.
            Comma();
            p.String(Quoted());
        } else if (word == "function" || word == "function2") {
            Function(word == "function2", out);
            return;
        } else if (word == "with") {
            Expect('{');
            // The record carries only the body size. The body bytes follow the record and are not
            // counted in its length.
            const Bytes body = Block(true);
            p.U16(static_cast<std::uint16_t>(body.size()));
            Record(out, 0x94, p.Take());
            out.insert(out.end(), body.begin(), body.end());
            return;
        } else if (word == "try") {
            Try(out);
            return;
        } else {
            throw std::invalid_argument("unknown statement \"" + word + "\"");
        }
        Record(out, code, p.Take());
    }

    // The name is optional when '(' comes next. In function2 a parameter written "rN:name" is
    // bound to register N. Otherwise its register is 0. Options of the form key=value may appear
    // before '{'. The payload is name, parameter count, register count and flags (function2 only),
    // each parameter's register (function2 only) and name, and finally the body size. The body
    // follows the record.
    void Function(bool second, Bytes& out) {
        BitWriter p;
        SkipSpace();
        std::string name = Peek() == '(' ? "" : Word();
        Expect('(');
        std::vector<std::pair<int, std::string>> params;
        SkipSpace();
        if (Peek() != ')') {
            do {
                std::string param = Word();
                int reg = 0;
                // Only "r" directly followed by ':' starts a register binding, and the rest of the
                // word must parse as an integer, or stoi throws.
                if (second && param.size() > 1 && param[0] == 'r' && Peek() == ':') {
                    ++pos_;
                    reg = std::stoi(param.substr(1));
                    param = Word();
                }
                params.emplace_back(reg, param);
            } while (Comma());
        }
        Expect(')');
        // Reads options until '{'. Base 0 lets the values be written as hex with 0x. An unknown
        // key throws.
        int regs = 0, flags = 0;
        while (true) {
            SkipSpace();
            if (Peek() == '{') break;
            const std::string key = Word();
            Expect('=');
            const std::string value = Word();
            if (key == "regs")
                regs = std::stoi(value, nullptr, 0);
            else if (key == "flags")
                flags = std::stoi(value, nullptr, 0);
            else
                throw std::invalid_argument("unknown function option " + key);
        }
        Expect('{');
        const Bytes body = Block(true);
        p.String(name);
        p.U16(static_cast<std::uint16_t>(params.size()));
        if (second) {
            p.U8(static_cast<std::uint8_t>(regs));
            p.U16(static_cast<std::uint16_t>(flags));
        }
        for (const auto& [reg, param] : params) {
            if (second) p.U8(static_cast<std::uint8_t>(reg));
            p.String(param);
        }
        p.U16(static_cast<std::uint16_t>(body.size()));
        Record(out, second ? 0x8E : 0x9B, p.Take());
        out.insert(out.end(), body.begin(), body.end());
    }

    // An optional catch name comes before the try body. "r:N" instead stores the caught value in
    // register N. Any run of catch and finally blocks may follow. A repeated block replaces the
    // earlier one.
    void Try(Bytes& out) {
        SkipSpace();
        std::string catchName;
        int catchRegister = -1;
        if (Peek() != '{') {
            catchName = Word();
            if (catchName == "r" && Peek() == ':') {
                ++pos_;
                catchRegister = static_cast<int>(Number());
            }
        }
        Expect('{');
        const Bytes tryBody = Block(true);
        Bytes catchBody, finallyBody;
        bool hasCatch = false, hasFinally = false;
        while (true) {
            // The cursor is saved so that a word which is neither catch nor finally is handed back
            // to the enclosing Block as its next statement.
            const std::size_t save = pos_;
            SkipSpace();
            if (pos_ >= src_.size()) break;
            const std::string next = Word();
            if (next == "catch") {
                Expect('{');
                catchBody = Block(true);
                hasCatch = true;
            } else if (next == "finally") {
                Expect('{');
                finallyBody = Block(true);
                hasFinally = true;
            } else {
                pos_ = save;
                break;
            }
        }
        BitWriter p;
        // Flag bits: 1 means there is a catch body, 2 a finally body, 4 a catch register. Example:
        // a catch into r:3 plus a finally gives 7.
        p.U8(static_cast<std::uint8_t>((hasCatch ? 1 : 0) | (hasFinally ? 2 : 0) |
                                       (catchRegister >= 0 ? 4 : 0)));
        p.U16(static_cast<std::uint16_t>(tryBody.size()));
        p.U16(static_cast<std::uint16_t>(catchBody.size()));
        p.U16(static_cast<std::uint16_t>(finallyBody.size()));
        // Either the register byte or the catch name. The name is empty when none was given.
        if (catchRegister >= 0)
            p.U8(static_cast<std::uint8_t>(catchRegister));
        else
            p.String(catchName);
        Record(out, 0x8F, p.Take());
        // The bodies always follow in the order try, catch, finally, whatever their order in the
        // listing. Missing bodies add no bytes and have size 0 in the header.
        for (const Bytes* b :
             std::initializer_list<const Bytes*>{&tryBody, &catchBody, &finallyBody})
            out.insert(out.end(), b->begin(), b->end());
    }

    // Type tags: 0 string, 2 null, 3 undefined, 4 register, 5 boolean, 6 double, 7 32-bit integer,
    // 8 and 9 constant-pool index in one or two bytes.
    void PushValue(BitWriter& p) {
        SkipSpace();
        if (Peek() == '"') {
            p.U8(0);
            p.String(Quoted());
            return;
        }
        const std::string w = Word();
        if (w == "true" || w == "false") {
            p.U8(5);
            p.U8(w == "true");
        } else if (w == "null") {
            p.U8(2);
        } else if (w == "undefined") {
            p.U8(3);
        } else if ((w == "r" || w == "c") && Peek() == ':') {
            ++pos_;
            const auto n = static_cast<std::uint16_t>(Number());
            if (w == "r") {
                p.U8(4);
                p.U8(static_cast<std::uint8_t>(n));
            } else if (n < 256) {
                p.U8(8);
                p.U8(static_cast<std::uint8_t>(n));
            } else {
                p.U8(9);
                p.U16(n);
            }
        } else {
            // Throws if the word is not a number, for example an unknown bare name.
            const double d = std::stod(w);
            // Only a whole number written without '.' that fits in 32 bits becomes an integer.
            // "3.0" is stored as a double, while "1e3" becomes the integer 1000.
            if (d == static_cast<std::int32_t>(d) && w.find('.') == std::string::npos) {
                p.U8(7);
                p.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
            } else {
                // The double's bit pattern is written high 32 bits first, then low 32 bits.
                std::uint64_t bits;
                std::memcpy(&bits, &d, 8);
                p.U8(6);
                p.U32(static_cast<std::uint32_t>(bits >> 32));
                p.U32(static_cast<std::uint32_t>(bits));
            }
        }
    }

    // Record layout: the code byte, the payload length low byte then high byte, then the payload.
    static void Record(Bytes& out, std::uint8_t code, const Bytes& payload) {
        out.push_back(code);
        out.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
        out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
        out.insert(out.end(), payload.begin(), payload.end());
    }

    void SkipSpace() {
        // Semicolons count as whitespace, so statements may be separated by ';', newlines or
        // spaces alike.
        while (pos_ < src_.size() &&
               (std::isspace(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == ';'))
            ++pos_;
    }
    // Returns '\0' at the end of input, so callers can compare without a bounds check.
    char Peek() const { return pos_ < src_.size() ? src_[pos_] : '\0'; }
    bool Comma() {
        SkipSpace();
        if (Peek() != ',') return false;
        ++pos_;
        return true;
    }
    void Expect(char c) {
        SkipSpace();
        if (Peek() != c)
            throw std::invalid_argument(std::string("expected '") + c + "' at " + Context());
        ++pos_;
    }
    // Words may contain letters, digits and "_.-+$", so a number such as -1.5e+3 reads as one
    // word. Throws when there are no word characters at the cursor.
    std::string Word() {
        SkipSpace();
        const std::size_t start = pos_;
        while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) ||
                                      std::strchr("_.-+$", src_[pos_])))
            ++pos_;
        if (pos_ == start) throw std::invalid_argument("expected a word at " + Context());
        return std::string(src_.substr(start, pos_ - start));
    }
    double Number() { return std::stod(Word(), nullptr); }
    std::string Quoted() {
        Expect('"');
        std::string s;
        while (pos_ < src_.size() && src_[pos_] != '"') {
            if (src_[pos_] == '\\' && pos_ + 1 < src_.size()) {
                ++pos_;
                s.push_back(src_[pos_] == 'n' ? '\n' : src_[pos_]);
            } else {
                s.push_back(src_[pos_]);
            }
            ++pos_;
        }
        Expect('"');
        return s;
    }
    // Up to 20 characters from the cursor, quoted, for error messages.
    std::string Context() const { return "\"" + std::string(src_.substr(pos_, 20)) + "\""; }

    std::string_view src_;
    std::size_t pos_ = 0;
};

}  // namespace

// The whole listing is one top-level block, where a stray '}' throws and labels are shared by
// every top-level statement.
Bytes Assemble(std::string_view listing) {
    return Parser(listing).Block(false);
}

}  // namespace tesmarin::test
