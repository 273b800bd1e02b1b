/*
 * Keeps the settings accepted in compressor dialogs, keyed by compressor code, together with the
 * provider that shows those dialogs; one mutex guards both.
 */
#include "platform/vfw/EncoderSettings.h"

#include <map>
#include <mutex>
#include <utility>

namespace vfw {
namespace {

std::mutex lock;
CompressorDialogProvider installedProvider;
std::map<FOURCC, EncoderSettings> remembered;

}  // namespace

void SetCompressorDialogProvider(CompressorDialogProvider provider) {
    std::lock_guard guard(lock);
    installedProvider = std::move(provider);
}

void ShowSettingsDialog(const SettingsDialogRequest& request) {
    CompressorDialogProvider provider;
    {
        std::lock_guard guard(lock);
        // Copying the provider lets RememberSettings take the lock again afterwards, and keeps
        // this provider callable even if another one is installed in the meantime.
        provider = installedProvider;
    }
    // The dialog runs a nested message loop, so no lock is held while it is open.
    if (!provider) return;
    // Only an accepted dialog overwrites the remembered choice; cancelling keeps it.
    if (std::optional<EncoderSettings> chosen = provider(request))
        RememberSettings(request.code, *chosen);
}

EncoderSettings RememberedSettings(FOURCC code) {
    std::lock_guard guard(lock);
    auto found = remembered.find(code);
    // An unknown code gives default settings, which keep every stream option.
    return found == remembered.end() ? EncoderSettings{} : found->second;
}

void RememberSettings(FOURCC code, const EncoderSettings& settings) {
    std::lock_guard guard(lock);
    remembered[code] = settings;
}

void ForgetRememberedSettings() {
    std::lock_guard guard(lock);
    remembered.clear();
}

}  // namespace vfw
