// Date: a time value in milliseconds since 1970 (UTC) with the calendar arithmetic of the
// ECMAScript Date. A converter must give the same frames every run, so "now" is a fixed instant
// plus the movie's own clock, and local time is UTC (offset 0) unless the runtime says otherwise.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

namespace {

// Milliseconds in one day. Day() divides by it and MakeDate multiplies by it, and no leap seconds
// are counted, so every day has exactly this length.
constexpr double kMsPerDay = 86400000.0;
constexpr double kMsPerHour = 3600000.0;
constexpr double kMsPerMinute = 60000.0;
constexpr double kMsPerSecond = 1000.0;
// 8.64e15 ms is 100,000,000 days of kMsPerDay. Setters turn any result whose magnitude exceeds it
// into NaN.
constexpr double kMaxTime = 8.64e15;  // the range of time values, either side of 1970
// Indexed by Fields::day, where 0 is Sunday. Day 0 of 1970 gets Mod(0 + 4, 7) = 4 in Split, which
// is "Thu".
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by the 0-based Fields::month, so 0 is January.
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A Date instance holds only its time value. Every Date.prototype method reaches it through
// ThisDate and returns undefined for any other object.
class DateObject : public Object {
  public:
    // className is "Date" for every instance; Construct passes rt.Caseless() as caseless.
    DateObject(Object* prototype, bool caseless, double t) : Object(prototype, caseless), time(t) {
        className = "Date";
    }
    // Reported as ObjectKind::Other. The origin pass of RegisterDeclarations handles only the
    // Plain and Function kinds, so it never adds __proto__ or constructor to a date.
    ObjectKind Kind() const override { return ObjectKind::Other; }
    // Milliseconds since 1970 as a UTC time value, and NaN for an invalid date. Local methods
    // apply the zone offset only while they work with fields.
    double time;
};

// Gives a remainder in [0, b) for positive b, whereas std::fmod keeps the sign of a. Mod(-1, 7) is
// -1 + 7 = 6, so times before 1970 still give fields in range.
double Mod(double a, double b) {
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}

// Counts days from 1970-01-01, which is day 0. floor puts t = -1 on day -1, which is 31 December
// 1969.
double Day(double t) {
    return std::floor(t / kMsPerDay);
}
// Day number of 1 January of year y: 365 per year, then the three floor terms add leap days
// between 1970 and y (every 4th year, minus every 100th, plus every 400th). For 1973 this is 1095
// + floor(4/4) = 1096, one more than 3 × 365 because of 29 February 1972.
double DayFromYear(double y) {
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}
// Gregorian rule, using Mod so that negative years also work. 2000 and 1972 are leap years; 1900
// is not.
bool LeapYear(double y) {
    return Mod(y, 4) == 0 && (Mod(y, 100) != 0 || Mod(y, 400) == 0);
}
// Estimates the year from the mean Gregorian year of 365.2425 days. It then steps down while 1
// January of y lies after t, and up while 1 January of y + 1 is at or before t, at most four steps
// each way. For t = -1 the estimate is -1 + 1970 = 1969, and neither loop changes it.
double YearFromTime(double t) {
    double y = std::floor(t / (kMsPerDay * 365.2425)) + 1970;
    for (int i = 0; i < 4 && DayFromYear(y) * kMsPerDay > t; ++i) --y;
    for (int i = 0; i < 4 && DayFromYear(y + 1) * kMsPerDay <= t; ++i) ++y;
    return y;
}
// Day of the year at which each month starts.
double MonthStart(int month, bool leap) {
    static constexpr std::array<int, 13> kStarts = {0,   31,  59,  90,  120, 151, 181,
                                                    212, 243, 273, 304, 334, 365};
    // Index 12 holds the length of a common year, so month must be 0 to 12. From March (month 2)
    // on, a leap year adds one day: MonthStart(2, true) is 60.
    return kStarts[month] + (leap && month >= 2 ? 1 : 0);
}

// Calendar fields of one time value, all stored as doubles: month 0 to 11, date from 1, day 0
// (Sunday) to 6.
struct Fields {
    double year, month, date, day, hours, minutes, seconds, ms;
};

// Splits t as if it were UTC; callers add the zone offset first to get local fields, and reject
// NaN before calling. For t = 59 × kMsPerDay: year 1970, inYear 59, month 2 because MonthStart(2)
// is 59, date 1, and day Mod(63, 7) = 0, giving Sunday 1 March 1970. For t = -1 the Mod calls give
// 23:59:59.999.
Fields Split(double t) {
    Fields f{};
    f.year = YearFromTime(t);
    const double inYear = Day(t) - DayFromYear(f.year);
    const bool leap = LeapYear(f.year);
    // Linear search for the last month whose start day is at or before inYear, stopping at 11
    // (December).
    int m = 0;
    while (m < 11 && inYear >= MonthStart(m + 1, leap)) ++m;
    f.month = m;
    f.date = inYear - MonthStart(m, leap) + 1;
    // Day 0 was a Thursday, so adding 4 lands on index 4 of kDayNames.
    f.day = Mod(Day(t) + 4, 7);
    f.hours = Mod(std::floor(t / kMsPerHour), 24);
    f.minutes = Mod(std::floor(t / kMsPerMinute), 60);
    f.seconds = Mod(std::floor(t / kMsPerSecond), 60);
    f.ms = Mod(std::floor(t), 1000);
    return f;
}

// Turns a calendar date into a day number and carries out-of-range months into the year: month 13
// of 2000 becomes month 1 of 2001, and month -1 becomes December of the year before. The date is
// not range-checked, so date 0 is the day before the 1st and 32 January runs into February. Any
// non-finite field gives NaN.
double MakeDay(double year, double month, double date) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return NAN;
    year = std::trunc(year);
    month = std::trunc(month);
    const double y = year + std::floor(month / 12);
    const int m = static_cast<int>(Mod(month, 12));
    return DayFromYear(y) + MonthStart(m, LeapYear(y)) + std::trunc(date) - 1;
}

