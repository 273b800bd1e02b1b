#include "swf/avm1/MovieScripts.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "swf/DrawingShape.h"
#include "swf/avm1/CaseMapping.h"
#include "swf/avm1/FocusHighlight.h"
#include "swf/avm1/ScriptSounds.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/TextFieldObject.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

namespace {

constexpr double kPi = 3.14159265358979323846;

double ScaleX(const Matrix& m) {
    return std::sqrt(m.a * m.a + m.b * m.b);
}
double ScaleY(const Matrix& m) {
    return std::sqrt(m.c * m.c + m.d * m.d);
}
double RotationDegrees(const Matrix& m) {
    return std::atan2(m.b, m.a) * 180 / kPi;
}

// SWF 4 reads the turn from the x axis's slope: an axis with no width across, or no length at
// all, is a quarter turn.
double Swf4RotationDegrees(const Matrix& m) {
    if (m.a == 0) return m.b < 0 ? -90 : 90;
    return RotationDegrees(m);
}

// `flipX`/`flipY`: the matrix's axes were flipped by negative scales that a script set, which
// turn an axis half round without rotating it.
void SetTransform(Matrix& m, double scaleX, double scaleY, double degrees, bool flipX, bool flipY) {
    const double sx = flipX ? -1 : 1, sy = flipY ? -1 : 1;
    const double skew = std::atan2(-m.c * sy, m.d * sy);  // kept as the y axis's offset
    const double rotation = degrees * kPi / 180;
    const double yRotation = rotation + (skew - std::atan2(m.b * sx, m.a * sx));
    m.a = scaleX * std::cos(rotation);
    m.b = scaleX * std::sin(rotation);
    m.c = -scaleY * std::sin(yRotation);
    m.d = scaleY * std::cos(yRotation);
}

// Twips of a position: a number past what the display holds becomes its lowest value, as the
// reference's conversion does.
double PositionTwips(double pixels) {
    const double twips = std::round(pixels * kTwipsPerPixel);
    return twips >= -2147483648.0 && twips <= 2147483647.0 ? twips : -2147483648.0;
}

}  // namespace

MovieScripts::MovieScripts(TimelinePlayer& player, std::shared_ptr<const Movie> movie,
                           std::function<void(const std::string&)> traceSink)
    : player_(player), movie_(std::move(movie)), rt_(movie_->header.version) {
    rt_.host = this;
    rt_.maxCallDepth = std::min<int>(movie_->maxRecursion, Runtime::kMaxCallDepth);
    rt_.trace = std::move(traceSink);
    rt_.warn = [](const std::string& message) {
        std::fprintf(stderr, "warning: %s\n", message.c_str());
    };
    root_ = rt_.Make<ClipObject>(rt_.movieClipProto, rt_.Caseless(), this);
    rt_.root = root_;
    rt_.movieBytes = movie_->header.fileLength;
    rt_.stageWidth = (movie_->header.stage.xMax - movie_->header.stage.xMin) / 20.0;
    rt_.stageHeight = (movie_->header.stage.yMax - movie_->header.stage.yMin) / 20.0;
}

MovieScripts::~MovieScripts() = default;

void MovieScripts::SetTraceSink(std::function<void(const std::string&)> sink) {
    rt_.trace = std::move(sink);
}

Code MovieScripts::CodeOf(const ActionBlock& block) const {
    Code code;
    code.bytes = block.bytes;
    const std::size_t size = block.bytes ? block.bytes->size() : 0;
    code.end = std::min(block.end, size);
    code.begin = std::min(block.begin, code.end);
    code.version = movie_->header.version;
    return code;
}

