// The player's numbered natives: ASnative(category, index) hands out the built-in function
// with that number. A category numbers the members of one object in the order listed.
//
// Data only; NativeIds.cpp reads it.
#pragma once

namespace swf::avm1::nativeids {

struct Category {
    int number;
    const char* path;     // the object from _global that holds the members: "Date.prototype",
                          // "" for _global
    const char* members;  // comma-separated, in the order of their indexes
    int first = 0;        // the index of the first member
};

inline constexpr Category kCategories[] = {
    {4, "", "ASSetNative,ASSetNativeAccessor"},
    {100, "", "escape,unescape"},
    {101, "Object.prototype",
     "watch,unwatch,addProperty,valueOf,toString,hasOwnProperty,isPrototypeOf,"
     "isPropertyEnumerable"},
    {101, "Function.prototype", "call,apply", 10},
    {103, "Date.prototype",
     "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,"
     "getMilliseconds,setFullYear,setMonth,setDate,setHours,setMinutes,setSeconds,"
     "setMilliseconds,getTime,setTime,getTimezoneOffset,toString,setYear"},
    {103, "Date.prototype",
     "getUTCFullYear,getUTCYear,getUTCMonth,getUTCDate,getUTCDay,getUTCHours,getUTCMinutes,"
     "getUTCSeconds,getUTCMilliseconds,setUTCFullYear,setUTCMonth,setUTCDate,setUTCHours,"
     "setUTCMinutes,setUTCSeconds,setUTCMilliseconds",
     128},
    {103, "", "Date", 256},
    {103, "Date", "UTC", 257},
    {106, "", "Number", 2},
    {106, "Number.prototype", "valueOf,toString"},
    {107, "", "Boolean", 2},
    {107, "Boolean.prototype", "valueOf,toString"},
    {200, "Math",
     "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow"},
    // The classes whose constructor is number 0 number their methods from 1.
    {251, "", "String"},
    {251, "String.prototype",
     "valueOf,toString,toUpperCase,toLowerCase,charAt,charCodeAt,concat,indexOf,lastIndexOf,"
     "slice,substring,split,substr",
     1},
    {251, "String", "fromCharCode", 14},
    {252, "", "Array"},
    {252, "Array.prototype",
     "push,pop,concat,shift,unshift,slice,join,splice,toString,sort,reverse,sortOn", 1},
};

}  // namespace swf::avm1::nativeids
