// What the timeline host gives the Sound object: the movie's exported sounds, and the mixer
// listening to playback.
#include <algorithm>

#include "swf/avm1/MovieScripts.h"
#include "swf/avm1/Strings.h"
#include "swf/sound/MovieSound.h"

namespace swf::avm1 {

std::shared_ptr<const SoundCharacter> MovieScripts::ExportedSound(std::string_view name) {
    if (auto sound = swf::ExportedSound(*movie_, std::string(name))) return sound;
    // Export names match in any case, whatever the version.
    const auto named =
        std::find_if(movie_->exportedNames.begin(), movie_->exportedNames.end(),
                     [&](const auto& e) { return ToLowerAscii(e.first) == ToLowerAscii(name); });
    return named == movie_->exportedNames.end() ? nullptr
                                                : swf::ExportedSound(*movie_, named->first);
}

MovieSound* MovieScripts::Mixer() {
    return dynamic_cast<MovieSound*>(player_.Observer());
}

}  // namespace swf::avm1