void MovieScripts::Placed(DisplayObject& object, DisplayObject* parent) {
    if (object.character && object.character->Kind() == CharacterKind::EditText)
        PlaceTextField(object, parent);
    if (object.character && object.character->Kind() == CharacterKind::Video) {
        PlaceVideo(object, parent);
        return;
    }
    if (!object.character || object.character->Kind() != CharacterKind::Sprite) return;
    auto* clip = rt_.Make<ClipObject>(rt_.movieClipProto, rt_.Caseless(), this);
    clip->display = &object;
    clip->parent = parent ? parent->script : root_;
    clip->serial = ++serials_;
    clip->button = static_cast<const SpriteCharacter&>(*object.character).IsButton();
    // Instances the timeline places unnamed get "instanceN", counted across the whole movie.
    if (object.name.empty() && object.placedFrame != UINT32_MAX)
        object.name = "instance" + std::to_string(++instances_);
    clip->name = clip->madeAs = object.name;
    object.script = clip;
    // A clip a script makes is of its symbol's class at once (the method that made it runs
    // the constructor); one the timeline places takes it on before its first events, so that
    // the frame's init actions may register it.
    const bool byScript = object.placedFrame == UINT32_MAX;
    if (byScript) BindClass(*clip);
    // Initialize and construct run before the scripts of the frame that placed the clip: the
    // initialize events of all clips placed, then their construct events.
    std::deque<Job> later;
    later.swap(queue_);
    if (!byScript) early_.push_back(Job{clip, {}, nullptr, false, 0, Job::Step::BindClass});
    // These and the load events run even when the clip is gone again by then (placed and
    // removed in one goto), as long as it waits for its unload handlers.
    QueueClipEvent(*clip, clipevent::Initialize, nullptr, false);
    for (auto& job : queue_) early_.emplace_back(std::move(job)).evenIfHeld = true;
    queue_.clear();
    QueueClipEvent(*clip, clipevent::Construct, nullptr, false);
    for (auto& job : queue_) constructs_.emplace_back(std::move(job)).evenIfHeld = true;
    // A registered class's constructor follows the construct events.
    if (!byScript) constructs_.push_back(Job{clip, {}, nullptr, false, 0, Job::Step::Construct});
    queue_.swap(later);
    if (byScript || object.clipActions) {
        const std::size_t before = queue_.size();
        QueueClipEvent(*clip, clipevent::Load, "onLoad", false);
        for (std::size_t i = before; i < queue_.size(); ++i) queue_[i].evenIfHeld = true;
        if (byScript && attachLoads_) {
            attachLoads_->insert(attachLoads_->end(), queue_.begin() + before, queue_.end());
            queue_.erase(queue_.begin() + before, queue_.end());
        }
    } else {
        lateLoads_.push_back(Job{clip, {}, "onLoad"});
        lateLoads_.back().evenIfHeld = true;
    }
}

void MovieScripts::PlaceVideo(DisplayObject& object, DisplayObject* parent) {
    Object* videoClass = rt_.Get(rt_.global, "Video").AsObject();
    Object* proto = videoClass ? rt_.Get(videoClass, "prototype").AsObject() : nullptr;
    auto* video = rt_.Make<ClipObject>(proto ? proto : rt_.objectProto, rt_.Caseless(), this);
    video->className = "Video";
    video->video = true;
    video->display = &object;
    video->parent = parent ? parent->script : root_;
    video->serial = ++serials_;
    video->name = video->madeAs = object.name;
    object.script = video;
}

void MovieScripts::KeptUnnamed(DisplayObject& object) {
    // Only the objects that take "instanceN" names count.
    if (object.script && !object.script->video) ++instances_;
}

void MovieScripts::Removing(DisplayObject& object) {
    QueueUnloads(object, true, true);
}

void MovieScripts::QueueClipEvent(ClipObject& clip, std::uint32_t event, const char* method,
                                  bool front) {
    std::vector<Job> jobs;
    const bool unload = event == clipevent::Unload;
    // Clip events of a placement belong to sprites: a button placed with them runs none.
    if (DisplayObject* d = clip.display; d && d->clipActions && !clip.button && !clip.video) {
        for (const ClipEventAction& a : *d->clipActions)
            if (a.events & event) jobs.push_back(Job{&clip, CodeOf(a.actions), nullptr, unload});
    }
    if (method) jobs.push_back(Job{&clip, {}, method, unload});
    for (Job& job : jobs) job.order = advancing_;
    if (front)
        queue_.insert(queue_.begin(), jobs.begin(), jobs.end());
    else
        queue_.insert(queue_.end(), jobs.begin(), jobs.end());
}

void MovieScripts::Advancing(DisplayObject* clip) {
    ClipObject* script = clip ? clip->script : root_;
    advancing_ = clip && clip->script ? clip->script->serial : 0;
    if (script) QueueClipEvent(*script, clipevent::EnterFrame, "onEnterFrame", false);
}

void MovieScripts::FrameEntered(DisplayObject*, const Frame& frame) {
    RunInitActions(frame);
}

void MovieScripts::ActionReached(DisplayObject* owner, const ActionBlock& block) {
    ClipObject* clip = owner ? owner->script : root_;
    if (!clip) return;
    queue_.push_back(Job{clip, CodeOf(block), nullptr});
    queue_.back().order = advancing_;
}

