// The timeline's actions: moving the playhead, waiting for frames, the target of
// timeline actions, and links out of the player.
#include "swf/avm1/ActionRunner.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Functions.h"

namespace swf::avm1::actions {

// Runs the timeline actions against the clip that timeline actions now target, through the
// runtime's ClipHost. TimelineAction dispatches by action code, returns Flow::Continue for each
// code it handles, and returns nothing for any other code so a caller can try another group.
// Timeline handles the fixed-frame and play-state codes, and GotoValue turns a popped stack value
// into a clip and a frame. The wait actions move `pc` past following actions with SkipActions when
// a frame is not loaded. Links are never followed: NoteQuit sees the URL and a warning is logged.
void Runner::GotoValue(const Value& frame, bool play, std::uint16_t bias) {
    if (const auto target = FrameFromValue(act, frame))
        rt.host->GotoFrame(*target->clip, target->frame + bias, play);
}

void Runner::Timeline(std::uint8_t code, Payload& p) {
    ClipObject* clip = TimelineTarget(act);
    ClipHost* host = rt.host;
    // With no target, no host or a removed clip, every code here does nothing.
    if (!clip || !host || clip->Removed()) return;
    switch (code) {
        case 0x04: {  // NextFrame
            const std::uint32_t f = host->CurrentFrame(*clip);
            // On the last frame the clip stops instead of moving: with 5 frames and f = 4, 5 < 5
            // fails and playing is turned off.
            if (f + 1 < host->TotalFrames(*clip))
                host->GotoFrame(*clip, f + 1, false);
            else
                host->SetPlaying(*clip, false);
            break;
        }
        case 0x05: {  // PrevFrame
            const std::uint32_t f = host->CurrentFrame(*clip);
            // On frame 0 the clip stops rather than wrapping round.
            if (f > 0)
                host->GotoFrame(*clip, f - 1, false);
            else
                host->SetPlaying(*clip, false);
            break;
        }
        case 0x06:
            host->SetPlaying(*clip, true);
            break;
        case 0x07:
            host->SetPlaying(*clip, false);
            break;
        case 0x81:  // GotoFrame
            // The frame number from the payload goes to the host unchanged, as a 0-based frame.
            host->GotoFrame(*clip, p.U16(), false);
            break;
        case 0x8C:  // GotoLabel
            // A label the clip does not have leaves the playhead where it is.
            if (auto f = host->FrameOfLabel(*clip, p.String())) host->GotoFrame(*clip, *f, false);
            break;
        default:
            break;
    }
}

void Runner::SkipActions(std::size_t& pc, unsigned count, std::size_t end) const {
    for (; count > 0 && pc < end; --count) {
        const std::uint8_t code = bytes[pc++];
        // Codes of 0x80 and up carry a two-byte little-endian length and that many payload bytes:
        // a code at 10 with length bytes 5, 0 moves pc from 11 to 18. Length bytes cut off by
        // `end` set pc to `end`.
        if (code >= 0x80) pc = pc + 2 > end ? end : pc + 2 + (bytes[pc] | (bytes[pc + 1] << 8));
    }
    // A length that runs past `end` is clamped, so pc never passes the record's end.
    pc = std::min(pc, end);
}

std::optional<Flow> Runner::TimelineAction(std::uint8_t code, Payload& p, std::size_t& pc,
                                           std::size_t end) {
    auto str = [&](const Value& v) { return rt.ToString(v); };
    switch (code) {
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x81:
        case 0x8C:
            Timeline(code, p);
            break;
        case 0x9F: {  // GotoFrame2
            const std::uint8_t flags = p.U8();
            // Flag bit 2 means a frame bias follows in the payload, added to the resolved frame;
            // bit 1 chooses play over stop.
            const std::uint16_t bias = (flags & 2) ? p.U16() : 0;
            GotoValue(act.Pop(), flags & 1, bias);
            break;
        }
        case 0x8A: {  // WaitForFrame: skips actions when the frame is not loaded
            const std::uint16_t frame = p.U16();
            const std::uint8_t skip = p.U8();
            // The skip count is a number of actions, not of bytes.
            if (!FrameIndexLoaded(frame)) SkipActions(pc, skip, end);
            break;
        }
        case 0x8D: {  // WaitForFrame2
            const std::uint8_t skip = p.U8();
            // The frame to test is popped from the stack, not read from the payload.
            if (!FrameLoaded(act, act.Pop())) SkipActions(pc, skip, end);
            break;
        }
        case 0x8B: {  // SetTarget
            const std::string path = p.String();
            // An empty path clears the target and passes false; any other path looks up a clip,
            // which may be null, and passes true.
            SetTarget(act, path.empty() ? nullptr : TargetClip(act, Value(path)), !path.empty());
            break;
        }
        case 0x83: {  // GetURL
            const std::string url = p.String();
            const std::string target = p.String();
            NoteQuit(url);
            rt.Warn("getURL(\"" + url + "\", \"" + target + "\") is not followed");
            break;
        }
        case 0x9A: {  // GetURL2
            // One byte of flags is read and ignored.
            p.U8();
            // The target is on top of the stack, so it is popped before the URL beneath it.
            const std::string target = str(act.Pop());
            const std::string url = str(act.Pop());
            NoteQuit(url);
            rt.Warn("getURL(\"" + url + "\", \"" + target + "\") is not followed");
            break;
        }
        default:
            // Not a timeline code, so nothing is read or popped.
            return std::nullopt;
    }
    return Flow::Continue;
}

}  // namespace swf::avm1::actions
