#!/usr/bin/env bash
# Drives the real player window as a user does, on a virtual X server: opens a movie named on the
# command line, checks what the screen shows, presses "Convert" and "SAVE" at their places, types
# the video's path into the save dialog, and reads the video back: every frame must equal what
# `orvanel-cli render` draws. Then plays and stops the movie with its buttons.
#
#   window_end_to_end.sh ORVANEL ORVANEL_CLI MAKE_WINDOW_MOVIE
set -euo pipefail
orvanel=$1 cli=$2 make_movie=$3

for tool in xvfb-run xauth xdotool xwininfo ffmpeg ffprobe cmp; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [[ -z "${TESMARIN_UNDER_XVFB:-}" ]]; then
  export TESMARIN_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_QPA_PLATFORMTHEME

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds.
wait_for() {
  local seconds=$1 what=$2; shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# The movie: 400 x 144 pixels, 12 frames. Its expected frames, drawn by the command line.
movie=$work/movie.swf
"$make_movie" "$movie"
frames=12
for ((k = 0; k < frames; k++)); do
  "$cli" render "$movie" --frame "$k" --out "$(printf '%s/expected-%02d.png' "$work" "$k")"
done
raw() { ffmpeg -loglevel error -y "$@" -f rawvideo -pix_fmt rgb24 - 2>/dev/null; }

"$orvanel" "$movie" 2>"$work/stderr.txt" &
pid=$!
wid=$(xdotool search --sync --onlyvisible --name '^Tesmarin \(beta\)$' | head -n1)
[[ -n $wid ]] || fail "no window"

# Without a window manager the frame is empty, so the outer size is the client size: 400 wide,
# 41 + 47 for the two bars and 144 for the movie.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
size_is() { local g; g=$(geometry); [[ ${g#* * } == "$1 $2" ]]; }
wait_for 20 "the window to take the movie's size" size_is 400 232
read -r wx wy _ _ < <(geometry)

# The movie area shows frame 0 at the movie's size. The control stands 1 pixel inside the movie
# panel, which reaches 2 pixels beyond the client area: its last column and row are cut off.
screen_movie() { raw -f x11grab -draw_mouse 0 -video_size 399x143 -i "$DISPLAY+$((wx + 1)),$((wy + $1))" -frames:v 1; }
expected_crop() { raw -i "$(printf '%s/expected-%02d.png' "$work" "$1")" -vf crop=399:143:0:0; }
shows_frame() { cmp -s <(screen_movie "$1") <(expected_crop "$2"); }
wait_for 10 "frame 0 on screen" shows_frame 89 0

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
click 100 20  # "Convert"
wait_for 10 "the compression panel" size_is 400 299
click 293 85  # "SAVE"
dialog=$(xdotool search --sync --onlyvisible --name '^Save As$' | head -n1)
[[ -n $dialog ]] || fail "no save dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
video=$work/converted.avi
xdotool type --delay 20 "$video"
xdotool key Return

complete() {
  [[ $(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 \
         "$video" 2>/dev/null) == "$frames" ]]
}
wait_for 60 "the finished video" complete
[[ $(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
       -of csv=p=0 "$video") == "$frames" ]] || fail "the video does not read back whole"

# Every frame equals the command line's render of it.
raw -i "$video" >"$work/video.rgb"
raw -framerate 25 -i "$work/expected-%02d.png" >"$work/expected.rgb"
[[ -s $work/video.rgb ]] || fail "the video decodes to nothing"
cmp "$work/video.rgb" "$work/expected.rgb" || fail "the video's frames differ from render's"

# The run leaves the movie on its last frame, now below the compression panel.
wait_for 10 "the last frame on screen" shows_frame 154 $((frames - 1))

# Play: the picture moves on. Stop: it stands still.
click 14 119
moving() { ! shows_frame 154 $((frames - 1)); }
wait_for 10 "the movie to play" moving
click 38 119
sleep 0.3
first=$(screen_movie 154 | md5sum)
sleep 0.5
[[ $(screen_movie 154 | md5sum) == "$first" ]] || fail "the movie goes on after stop"

kill -0 "$pid" 2>/dev/null || fail "the player quit"
echo "PASS: window end to end"
