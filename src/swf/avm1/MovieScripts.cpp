#include "swf/avm1/MovieScripts.h"

#include <algorithm>
#include <cmath>

#include "swf/DrawingShape.h"
#include "swf/avm1/Strings.h"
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

void SetTransform(Matrix& m, double scaleX, double scaleY, double degrees) {
    const double skew = std::atan2(-m.c, m.d);  // kept as the rotation of the y axis offset
    const double rotation = degrees * kPi / 180;
    const double yRotation = rotation + (skew - std::atan2(m.b, m.a));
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
    code.begin = 0;
    code.end = block.bytes ? block.bytes->size() : 0;
    code.version = movie_->header.version;
    return code;
}

void MovieScripts::Placed(DisplayObject& object, DisplayObject* parent) {
    if (object.character && object.character->Kind() == CharacterKind::EditText)
        PlaceTextField(object, parent);
    if (!object.character || object.character->Kind() != CharacterKind::Sprite) return;
    auto* clip = rt_.Make<ClipObject>(rt_.movieClipProto, rt_.Caseless(), this);
    clip->display = &object;
    clip->parent = parent ? parent->script : root_;
    clip->serial = ++serials_;
    if (object.name.empty()) object.name = "instance" + std::to_string(++instances_);
    clip->name = object.name;
    object.script = clip;
    // Initialize and construct run before the scripts of the frame that placed the clip: the
    // initialize events of all clips placed, then their construct events.
    std::deque<Job> later;
    later.swap(queue_);
    QueueClipEvent(*clip, clipevent::Initialize, nullptr, false);
    for (auto& job : queue_) early_.push_back(std::move(job));
    queue_.clear();
    QueueClipEvent(*clip, clipevent::Construct, nullptr, false);
    for (auto& job : queue_) constructs_.push_back(std::move(job));
    queue_.swap(later);
    QueueClipEvent(*clip, clipevent::Load, "onLoad", false);
}

void MovieScripts::Removing(DisplayObject& object) {
    for (auto& [depth, child] : object.children) Removing(child);
    ClipObject* clip = object.script;
    if (!clip) return;
    QueueClipEvent(*clip, clipevent::Unload, "onUnload", false);
    for (auto& job : queue_)
        if (job.clip == clip && job.method && std::string_view(job.method) == "onUnload")
            job.evenIfRemoved = true;
    clip->display = nullptr;
    object.script = nullptr;
}

void MovieScripts::QueueClipEvent(ClipObject& clip, std::uint32_t event, const char* method,
                                  bool front) {
    std::vector<Job> jobs;
    const bool unload = event == clipevent::Unload;
    if (DisplayObject* d = clip.display; d && d->clipActions) {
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
    // Ahead of everything queued, in the order of the file.
    auto at = queue_.begin();
    for (const auto& [sprite, block] : frame.initActions) {
        if (std::find(initialised_.begin(), initialised_.end(), sprite) != initialised_.end())
            continue;
        initialised_.push_back(sprite);
        at = std::next(queue_.insert(at, Job{root_, CodeOf(block), nullptr}));
    }
}

void MovieScripts::Run(bool tick) {
    advancing_ = 0;
    rt_.ResetBudget();
    rt_.clockMs = static_cast<double>(player_.TicksSinceReset()) * 1000.0 /
                  std::max(movie_->header.frameRate, 0.01);
    // Each clip's jobs of a tick (its enterFrame, then what its timeline's advance queued) run
    // newest clip first, the root's last.
    if (tick)
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const Job& a, const Job& b) { return a.order > b.order; });
    if (tick)
        RunTimers();
    else
        queue_.push_back(Job{root_, {}, "onLoad"});  // after the first frame's actions
    do {
        while (!queue_.empty() || !early_.empty() || !constructs_.empty()) {
            std::deque<Job>& from = !early_.empty()        ? early_
                                    : !constructs_.empty() ? constructs_
                                                           : queue_;
            Job job = std::move(from.front());
            from.pop_front();
            RunJob(job);
        }
    } while (RunAfterScripts(rt_));
    SyncTextFields();
}