void MovieScripts::RunInitActions(const Frame& frame) {
    // Ahead of the frame's actions and of the events of the clips it places (which may take on
    // a class the init actions register), in the order of the file.
    for (const auto& [sprite, block] : frame.initActions) {
        if (std::find(initialised_.begin(), initialised_.end(), sprite) != initialised_.end())
            continue;
        initialised_.push_back(sprite);
        early_.push_back(Job{root_, CodeOf(block), nullptr});
    }
}

void MovieScripts::Run(bool tick) {
    advancing_ = 0;
    rt_.ResetBudget();
    rt_.stack.clear();
    rt_.clockMs = static_cast<double>(player_.TicksSinceReset()) * FrameMs();
    // Each clip's jobs of a tick (its enterFrame, then what its timeline's advance queued) run
    // newest clip first, the root's last.
    if (tick)
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const Job& a, const Job& b) { return a.order > b.order; });
    if (tick) {
        if (rt_.sounds) rt_.sounds->Tick(rt_);
    } else {
        lateLoads_.push_back(Job{root_, {}, "onLoad"});  // after the first frame's actions
    }
    RunQueue();
    // Timers run in the time before the next frame.
    RunTimers(rt_.clockMs + FrameMs());
    player_.DropUnloaded();
    SyncTextFields();
}

void MovieScripts::RunQueue() {
    do {
        while (!queue_.empty() || !early_.empty() || !constructs_.empty() || !lateLoads_.empty()) {
            std::deque<Job>& from = !early_.empty()        ? early_
                                    : !constructs_.empty() ? constructs_
                                    : !queue_.empty()      ? queue_
                                                           : lateLoads_;
            Job job = std::move(from.front());
            from.pop_front();
            RunJob(job);
        }
    } while (RunAfterScripts(rt_));
}

void MovieScripts::RunJob(const Job& job) {
    ClipObject* clip = job.clip;
    if (!clip || (!job.evenIfRemoved && (!Alive(*clip) || (!job.evenIfHeld && Held(*clip)))))
        return;
    try {
        if (job.step == Job::Step::BindClass) {
            BindClass(*clip);
        } else if (job.step == Job::Step::Construct) {
            if (const Property* constructor = clip->FindOwn("__constructor__")) {
                Args none;
                rt_.Call(constructor->value, Value(static_cast<Object*>(clip)), none);
            }
        } else if (job.method) {
            const Value handler = rt_.Get(clip, job.method);
            if (handler.IsObject() && handler.object->IsFunction()) {
                Args none;
                rt_.Call(handler, Value(static_cast<Object*>(clip)), none);
            }
        } else {
            rt_.RunFrameCode(job.code, clip);
        }
    } catch (const ScriptThrow& thrown) {
        // An exception nobody caught ends that script; the movie goes on.
        if (rt_.trace) rt_.trace("Warning: Uncaught exception, " + rt_.ToString(thrown.value));
        rt_.callDepth = 0;
    } catch (const ScriptAbort& abort) {
        rt_.Warn("a script was abandoned: " + abort.reason);
        rt_.callDepth = 0;
    } catch (const std::exception& e) {
        rt_.Warn(std::string("a script was abandoned: ") + e.what());
        rt_.callDepth = 0;
    }
}

ClipObject* MovieScripts::CreateChild(ClipObject& parent, std::string_view symbol,
                                      std::string_view name, int depth) {
    if (!Alive(parent) || !ValidScriptDepth(depth)) return nullptr;
    CharacterPtr character;
    if (symbol.empty()) {
        if (!emptyClip_)
            emptyClip_ =
                std::make_shared<SpriteCharacter>(0, Timeline{std::vector<Frame>(1), nullptr});
        character = emptyClip_;
    } else {
        auto exported = movie_->exportedNames.find(std::string(symbol));
        // Export names match in any case, whatever the version.
        if (exported == movie_->exportedNames.end())
            exported = std::find_if(
                movie_->exportedNames.begin(), movie_->exportedNames.end(),
                [&](const auto& e) { return ToLowerAscii(e.first) == ToLowerAscii(symbol); });
        if (exported == movie_->exportedNames.end()) return nullptr;
        const auto it = movie_->dictionary.find(exported->second);
        if (it == movie_->dictionary.end() || it->second->Kind() != CharacterKind::Sprite)
            return nullptr;
        character = it->second;
    }
    attachLoads_.emplace();
    DisplayObject* object = player_.PlaceByScript(Display(parent), depth + kDepthOffset,
                                                  std::move(character), std::string(name));
    for (Job& job : *attachLoads_) queue_.push_back(std::move(job));
    attachLoads_.reset();
    return object ? object->script : nullptr;
}