// Milliseconds within a day. Each field is truncated toward zero but not range-checked, so 25
// hours gives 90,000,000 ms and MakeDate carries that into the next day.
double MakeTime(double h, double min, double s, double ms) {
    if (!std::isfinite(h) || !std::isfinite(min) || !std::isfinite(s) || !std::isfinite(ms))
        return NAN;
    return std::trunc(h) * kMsPerHour + std::trunc(min) * kMsPerMinute +
           std::trunc(s) * kMsPerSecond + std::trunc(ms);
}

// Joins a day number and a time of day. A NaN or infinite value from MakeDay or MakeTime comes
// back as NaN.
double MakeDate(double day, double time) {
    if (!std::isfinite(day) || !std::isfinite(time)) return NAN;
    return day * kMsPerDay + time;
}

// The zone offset used by every local conversion, in milliseconds.
struct Clock {
    double offsetMs;  // local time minus UTC
};

// Reads rt.dateZoneOffsetMinutes on every call, so a change in the runtime applies to later calls.
// 60 minutes gives 3,600,000 ms.
Clock LocalClock(Runtime& rt) {
    return Clock{rt.dateZoneOffsetMinutes * kMsPerMinute};
}

// The time value of local or UTC calendar fields; years below 100 count from 1900.
double FromFields(Runtime& rt, const Args& args, bool utc) {
    // Defaults for fields not given: year NaN, so a call without a year gives NaN; month 0; date
    // 1; zero time. Arguments past the seventh are ignored.
    double v[7] = {NAN, 0, 1, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 7 && i < args.size(); ++i) v[i] = rt.ToNumber(args[i]);
    // Any finite year below 100 is moved, including negative years: 99.9 gives 1999 and -5 gives
    // 1895.
    if (std::isfinite(v[0]) && v[0] < 100) v[0] = 1900 + std::trunc(v[0]);
    const double t = MakeDate(MakeDay(v[0], v[1], v[2]), MakeTime(v[3], v[4], v[5], v[6]));
    // The fields are local unless utc is set, so the offset is subtracted. 12:00 local with an
    // offset of 60 minutes becomes 11:00 UTC.
    return utc ? t : t - LocalClock(rt).offsetMs;
}

// Returns null when self is not a DateObject; every Date.prototype method then returns undefined.
DateObject* ThisDate(Object* self) {
    return NativeAs<DateObject>(self);
}

std::string FormatNumber(double d) {
    return NumberToString(d);
}

// Renders local fields as day name, month name, date, time, zone and year. The zone comes from the
// offset rounded to whole minutes: -300 minutes gives zoneAbs 300 and GMT-0500, and a zero offset
// gives GMT+0000. NaN and infinite times give Invalid Date.
std::string ToDateString(Runtime& rt, double t) {
    if (!std::isfinite(t)) return "Invalid Date";
    const double offset = LocalClock(rt).offsetMs;
    const Fields f = Split(t + offset);
    const int zone = static_cast<int>(std::lround(offset / kMsPerMinute));
    const int zoneAbs = std::abs(zone);
    char clock[64];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d GMT%c%02d%02d", static_cast<int>(f.hours),
                  static_cast<int>(f.minutes), static_cast<int>(f.seconds), zone < 0 ? '-' : '+',
                  zoneAbs / 60, zoneAbs % 60);
    return std::string(kDayNames[static_cast<int>(f.day)]) + " " +
           kMonthNames[static_cast<int>(f.month)] + " " + FormatNumber(f.date) + " " + clock + " " +
           FormatNumber(f.year);
}