void MovieScripts::RunJob(const Job& job) {
    ClipObject* clip = job.clip;
    if (!clip || (!Alive(*clip) && !job.evenIfRemoved)) return;
    try {
        if (job.method) {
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
    if (!Alive(parent) || depth < -16384 || depth > 2130690045) return nullptr;
    if (depth + 16384 > 65535) return nullptr;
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
    DisplayObject* object = player_.PlaceByScript(
        Display(parent), static_cast<std::uint16_t>(depth + 16384), std::move(character));
    if (!object || !object->script) return nullptr;
    object->name = object->script->name = std::string(name);
    return object->script;
}

int MovieScripts::NextHighestDepth(ClipObject& parent) {
    if (!Alive(parent)) return 0;
    const DisplayList& list = player_.ListOf(Display(parent));
    if (list.empty()) return 0;
    return std::max(0, static_cast<int>(list.rbegin()->first) - 16384 + 1);
}

ClipObject* MovieScripts::InstanceAtDepth(ClipObject& parent, int depth) {
    if (!Alive(parent) || depth < -16384 || depth + 16384 > 65535) return nullptr;
    DisplayList& list = player_.ListOf(Display(parent));
    const auto it = list.find(static_cast<std::uint16_t>(depth + 16384));
    return it == list.end() ? nullptr : it->second.script;
}

void MovieScripts::SwapDepths(ClipObject& clip, int depth) {
    DisplayObject* d = Display(clip);
    if (!d || !clip.parent || depth < -16384 || depth + 16384 > 65535) return;
    DisplayList& list = player_.ListOf(Display(*clip.parent));
    const auto from = static_cast<std::uint16_t>(d->depth);
    const auto to = static_cast<std::uint16_t>(depth + 16384);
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

int MovieScripts::AddTimer(Object* object, const Value& function, double ms, Args args, bool once) {
    if (!(ms >= 0) || timers_.size() >= 10'000) return 0;
    const int id = nextTimer_++;
    timers_.push_back(Timer{id, object, function, ms, rt_.clockMs + ms, std::move(args), once});
    return id;
}

void MovieScripts::ClearTimer(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

// Timers due by now fire in the order they fall due; a timer faster than the frame rate fires
// at most once a frame, as the reference's does.
void MovieScripts::RunTimers() {
    std::vector<int> due;
    for (const Timer& t : timers_)
        if (t.due <= rt_.clockMs) due.push_back(t.id);
    for (int id : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [id](const Timer& t) { return t.id == id; });
        if (it == timers_.end()) continue;
        Timer timer = *it;
        if (timer.once)
            timers_.erase(it);
        else
            it->due = std::max(it->due + std::max(it->interval, 1.0), rt_.clockMs);
        try {
            rt_.ResetBudget();
            Args args = timer.args;
            if (timer.object)
                rt_.Call(rt_.Get(timer.object, rt_.ToString(timer.function)), Value(timer.object),
                         args);
            else
                rt_.Call(timer.function, Value(), args);
        } catch (const ScriptThrow&) {
        } catch (const ScriptAbort& abort) {
            rt_.Warn("a timer's script was abandoned: " + abort.reason);
            rt_.callDepth = 0;
        }
    }
}

Value MovieScripts::GetProperty(ClipObject& clip, ClipProperty property) {
    if (!Alive(clip)) return {};
    DisplayObject* d = Display(clip);
    const Matrix& m = MatrixOf(clip);
    switch (property) {
        case ClipProperty::X:
            return Value(m.tx / kTwipsPerPixel);
        case ClipProperty::Y:
            return Value(m.ty / kTwipsPerPixel);
        case ClipProperty::XScale:
            if (clip.setByScript && clip.setByScript->matrix == m)
                return Value(clip.setByScript->xscale);
            return Value(ScaleX(m) * 100);
        case ClipProperty::YScale:
            if (clip.setByScript && clip.setByScript->matrix == m)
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
        case ClipProperty::Visible:
            return Value(d ? d->visible : rootVisible_);
        case ClipProperty::Width:
        case ClipProperty::Height:
            return Size(clip, property == ClipProperty::Height);
        case ClipProperty::Rotation:
            if (clip.setByScript && clip.setByScript->matrix == m)
                return Value(clip.setByScript->rotation);
            return Value(RotationDegrees(m));
        case ClipProperty::Target:
            return Value(clip.TargetPath(false));
        case ClipProperty::Name:
            return Value(clip.parent ? clip.name : std::string());
        case ClipProperty::DropTarget:
        case ClipProperty::Url:
            return Value("");
        case ClipProperty::HighQuality:
            return Value(1.0);
        case ClipProperty::FocusRect:
            return Value(true);
        case ClipProperty::SoundBufTime:
            return Value(5.0);
        case ClipProperty::Quality:
            return Value("HIGH");
        case ClipProperty::XMouse:
        case ClipProperty::YMouse:
        case ClipProperty::Count:
            return Value(0.0);
    }
    return {};
}

void MovieScripts::SetProperty(ClipObject& clip, ClipProperty property, const Value& v) {
    if (!Alive(clip)) return;
    DisplayObject* d = Display(clip);
    const double n = rt_.ToNumber(v);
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
    if (std::isnan(n) && property != ClipProperty::Name) return;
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
            auto set = clip.setByScript && clip.setByScript->matrix == m
                           ? *clip.setByScript
                           : ClipObject::SetByScript{m, ScaleX(m) * 100, ScaleY(m) * 100,
                                                     RotationDegrees(m)};
            if (property == ClipProperty::XScale) set.xscale = n;
            if (property == ClipProperty::YScale) set.yscale = n;
            if (property == ClipProperty::Rotation) {
                double r = std::fmod(n, 360.0);
                if (r > 180) r -= 360;
                if (r < -180) r += 360;
                set.rotation = r;
            }
            Matrix next = m;
            SetTransform(next, set.xscale / 100, set.yscale / 100, set.rotation);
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
        case ClipProperty::Name:
            d->name = clip.name = rt_.ToString(v);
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
    if (!Alive(clip)) return nullptr;
    const bool caseless = rt_.Caseless();
    const std::string key = caseless ? ToLowerAscii(name) : std::string(name);
    for (auto& [depth, child] : player_.ListOf(Display(clip))) {
        if (child.name.empty()) continue;
        if ((caseless ? ToLowerAscii(child.name) : child.name) != key) continue;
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
    DisplayObject* d = Display(clip);
    if (!d || depth < -16384 || depth > 1048575) return nullptr;
    ClipObject* parent = clip.parent;
    DisplayObject* parentDisplay = parent ? Display(*parent) : nullptr;
    if (parent && parent->parent && !parentDisplay) return nullptr;
    const auto storedDepth = static_cast<std::uint16_t>(depth + 16384);
    const Matrix matrix = d->matrix;
    const ColorTransform color = d->colorTransform;
    const auto actions = d->clipActions;
    // A copy takes its own copy of what scripts drew into the original.
    const auto drawing = d->drawing ? std::make_shared<DrawingShape>(*d->drawing) : nullptr;
    DisplayObject* copy = player_.PlaceByScript(parentDisplay, storedDepth, d->character);
    if (!copy || !copy->script) return nullptr;
    copy->matrix = matrix;
    copy->colorTransform = color;
    copy->clipActions = actions;
    copy->drawing = drawing;
    copy->name = copy->script->name = std::string(name);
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