int MovieScripts::NextHighestDepth(ClipObject& parent) {
    if (!Alive(parent)) return 0;
    const DisplayList& list = player_.ListOf(Display(parent));
    if (list.empty()) return 0;
    return std::max(0, list.rbegin()->first - kDepthOffset + 1);
}

ClipObject* MovieScripts::InstanceAtDepth(ClipObject& parent, int depth) {
    if (!Alive(parent) || !ValidScriptDepth(depth)) return nullptr;
    DisplayList& list = player_.ListOf(Display(parent));
    const auto it = list.find(depth + kDepthOffset);
    return it == list.end() ? nullptr : it->second.script;
}

void MovieScripts::SwapDepths(ClipObject& clip, int depth) {
    DisplayObject* d = Display(clip);
    if (!d || !clip.parent || !ValidScriptDepth(depth)) return;
    DisplayList& list = player_.ListOf(Display(*clip.parent));
    const std::int32_t from = d->depth;
    const std::int32_t to = depth + kDepthOffset;
    if (from == to) return;
    auto mine = list.extract(from);
    if (mine.empty()) return;
    auto other = list.extract(to);
    mine.key() = to;
    mine.mapped().depth = to;
    mine.mapped().placedFrame = UINT32_MAX;  // out of the timeline's hands
    list.insert(std::move(mine));
    if (!other.empty()) {
        other.key() = from;
        other.mapped().depth = from;
        other.mapped().placedFrame = UINT32_MAX;
        list.insert(std::move(other));
    }
}

Value MovieScripts::GetProperty(ClipObject& clip, ClipProperty property) {
    if (!Alive(clip)) return {};
    DisplayObject* d = Display(clip);
    const Matrix& m = MatrixOf(clip);
    const bool swf4 = rt_.Version() < 5;
    switch (property) {
        case ClipProperty::X:
            return Value(m.tx / kTwipsPerPixel);
        case ClipProperty::Y:
            return Value(m.ty / kTwipsPerPixel);
        // SWF 4 reads scales and turns from the matrix alone, scales without their sign;
        // later versions give back what the script set while the matrix stays as it made it.
        case ClipProperty::XScale:
            if (clip.setByScript && clip.setByScript->Made(m) && !swf4)
                return Value(clip.setByScript->xscale);
            return Value(ScaleX(m) * 100);
        case ClipProperty::YScale:
            if (clip.setByScript && clip.setByScript->Made(m) && !swf4)
                return Value(clip.setByScript->yscale);
            return Value(ScaleY(m) * 100);
        case ClipProperty::CurrentFrame:
            if (d && player_.TimelineOf(d).declaredFrames == 0) return Value(0.0);
            return Value(static_cast<double>(CurrentFrame(clip) + 1));
        case ClipProperty::TotalFrames:
        case ClipProperty::FramesLoaded:
            if (d) return Value(static_cast<double>(player_.TimelineOf(d).declaredFrames));
            return Value(static_cast<double>(TotalFrames(clip)));
        case ClipProperty::Alpha:
            return Value((d ? d->colorTransform : player_.rootColorTransform).aMult * 100.0 /
                         256.0);
        case ClipProperty::Visible: {
            const bool visible = d ? d->visible : rootVisible_;
            return swf4 ? Value(visible ? 1.0 : 0.0) : Value(visible);
        }
        case ClipProperty::Width:
        case ClipProperty::Height:
            return Size(clip, property == ClipProperty::Height);
        case ClipProperty::Rotation:
            if (swf4) return Value(Swf4RotationDegrees(m));
            if (clip.setByScript && clip.setByScript->Made(m))
                return Value(clip.setByScript->rotation);
            return Value(RotationDegrees(m));
        case ClipProperty::Target:
            return Value(clip.TargetPath(false));
        case ClipProperty::Name:
            return Value(clip.name);
        case ClipProperty::DropTarget:
        case ClipProperty::Url:
            return Value("");
        case ClipProperty::HighQuality:
            return Value(quality_ == 0 ? 0.0 : quality_ == 3 ? 2.0 : 1.0);
        case ClipProperty::FocusRect:
            return GetFocusRect(rt_, clip);
        case ClipProperty::SoundBufTime:
            return Value(static_cast<double>(soundBufTime_));
        case ClipProperty::Quality:
            return Value(QualityName());
        case ClipProperty::XMouse:
        case ClipProperty::YMouse:
        case ClipProperty::Count:
            return Value(0.0);
    }
    return {};
}