using FieldGetter = double (*)(const Fields&);

// Registers one getter. It shifts the stored time by the offset unless utc is set, splits it, and
// returns the field that get picks. With time 0 and an offset of 60 minutes, getHours gives 1 and
// getUTCHours gives 0. A non-date gives undefined and an invalid date gives NaN.
void Getter(Runtime& machine, Object* proto, const char* name, bool utc, FieldGetter get) {
    machine.Method(proto, name, [utc, get](Runtime& rt, Object* self, Args&) -> Value {
        DateObject* d = ThisDate(self);
        if (!d) return {};
        if (std::isnan(d->time)) return Value(NAN);
        const double offset = utc ? 0 : LocalClock(rt).offsetMs;
        return Value(get(Split(d->time + offset)));
    });
}

// Setters replace some calendar fields of the local or UTC time: `first` is the index of the
// first field they take (year 0, month 1, date 2, hours 3, minutes 4, seconds 5, ms 6) and
// `count` how many at most. An invalid date stays invalid, a result out of the time range is
// invalid, and no argument at all is one that is not a number; only the month setters read a
// month that is not a number as January.
void Setter(Runtime& machine, Object* proto, const char* name, bool utc, int first, int count,
            bool shortYear = false) {
    machine.Method(
        proto, name,
        [utc, first, count, shortYear](Runtime& rt, Object* self, Args& args) -> Value {
            DateObject* d = ThisDate(self);
            if (!d) return {};
            if (std::isnan(d->time)) return Value(NAN);
            const double offset = utc ? 0 : LocalClock(rt).offsetMs;
            const Fields f = Split(d->time + offset);
            double v[7] = {f.year, f.month, f.date, f.hours, f.minutes, f.seconds, f.ms};
            // given is the number of arguments read, from 1 to count. setHours(5, 30) reads two,
            // sets hours and minutes, and keeps seconds and ms. setDate(5, 6) reads only one. With
            // no arguments, one missing argument is still read.
            const int given = std::max(1, std::min(count, static_cast<int>(args.size())));
            for (int i = 0; i < given; ++i)
                v[first + i] = rt.ToNumber(Arg(args, static_cast<std::size_t>(i)));
            // first == 1 holds only for setMonth and setUTCMonth. A NaN date given as their second
            // argument still makes the result NaN.
            if (first == 1 && std::isnan(v[1])) v[1] = 0;
            // Only setYear passes shortYear. Years 0 to 99 count from 1900, so 95 gives 1995,
            // while a negative year stays as given.
            if (shortYear && std::isfinite(v[0]) && v[0] >= 0 && v[0] <= 99)
                v[0] = 1900 + std::trunc(v[0]);
            double result = MakeDate(MakeDay(v[0], v[1], v[2]), MakeTime(v[3], v[4], v[5], v[6]));
            // The fields were local, so subtracting the offset gives back the UTC time value.
            if (!std::isnan(result)) result -= offset;
            // fabs(NaN) > kMaxTime is false, so NaN stays NaN. Any finite result beyond 8.64e15 ms
            // either side of 1970 becomes NaN; the object keeps that value and the setter returns
            // it.
            if (std::fabs(result) > kMaxTime) result = NAN;
            d->time = result;
            return Value(result);
        });
}

// A new date, or, run on an existing object, that object made a date.
Value Construct(Runtime& rt, Object* proto, Object* existing, Args& args) {
    double t;
    // With no arguments the value is now: the fixed origin plus the movie clock, floored to a
    // whole millisecond. One argument is taken as a time value through ToNumber; two or more are
    // local calendar fields.
    if (args.empty()) {
        t = rt.dateOriginMs + std::floor(rt.clockMs);
    } else if (args.size() == 1) {
        t = rt.ToNumber(args[0]);
    } else {
        t = FromFields(rt, args, false);
    }
    // existing is set when the constructor runs on an object that is already made, as
    // constructsExisting allows. That object is turned into the date and returned.
    if (existing) {
        rt.Bind<DateObject>(existing, proto, rt.Caseless(), t);
        return Value(existing);
    }
    return Value(static_cast<Object*>(rt.Make<DateObject>(proto, rt.Caseless(), t)));
}

}  // namespace

// True only for objects that ThisDate accepts, which are the DateObjects that Construct makes or
// binds.
bool IsDate(Object* o) {
    return ThisDate(o) != nullptr;
}

