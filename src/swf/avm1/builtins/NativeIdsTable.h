// The player's numbered natives: ASnative(category, index) hands out the built-in function
// with that number. A category numbers the members of one object in the order listed.
//
// Data only; NativeIds.cpp reads it.
#pragma once

namespace swf::avm1::nativeids {

struct Category {
    int number;
    const char* path;     // the object from _global that holds the members: "Date.prototype"
    const char* members;  // comma-separated, in the order of their indexes from 0
};

inline constexpr Category kCategories[] = {
    {103, "Date.prototype",
     "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,"
     "getMilliseconds,setFullYear,setMonth,setDate,setHours,setMinutes,setSeconds,"
     "setMilliseconds,getTime,setTime,getTimezoneOffset,toString,setYear"},
    {200, "Math",
     "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow"},
};

}  // namespace swf::avm1::nativeids
