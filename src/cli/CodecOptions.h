// Compressor settings from the command line (--codec-option KEY=VALUE). The window lets the user
// choose them in the compressor's settings dialog; here the command line stands in for that
// dialog: the chosen compressor's dialog is opened through the writer as the window opens it,
// and answered with the settings given.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vfw/EncoderSettings.h"

class TAviWriter_2;

namespace cli {

// Settings that cannot be applied: unknown key, bad value, or a compressor without settings.
class CodecOptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Checks the KEY=VALUE form and that the key is one this program knows; the message says what
// is wrong. Whether the compressor has that setting is checked by ApplyCodecOptions.
void CheckCodecOptionSyntax(const std::string& option);

// The settings a compressor's dialog offers, as "key=range" texts for `codecs`.
std::vector<std::string> SettingsOf(const vfw::SettingsDialogRequest& request);

// What the compressor chosen in writer offers in its settings dialog; nothing when it has none.
std::optional<vfw::SettingsDialogRequest> SettingsDialogOf(TAviWriter_2& writer);

// Opens the chosen compressor's settings dialog through writer and answers it with options.
// Throws CodecOptionError.
void ApplyCodecOptions(TAviWriter_2& writer, const std::vector<std::string>& options);

}  // namespace cli