// Builds Date and its prototype. RegisterDeclarations later moves these members into the order
// DeclarationsTable.h lists and resets their DontEnum, DontDelete and ReadOnly flags, so the order
// of definition here does not decide what for..in shows.
void RegisterDate(Runtime& machine) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object*, Args&) -> Value {
            // Called without `new`: the current time as text.
            return Value(ToDateString(rt, rt.dateOriginMs + std::floor(rt.clockMs)));
        },
        proto);
    ctor->construct = [proto](Runtime& rt, Object* self, Args& args) -> Value {
        return Construct(rt, proto, self, args);
    };
    ctor->constructsExisting = true;
    // Date.UTC with fewer than two arguments returns undefined. Otherwise the fields are read as
    // UTC, with the same defaults and short-year rule as the constructor.
    machine.Method(ctor, "UTC", [](Runtime& rt, Object*, Args& args) -> Value {
        if (args.size() < 2) return {};
        return Value(FromFields(rt, args, true));
    });

    // Shared by getTime and valueOf; returns the stored value, NaN included.
    const auto time = [](Runtime&, Object* self, Args&) -> Value {
        DateObject* d = ThisDate(self);
        return d ? Value(d->time) : Value();
    };
    machine.Method(proto, "getTime", time);
    machine.Method(proto, "valueOf", time);
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        DateObject* d = ThisDate(self);
        return d ? Value(ToDateString(rt, d->time)) : Value();
    });
    // UTC minus local in minutes, the negative of the runtime offset: an offset of 60 gives -60.
    // An invalid date gives NaN.
    machine.Method(proto, "getTimezoneOffset", [](Runtime& rt, Object* self, Args&) -> Value {
        DateObject* d = ThisDate(self);
        if (!d) return {};
        if (std::isnan(d->time)) return Value(NAN);
        return Value(-static_cast<double>(rt.dateZoneOffsetMinutes));
    });
    // Stores the argument's number as given, without calendar rounding. No argument makes the date
    // invalid.
    machine.Method(proto, "setTime", [](Runtime& rt, Object* self, Args& args) -> Value {
        DateObject* d = ThisDate(self);
        if (!d) return {};
        d->time = args.empty() ? NAN : rt.ToNumber(args[0]);
        return Value(d->time);
    });

    // The first pass registers the local methods and the second the UTC ones. They use the same
    // field pickers and differ only in name prefix and the utc flag.
    for (const bool utc : {false, true}) {
        const std::string p = utc ? "getUTC" : "get";
        const auto name = [&p](const char* field) { return p + field; };
        Getter(machine, proto, name("FullYear").c_str(), utc,
               [](const Fields& f) { return f.year; });
        // Year counted from 1900: 2005 gives 105.
        Getter(machine, proto, name("Year").c_str(), utc,
               [](const Fields& f) { return f.year - 1900; });
        Getter(machine, proto, name("Month").c_str(), utc, [](const Fields& f) { return f.month; });
        Getter(machine, proto, name("Date").c_str(), utc, [](const Fields& f) { return f.date; });
        Getter(machine, proto, name("Day").c_str(), utc, [](const Fields& f) { return f.day; });
        Getter(machine, proto, name("Hours").c_str(), utc, [](const Fields& f) { return f.hours; });
        Getter(machine, proto, name("Minutes").c_str(), utc,
               [](const Fields& f) { return f.minutes; });
        Getter(machine, proto, name("Seconds").c_str(), utc,
               [](const Fields& f) { return f.seconds; });
        Getter(machine, proto, name("Milliseconds").c_str(), utc,
               [](const Fields& f) { return f.ms; });

        const std::string s = utc ? "setUTC" : "set";
        // first and count follow Setter's field indexes. setFullYear takes year, month and date;
        // setHours takes hours through ms.
        Setter(machine, proto, (s + "FullYear").c_str(), utc, 0, 3);
        Setter(machine, proto, (s + "Month").c_str(), utc, 1, 2);
        Setter(machine, proto, (s + "Date").c_str(), utc, 2, 1);
        Setter(machine, proto, (s + "Hours").c_str(), utc, 3, 4);
        Setter(machine, proto, (s + "Minutes").c_str(), utc, 4, 3);
        Setter(machine, proto, (s + "Seconds").c_str(), utc, 5, 2);
        Setter(machine, proto, (s + "Milliseconds").c_str(), utc, 6, 1);
    }
    // setYear exists only as a local setter, and it is the only one with shortYear.
    Setter(machine, proto, "setYear", false, 0, 3, true);
    // Date is the constructor on _global, hidden from for..in.
    machine.global->Define("Date", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
