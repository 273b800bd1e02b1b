/*
 * Scans a DoAction body for a stop() that nothing before it can skip or redirect.
 */
#include "swf/FrameActions.h"

#include <cstdint>

namespace swf {

namespace {

namespace op {
constexpr std::uint8_t End = 0x00, Stop = 0x07, GotoFrame = 0x81, GotoLabel = 0x8C,
                       DefineFunction2 = 0x8E, Try = 0x8F, With = 0x94, Jump = 0x99,
                       DefineFunction = 0x9B, If = 0x9D, GotoFrame2 = 0x9F;
}  // namespace op

}  // namespace

bool ActionsStopUnconditionally(BitReader actions) {
    // Running out of data or a failed read before a stop counts as no stop.
    while (!actions.AtEnd() && !actions.Failed()) {
        const std::uint8_t code = actions.U8();
        switch (code) {
            case op::End:
                // The end of the actions is reached without a stop.
                return false;
            case op::Stop:
                return true;
            case op::GotoFrame:
            case op::GotoLabel:
            case op::DefineFunction2:
            case op::Try:
            case op::With:
            case op::Jump:
            case op::DefineFunction:
            case op::If:
            case op::GotoFrame2:
                return false;
            default:
                // Records with codes from 0x80 carry a length and a payload.
                if (code >= 0x80) actions.Skip(actions.U16());
                break;
        }
    }
    return false;
}

}  // namespace swf
