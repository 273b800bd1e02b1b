// Two movies that show the same frames: 200 clips (each a sprite holding one of the cartoon's
// blobs) moving one pixel right and half a pixel down per frame, moved once by each clip's
// onEnterFrame handler and once by the timeline's own move tags. Timing the two side by side
// gives what running the handlers costs over plain playback.
#pragma once

#include <string>
#include <vector>

#include "CartoonScene.h"
#include "support/ActionAssembler.h"

namespace bench::scripted {

using namespace tesmarin::test;
using cartoon::Blob;

constexpr int kClips = 200;

// Where clip `i` stands after `steps` moves.
inline Transform ClipAt(const std::vector<Blob>& blobs, int i, int steps) {
    Transform m = cartoon::Motion(blobs[static_cast<std::size_t>(i)], i, 0);
    m.tx += 20 * steps;
    m.ty += 10 * steps;
    return m;
}

inline Placement NewClip(const std::vector<Blob>& blobs, int i) {
    Placement p =
        Placement::New(static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(2 + 2 * i));
    p.name = "c" + std::to_string(i);
    p.matrix = ClipAt(blobs, i, 0);
    return p;
}

// Every clip gets one shared handler on the first frame; from the second frame on it moves its
// clip each frame.
inline Bytes ScriptedMovie(const std::vector<Blob>& blobs, int frames) {
    SwfBuilder swf(10, cartoon::kStage, 25, static_cast<std::uint16_t>(frames));
    cartoon::DefineBlobSprites(swf, blobs, kClips);
    for (int i = 0; i < kClips; ++i) swf.PlaceObject2(NewClip(blobs, i));
    std::string script =
        "push \"step\"; function () { push \"this\"; getVariable; push \"_x\", \"this\"; "
        "getVariable; push \"_x\"; getMember; push 1; add2; setMember; push \"this\"; "
        "getVariable; push \"_y\", \"this\"; getVariable; push \"_y\"; getMember; push 0.5; add2; "
        "setMember }; setVariable; ";
    for (int i = 0; i < kClips; ++i) {
        script += "push \"c" + std::to_string(i) +
                  "\"; getVariable; push \"onEnterFrame\", \"step\"; getVariable; setMember; ";
    }
    swf.DoAction(Assemble(script));
    for (int f = 0; f < frames; ++f) swf.ShowFrame();
    swf.End();
    return swf.Build();
}

// The same motion written into the timeline: frame f moves every clip to its place after f
// steps.
inline Bytes TimelineMovie(const std::vector<Blob>& blobs, int frames) {
    SwfBuilder swf(10, cartoon::kStage, 25, static_cast<std::uint16_t>(frames));
    cartoon::DefineBlobSprites(swf, blobs, kClips);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < kClips; ++i) {
            if (f == 0) {
                swf.PlaceObject2(NewClip(blobs, i));
            } else {
                Placement p = Placement::Modify(static_cast<std::uint16_t>(i + 1));
                p.matrix = ClipAt(blobs, i, f);
                swf.PlaceObject2(p);
            }
        }
        swf.ShowFrame();
    }
    swf.End();
    return swf.Build();
}

}  // namespace bench::scripted
