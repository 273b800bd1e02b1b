// The player's settings scripts reach through any clip (quality, focus rectangle, sound
// buffer), and clip names as setProperty converts them.
#include <cmath>
#include <limits>
#include <optional>

#include "swf/avm1/FocusHighlight.h"
#include "swf/avm1/MovieScripts.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {
constexpr const char* kQualityNames[] = {"LOW", "MEDIUM", "HIGH", "BEST"};
}  // namespace

// The number setProperty reads: undefined and null are no number in any version, and text
// is read whole as SWF 5 reads it (SWF 4's "10x" is no 10 here).
double MovieScripts::SettingNumber(const Value& v) {
    if (v.IsNullish()) return std::numeric_limits<double>::quiet_NaN();
    if (v.IsString() && rt_.Version() < 5) return StringToNumber(v.string, 5);
    return rt_.ToNumber(v);
}

const char* MovieScripts::QualityName() const {
    return kQualityNames[quality_];
}

bool MovieScripts::SetPlayerSetting(ClipObject& clip, ClipProperty property, const Value& v) {
    // An object names what its toString gives, when that is a string (valueOf is not asked).
    const auto objectText = [&]() -> std::optional<std::string> {
        const Value s = rt_.CallMethod(v, "toString", {});
        if (s.IsString()) return s.string;
        return std::nullopt;
    };
    const bool plainObject = v.IsObject() && v.object->Kind() != ObjectKind::Clip;
    switch (property) {
        case ClipProperty::Name: {
            std::string name;
            if (plainObject) {
                name = objectText().value_or("[type Object]");
            } else if (v.IsNumber() && std::isnan(v.number) && rt_.Version() >= 7) {
                name = "0";
            } else {
                name = rt_.ToString(v);
            }
            clip.name = name;
            if (DisplayObject* d = Display(clip)) d->name = std::move(name);
            return true;
        }
        case ClipProperty::HighQuality: {
            const double n = SettingNumber(v);
            if (!std::isnan(n)) quality_ = n == 0 ? 0 : n >= 2 ? 3 : 2;
            return true;
        }
        case ClipProperty::FocusRect: {
            // null and undefined return a clip to following the movie's switch; an object turns
            // it off without being asked for a number.
            if (v.IsNullish()) {
                SetFocusRect(rt_, clip, std::nullopt);
                return true;
            }
            const double n = plainObject ? 0.0 : SettingNumber(v);
            if (!std::isnan(n)) SetFocusRect(rt_, clip, n != 0);
            return true;
        }
        case ClipProperty::SoundBufTime: {
            const double n = SettingNumber(v);
            if (std::isnan(n)) return true;
            // Seconds past what 32 bits hold wrap to the lowest.
            soundBufTime_ = n >= -2147483648.0 && n < 2147483648.0
                                ? static_cast<std::int32_t>(n)
                                : std::numeric_limits<std::int32_t>::min();
            return true;
        }
        case ClipProperty::Quality: {
            const std::string name =
                ToUpperAscii(plainObject ? objectText().value_or("") : rt_.ToString(v));
            for (int i = 0; i < 4; ++i)
                if (name == kQualityNames[i]) quality_ = i;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace swf::avm1
