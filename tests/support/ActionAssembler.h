// Action records from a readable listing, for test movies with scripts. One statement per line
// (or separated by ';'):
//
//   push "text", 1, 2.5, true, null, undefined, r:1 (register), c:0 (constant pool entry)
//   trace | add2 | getVariable | ... (every action without a payload, by its name)
//   loop:            a label;   jump loop / if loop   branch to it
//   constantPool "a", "b"      gotoFrame 3      gotoLabel "x"      setTarget "/clip"
//   storeRegister 1            gotoFrame2 play|stop      getURL "url", "target"
//   function name(a, b) { ... }                 DefineFunction
//   function2 name(r1:a, r0:b) regs=3 flags=0x0 { ... }    DefineFunction2
//   with { ... }
//   try [e | r:1] { ... } catch { ... } finally { ... }    (catch and finally optional)
//
// Throws std::invalid_argument naming the statement it cannot read.
#pragma once

#include <string_view>

#include "support/SwfBuilder.h"

namespace tesmarin::test {

Bytes Assemble(std::string_view listing);

}  // namespace tesmarin::test
