/*
 * Turns --codec-option KEY=VALUE texts into compressor settings by opening the chosen compressor's
 * settings dialog through the writer and answering it with a callback instead of a user.
 * OpenDialog installs that callback for one ConfigureCompressor call and clears it afterwards,
 * also when the call throws. SettingsDialogOf answers by cancelling, only to capture what the
 * dialog offers. ApplyCodecOptions answers with the current settings changed by each option, or
 * cancels and keeps the first problem, which it throws once the dialog is closed.
 */
#include "cli/CodecOptions.h"

#include <charconv>
#include <optional>

#include "AviWriter_2.h"

namespace cli {

namespace {

// A KEY=VALUE text split at its first '='.
struct Option {
    std::string Key;
    std::string Value;
};

Option Split(const std::string& option) {
    // The first '=' splits, so "preset=a=b" gives key "preset" and value "a=b". A missing '=', an
    // empty key ("=5") and an empty value ("quality=") are all rejected.
    size_t equals = option.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == option.size())
        throw CodecOptionError("--codec-option wants KEY=VALUE, got \"" + option + "\"");
    return {option.substr(0, equals), option.substr(equals + 1)};
}

// The whole value must parse as a decimal int within lowest..highest inclusive. "8000x" fails
// because parsing stops before the end, "" fails with an error, and a value too large for int
// fails with result_out_of_range.
int Number(const Option& option, int lowest, int highest) {
    int value = 0;
    const char* end = option.Value.data() + option.Value.size();
    auto [stop, error] = std::from_chars(option.Value.data(), end, value);
    if (error != std::errc() || stop != end || value < lowest || value > highest)
        throw CodecOptionError("--codec-option " + option.Key + " wants a whole number from " +
                               std::to_string(lowest) + " to " + std::to_string(highest) +
                               ", got \"" + option.Value + "\"");
    return value;
}

// The keys CheckCodecOptionSyntax accepts; the offered test and the assignments in
// ApplyCodecOptions name the same four, so a new key must be added in both places.
constexpr const char* kKeys[] = {"quality", "keyframes", "bitrate", "preset"};

// Opens the chosen compressor's dialog through the writer, with the dialog answered by answer.
void OpenDialog(TAviWriter_2& writer, const std::function<std::optional<vfw::EncoderSettings>(
                                          const vfw::SettingsDialogRequest&)>& answer) {
    vfw::SetCompressorDialogProvider(answer);
    try {
        writer.ConfigureCompressor(nullptr);
    } catch (...) {
        // Cleared before rethrowing so that no later dialog is answered by a callback whose
        // by-reference captures (problem and shown in ApplyCodecOptions) have gone out of scope.
        vfw::SetCompressorDialogProvider({});
        throw;
    }
    vfw::SetCompressorDialogProvider({});
}

}  // namespace

// Only the key is checked here; the value's range or preset name is checked against the actual
// compressor in ApplyCodecOptions.
void CheckCodecOptionSyntax(const std::string& option) {
    Option parsed = Split(option);
    for (const char* key : kKeys)
        if (parsed.Key == key) return;
    throw CodecOptionError("--codec-option " + parsed.Key +
                           " is not a compressor setting; the settings are quality, keyframes, "
                           "bitrate and preset (`orvanel-cli codecs` lists each compressor's)");
}

// Texts come in a fixed order: quality, keyframes, bitrate, preset. Presets {"fast","slow"} give
// "preset=fast|slow". The vector is empty when the dialog offers nothing.
std::vector<std::string> SettingsOf(const vfw::SettingsDialogRequest& request) {
    std::vector<std::string> settings;
    if (request.hasQuality) settings.push_back("quality=0..10000");
    if (request.hasKeyFrames) settings.push_back("keyframes=1..");
    if (request.hasBitRate) settings.push_back("bitrate=KBIT/S");
    if (!request.presets.empty()) {
        std::string presets = "preset=";
        for (size_t i = 0; i < request.presets.size(); ++i)
            presets += (i ? "|" : "") + request.presets[i];
        settings.push_back(presets);
    }
    return settings;
}

std::optional<vfw::SettingsDialogRequest> SettingsDialogOf(TAviWriter_2& writer) {
    std::optional<vfw::SettingsDialogRequest> shown;
    // Returning nothing cancels the dialog. shown stays empty if ConfigureCompressor never calls
    // back.
    OpenDialog(writer, [&](const vfw::SettingsDialogRequest& request) {
        shown = request;
        return std::nullopt;  // cancelled: nothing is remembered
    });
    return shown;
}

void ApplyCodecOptions(TAviWriter_2& writer, const std::vector<std::string>& options) {
    // With no options the dialog is never opened, so a compressor without settings is no error
    // here.
    if (options.empty()) return;
    // The callback catches its own CodecOptionError and cancels; the message is kept here and
    // thrown after OpenDialog has returned and the provider is cleared.
    std::optional<std::string> problem;
    bool shown = false;
    OpenDialog(
        writer,
        [&](const vfw::SettingsDialogRequest& request) -> std::optional<vfw::EncoderSettings> {
            shown = true;
            // Starting from request.current keeps every setting not named. Options apply in order,
            // so "quality=5000 quality=8000" ends at 8000.
            vfw::EncoderSettings settings = request.current;
            std::string code = TAviWriter_2::FourCCToText(request.code);
            try {
                for (const std::string& text : options) {
                    // Checked again because this function may receive texts that never went
                    // through the command-line parse.
                    CheckCodecOptionSyntax(text);
                    Option option = Split(text);
                    bool offered = (option.Key == "quality" && request.hasQuality) ||
                                   (option.Key == "keyframes" && request.hasKeyFrames) ||
                                   (option.Key == "bitrate" && request.hasBitRate) ||
                                   (option.Key == "preset" && !request.presets.empty());
                    if (!offered)
                        throw CodecOptionError("the " + code + " compressor has no " + option.Key +
                                               " setting; `orvanel-cli codecs` lists its settings");
                    // Accepted ranges: quality 0..10000, keyframes 1..100000, bitrate 1..1000000
                    // kbit/s.
                    if (option.Key == "quality") settings.quality = Number(option, 0, 10000);
                    if (option.Key == "keyframes")
                        settings.keyFrameEvery = Number(option, 1, 100000);
                    if (option.Key == "bitrate") settings.bitRateKbps = Number(option, 1, 1000000);
                    if (option.Key == "preset") {
                        bool known = false;
                        // A preset must equal one of the offered names exactly, case included.
                        for (const std::string& preset : request.presets)
                            known |= preset == option.Value;
                        if (!known)
                            throw CodecOptionError("the " + code + " compressor has no preset \"" +
                                                   option.Value +
                                                   "\"; `orvanel-cli codecs` lists its presets");
                        settings.preset = option.Value;
                    }
                }
            } catch (const CodecOptionError& error) {
                problem = error.what();
                // Cancelling on the first bad option means none of the options take effect,
                // including those checked before it.
                return std::nullopt;
            }
            return settings;
        });
    if (problem) throw CodecOptionError(*problem);
    // Options were given, but the compressor never called back, so it showed no dialog to answer.
    if (!shown)
        throw CodecOptionError("the " + writer.RecordingState().CompressorCode +
                               " compressor has no settings; leave out --codec-option");
}

}  // namespace cli