void MovieScripts::SetProperty(ClipObject& clip, ClipProperty property, const Value& v) {
    if (!Alive(clip)) return;
    if (SetPlayerSetting(clip, property, v)) return;
    DisplayObject* d = Display(clip);
    const double n = SettingNumber(v);
    Matrix& m = MatrixOf(clip);
    // The root keeps its own matrix, colour and visibility; the rest of its properties stay
    // as they are.
    if (!d && property != ClipProperty::X && property != ClipProperty::Y &&
        property != ClipProperty::XScale && property != ClipProperty::YScale &&
        property != ClipProperty::Rotation && property != ClipProperty::Width &&
        property != ClipProperty::Height && property != ClipProperty::Alpha &&
        property != ClipProperty::Visible)
        return;
    // A value that is not a number changes nothing.
    if (std::isnan(n)) return;
    const bool finite = std::isfinite(n);
    switch (property) {
        case ClipProperty::X:
            m.tx = PositionTwips(n);
            break;
        case ClipProperty::Y:
            m.ty = PositionTwips(n);
            break;
        case ClipProperty::XScale:
        case ClipProperty::YScale:
        case ClipProperty::Rotation: {
            auto set = clip.setByScript && clip.setByScript->Made(m)
                           ? *clip.setByScript
                           : ClipObject::SetByScript{m, ScaleX(m) * 100, ScaleY(m) * 100,
                                                     RotationDegrees(m)};
            const bool flipX = set.xscale < 0, flipY = set.yscale < 0;
            if (property == ClipProperty::XScale) set.xscale = n;
            if (property == ClipProperty::YScale) set.yscale = n;
            if (property == ClipProperty::Rotation) {
                double r = std::fmod(n, 360.0);
                if (r > 180) r -= 360;
                if (r < -180) r += 360;
                set.rotation = r;
            }
            Matrix next = m;
            SetTransform(next, set.xscale / 100, set.yscale / 100, set.rotation, flipX, flipY);
            // A script's scale or turn lands on the nearest 16.16 step below it (_xscale 2
            // reads back 1.9989... where the matrix is read, and a quarter turn leaves no trace
            // of cos 90 degrees).
            for (double* e : {&next.a, &next.b, &next.c, &next.d}) *e = FixedPoint16(*e);
            // A scale or turn past any number keeps the matrix it had.
            if (std::isfinite(next.a) && std::isfinite(next.b) && std::isfinite(next.c) &&
                std::isfinite(next.d))
                m = next;
            set.matrix = m;
            clip.setByScript = set;
            break;
        }
        case ClipProperty::Alpha: {
            const std::int32_t alpha = Runtime::ToInt32(n * 256 / 100);
            (d ? d->colorTransform : player_.rootColorTransform).aMult = alpha;
            break;
        }
        case ClipProperty::Width:
        case ClipProperty::Height:
            if (finite) SetSize(clip, property == ClipProperty::Height, n);
            break;
        case ClipProperty::Visible:
            (d ? d->visible : rootVisible_) = n != 0;
            return;
        default:
            return;
    }
    if (d) d->scriptTransformed = true;
}

bool MovieScripts::GetColorTransform(ClipObject& clip, std::int32_t (&out)[8]) {
    if (!Alive(clip)) return false;
    DisplayObject* d = Display(clip);
    const ColorTransform& c = d ? d->colorTransform : player_.rootColorTransform;
    const std::int32_t v[8] = {c.rMult, c.gMult, c.bMult, c.aMult, c.rAdd, c.gAdd, c.bAdd, c.aAdd};
    std::copy(v, v + 8, out);
    return true;
}

void MovieScripts::SetColorTransform(ClipObject& clip, const std::int32_t (&in)[8]) {
    if (!Alive(clip)) return;
    DisplayObject* d = Display(clip);
    (d ? d->colorTransform : player_.rootColorTransform) =
        ColorTransform{in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7]};
    if (d) d->scriptTransformed = true;
}

