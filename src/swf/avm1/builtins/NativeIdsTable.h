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
    const char* members;  // comma-separated, in the order of their indexes from 0
};

inline constexpr Category kCategories[] = {
    {100, "", "escape,unescape,parseInt,parseFloat"},
    {101, "Object.prototype",
     "watch,unwatch,addProperty,valueOf,toString,hasOwnProperty,isPrototypeOf,"
     "isPropertyEnumerable"},
    {103, "Date.prototype",
     "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,"
     "getMilliseconds,setFullYear,setMonth,setDate,setHours,setMinutes,setSeconds,"
     "setMilliseconds,getTime,setTime,getTimezoneOffset,toString,setYear"},
    {200, "Math",
     "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow"},
    // Array itself is number 0, its methods follow.
    {252, "", "Array"},
    {252, "Array.prototype",
     ",push,pop,concat,shift,unshift,slice,join,splice,toString,sort,reverse,sortOn"},
};

}  // namespace swf::avm1::nativeids
