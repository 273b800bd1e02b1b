// The player's global names that this engine gives no behaviour of its own: classes for
// devices, connections and media a converter never has, kept so that scripts find them (a
// movie that tests for `Camera` or calls `new LocalConnection()` goes on as in the player,
// which answers "no camera", "not connected"). And the versions that see some global names.
//
// Data only; GlobalNames.cpp reads it. A name that a built-in already defines is not made
// again: only its visibility is applied.
#pragma once

#include <cstdint>

#include "swf/avm1/Object.h"

namespace swf::avm1::globalnames {

enum class Kind : unsigned char {
    Object,  // a plain object
    Class,   // a constructor with a prototype
};

struct Entry {
    const char* path;  // from _global: "Camera", "System.IME"
    Kind kind;
    std::uint16_t hideFlags;  // which versions do not see the name
    // Space-separated members. A plain name is a method that does nothing and returns
    // undefined; "NAME=text" is a string constant.
    const char* members;           // on the object or constructor
    const char* prototypeMembers;  // on the prototype (classes)
};

inline constexpr Entry kEntries[] = {
    {"Accessibility", Kind::Object, 0, "isActive sendEvent updateProperties", ""},
    {"Button", Kind::Class, 0, "", "getDepth"},
    {"Camera", Kind::Class, 0, "get",
     "setMode setQuality setKeyFrameInterval setMotionLevel setLoopback setCursor"},
    {"LocalConnection", Kind::Class, 0, "", "connect send close domain"},
    {"Microphone", Kind::Class, 0, "get",
     "setSilenceLevel setRate setGain setUseEchoSuppression setCodec setFramesPerPacket "
     "setEncodeQuality"},
    {"NetConnection", Kind::Class, 0, "", "connect close call addHeader"},
    {"NetStream", Kind::Class, 0, "",
     "publish play play2 receiveAudio receiveVideo pause seek close attachAudio attachVideo "
     "send setBufferTime getInfo checkPolicyFile"},
    {"Video", Kind::Class, 0, "", "attachVideo clear"},
    {"XMLSocket", Kind::Class, 0, "", "connect send close getTimeout setTimeout"},
    {"System.IME", Kind::Object, 0,
     "getEnabled setEnabled getConversionMode setConversionMode setCompositionString "
     "doConversion addListener removeListener broadcastMessage "
     "ALPHANUMERIC_FULL=ALPHANUMERIC_FULL ALPHANUMERIC_HALF=ALPHANUMERIC_HALF CHINESE=CHINESE "
     "JAPANESE_HIRAGANA=JAPANESE_HIRAGANA JAPANESE_KATAKANA_FULL=JAPANESE_KATAKANA_FULL "
     "JAPANESE_KATAKANA_HALF=JAPANESE_KATAKANA_HALF KOREAN=KOREAN UNKNOWN=UNKNOWN",
     ""},
    {"TextField.StyleSheet", Kind::Class, flag::OnlyFrom7, "",
     "getStyle setStyle clear getStyleNames transform parseCSS load"},
    // Names the built-ins define, seen only from some versions on.
    {"Function", Kind::Class, flag::OnlyFrom6, "", ""},
    {"TextField.prototype", Kind::Object, flag::OnlyFrom6, "", ""},
    {"AsBroadcaster.prototype", Kind::Object, flag::OnlyFrom6, "", ""},
    {"flash", Kind::Object, flag::OnlyFrom8, "", ""},
};

}  // namespace swf::avm1::globalnames