ClipObject* MovieScripts::Child(ClipObject& clip, std::string_view name) {
    // A clip waiting for its unload handlers has lost its children for scripts.
    if (!Alive(clip) || Held(clip)) return nullptr;
    const bool caseless = rt_.Caseless();
    const std::string key = caseless ? CaselessKey(name) : std::string(name);
    for (auto& [depth, child] : player_.ListOf(Display(clip))) {
        if (child.name.empty()) continue;
        if ((caseless ? CaselessKey(child.name) : child.name) != key) continue;
        if (child.script) return child.script;
        // A named shape, static text or bitmap has no object of its own: its name reaches
        // the clip that holds it.
        const auto kind = child.character ? child.character->Kind() : CharacterKind::Font;
        if (kind == CharacterKind::Shape || kind == CharacterKind::MorphShape ||
            kind == CharacterKind::StaticText || kind == CharacterKind::Bitmap)
            return &clip;
    }
    return nullptr;
}

void MovieScripts::GotoFrame(ClipObject& clip, std::uint32_t frame, bool play) {
    if (!Alive(clip)) return;
    SetPlaying(clip, play);
    player_.GotoClipFrame(Display(clip), frame);
}

std::optional<std::uint32_t> MovieScripts::FrameOfLabel(ClipObject& clip, std::string_view label) {
    if (!Alive(clip)) return std::nullopt;
    const Timeline& t = player_.TimelineOf(Display(clip));
    const std::string key = ToLowerAscii(label);
    for (std::size_t i = 0; i < t.frames.size(); ++i)
        if (!t.frames[i].label.empty() && ToLowerAscii(t.frames[i].label) == key)
            return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

void MovieScripts::SetPlaying(ClipObject& clip, bool playing) {
    if (!Alive(clip)) return;
    if (DisplayObject* d = Display(clip))
        d->playing = playing;
    else
        player_.SetRootPlaying(playing);
}

std::uint32_t MovieScripts::CurrentFrame(ClipObject& clip) {
    DisplayObject* d = Display(clip);
    if (clip.parent && !d) return 0;
    return d ? d->currentFrame : player_.RootFrame();
}

std::uint32_t MovieScripts::TotalFrames(ClipObject& clip) {
    if (!Alive(clip)) return 0;
    return static_cast<std::uint32_t>(player_.TimelineOf(Display(clip)).frames.size());
}

std::vector<Code> MovieScripts::FrameCode(ClipObject& clip, std::uint32_t frame) {
    std::vector<Code> codes;
    if (!Alive(clip)) return codes;
    const Timeline& t = player_.TimelineOf(Display(clip));
    if (frame >= t.frames.size()) return codes;
    for (const ActionBlock& block : t.frames[frame].actions) codes.push_back(CodeOf(block));
    return codes;
}

ClipObject* MovieScripts::Duplicate(ClipObject& clip, std::string_view name, int depth) {
    if (clip.Kind() == ObjectKind::TextField)
        return DuplicateTextField(static_cast<TextFieldObject&>(clip), name, depth);
    DisplayObject* d = Display(clip);
    if (!d || !ValidScriptDepth(depth)) return nullptr;
    ClipObject* parent = clip.parent;
    DisplayObject* parentDisplay = parent ? Display(*parent) : nullptr;
    if (parent && parent->parent && !parentDisplay) return nullptr;
    const Matrix matrix = d->matrix;
    const ColorTransform color = d->colorTransform;
    // A copy takes its own copy of what scripts drew into the original.
    const auto drawing = d->drawing ? std::make_shared<DrawingShape>(*d->drawing) : nullptr;
    DisplayObject* copy = player_.PlaceByScript(parentDisplay, depth + kDepthOffset, d->character,
                                                std::string(name), d->clipActions);
    if (!copy || !copy->script) return nullptr;
    copy->matrix = matrix;
    copy->colorTransform = color;
    copy->drawing = drawing;
    if (!staticTextGiven_.insert(clip.serial).second) staticTextGiven_.insert(copy->script->serial);
    return copy->script;
}

void MovieScripts::Remove(ClipObject& clip) {
    DisplayObject* d = Display(clip);
    if (!d || !clip.parent) return;
    // Only clips made by scripts, or moved to a script depth, may be removed.
    ClipObject* parent = clip.parent;
    player_.RemoveByScript(parent->parent ? Display(*parent) : nullptr, d->depth);
}

}  // namespace swf::avm1
