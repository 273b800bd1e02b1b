// Settings a user chose in a compressor's dialog, remembered per compressor for the rest of the
// run: the next compressed stream made with that compressor uses them in place of the
// stream's own options. The dialog itself belongs to the window layer, which installs a
// provider; without one (no display) compressors still say truthfully whether they have
// settings, and showing the dialog does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/vfw/Vfw.h"

namespace vfw {

struct EncoderSettings {
    int quality = -1;       // 0 to 10000; -1 keeps the stream's quality
    int keyFrameEvery = 0;  // longest distance between key frames; 0 keeps the stream's
    int bitRateKbps = 0;    // target bit rate in kbit/s; 0 lets the quality decide
    std::string preset;     // the encoder's speed preset; empty keeps the encoder's default

    bool operator==(const EncoderSettings&) const = default;
};

// What a settings dialog shows: which settings the compressor has, and the current choice.
struct SettingsDialogRequest {
    HWND owner = nullptr;
    FOURCC code = 0;
    std::string name;
    std::string description;
    bool hasQuality = false;
    bool hasKeyFrames = false;
    bool hasBitRate = false;
    std::vector<std::string> presets;  // empty when the encoder has none
    EncoderSettings current;
};

// Shows the dialog modally, owned by request.owner; returns the settings the user accepted,
// or nothing when the dialog was cancelled.
using CompressorDialogProvider =
    std::function<std::optional<EncoderSettings>(const SettingsDialogRequest&)>;

// Installs the window layer's dialog; an empty provider removes it.
void SetCompressorDialogProvider(CompressorDialogProvider provider);

// Shows the dialog through the installed provider (nothing happens without one) and remembers
// what the user accepted.
void ShowSettingsDialog(const SettingsDialogRequest& request);

EncoderSettings RememberedSettings(FOURCC code);
void RememberSettings(FOURCC code, const EncoderSettings& settings);
// Forgets every choice, as at program start.
void ForgetRememberedSettings();

}  // namespace vfw
