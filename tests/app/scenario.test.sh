#!/usr/bin/env bash
# One user's session from a fresh home, end to end on the real program:
#  1. the first start seeds the starter file and shows it;
#  2. a task file is opened through the open dialog;
#  3. the wheel steps and a click ticks: the file changes at that line;
#  4. the global shortcut ticks and advances;
#  5. an edit from another program is redrawn within a second;
#  6. a task dragged in the list is moved in the file;
#  7. theme and width set in the settings reach state.json;
#  8. after quitting, a new start comes back on the same file, with the same
#     settings, at its first task (start-up puts the cursor there).
source "$(dirname "$0")/lib.sh"

tasks=$HOME/plan.txt
printf '# Plan\n[ ] One\n[ ] Two\n[ ] Three\n[ ] Four\n' >"$tasks"
state=$data_dir/state.json

# Clicks at (dx, dy) in the banner window; a negative dx counts from the right edge.
click_at() {
  local dx=$1 dy=$2
  ((dx < 0)) && dx=$((w + dx))
  xdotool mousemove --sync $((x + dx)) $((y + dy)) click "${3:-1}"
}
# The pointer on the task text, where it keeps the banner from hiding.
rest_pointer() { xdotool mousemove --sync $((x + w / 2)) $((y + 53)); }
height_is() { [ "$(banner_geometry | cut -d' ' -f2)" = "$1" ]; }
state_has() { grep -q "$1" "$state"; }
line_is() { [ "$(sed -n "$(($1 + 1))p" "$tasks")" = "$2" ]; }
# Pointing at the ghost bar brings a hidden banner back.
show_banner() {
  xdotool mousemove --sync $((x + w / 2)) 2
  wait_for 10 height_is 120 || fail "the banner did not come back from the ghost bar: $(banner_geometry)"
  rest_pointer
}
# The banner once it stands still; one that hid meanwhile is brought back first.
banner_shot() {
  local _
  for _ in 1 2 3; do
    height_is 6 && show_banner
    wait_for_still_region "${w}x${h}+${x}+${y}" "$1" && height_is "$h" && return 0
  done
  return 1
}

# 1. First start in an empty home.
start_x
start_velto
wait_for 60 banner_fitted || fail "banner not shown at the first start: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
rest_pointer
cmp -s "$data_dir/tasks.txt" "$build/bin/resources/tasks.txt" || fail "the starter file was not seeded"
wait_for 10 test -f "$state" || fail "no state.json after the first start"
state_has '"recent_files": \[\]' || fail "a fresh home already has recent files"
banner_shot "$work/first.png" || fail "the first start never painted the banner"

# 2. ＋ opens the dialog; the path goes in through its location bar.
click_at -215 22
# Windows come and go meanwhile, so a search may fail on one that just went.
find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Open Task File$' 2>/dev/null | head -n 1); [ -n "$dialog" ]; }
wait_for 15 find_dialog || fail "＋ did not open the dialog"
sleep 0.5 # the dialog lists the folder first
xdotool windowfocus --sync "$dialog" key ctrl+l
sleep 0.5
xdotool type --delay 10 "$tasks"
sleep 0.5
xdotool key Return
wait_for 10 state_has "\"$tasks\"" || fail "the opened file is not in recent_files: $(cat "$state")"
# The banner hid while the dialog had the pointer.
show_banner

# 3. A wheel step down, then a click on the tick box ticks "Two" (line 2).
# A step may take more than one notch of an X11 wheel, so the notches go
# one at a time until the cursor moves.
wait_for 5 state_has '"current_task": 0' || fail "the opened file did not start at its first task"
for _ in 1 2 3; do
  xdotool click 5
  wait_for 3 state_has '"current_task": 1' && break
done
state_has '"current_task": 1' || fail "the wheel did not step to the second task"
banner_shot "$work/second.png" || fail "banner never settled on the second task"
click_at 45 53
wait_for 10 line_is 2 '[x] Two' || fail "the click did not tick line 2: $(cat "$tasks")"
wait_for 10 state_has '"current_task": 2' || fail "the tick did not move on to the third task"
rest_pointer

# 4. The global shortcut ticks "Three" and advances to "Four".
banner_shot "$work/third.png" || fail "banner never settled on the third task"
xdotool key super+alt+shift+n
wait_for 10 line_is 3 '[x] Three' || fail "the shortcut did not tick line 3: $(cat "$tasks")"
wait_for 10 state_has '"current_task": 3' || fail "the shortcut did not advance"
# The banner hides again after a shortcut press.
wait_for 10 height_is 6 || fail "the banner did not hide again after the shortcut: $(banner_geometry)"
show_banner
[ "$(cat "$tasks")" = $'# Plan\n[ ] One\n[x] Two\n[x] Three\n[ ] Four' ] || fail "other lines changed: $(cat "$tasks")"

# 5. Another program rewrites the current task and adds one; the banner
# shows it within a second.
banner_shot "$work/before-edit.png" || fail "banner never settled on the fourth task"
printf '# Plan\n[ ] One\n[x] Two\n[x] Three\n[ ] Four, from the editor\n[ ] Five\n' >"$tasks"
# One picture, taken a second after the write, must show the change.
sleep 1
screenshot "$work/edit-full.png"
convert "$work/edit-full.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/edit.png"
(($(pixels_differing "$work/before-edit.png" "$work/edit.png") > 50)) ||
  fail "the banner had not redrawn a second after the outside edit"

# 6. ⛶ opens the list; "Five" (the row at 380) is dragged above "Two" (236).
click_at -49 54
wait_for 15 height_is 500 || fail "the list did not open: $(banner_geometry)"
# The unfold has ended once the rows stand still.
wait_for_still_region "${w}x380+${x}+$((y + 120))" "$work/list.png" || fail "the list never settled"
xdotool mousemove --sync $((x + 300)) $((y + 380)) mousedown 1
for step in 370 350 320 290 260 240 236; do
  xdotool mousemove --sync $((x + 300)) $((y + step))
  sleep 0.05
done
xdotool mouseup 1
expected=$'# Plan\n[ ] One\n[ ] Five\n[x] Two\n[x] Three\n[ ] Four, from the editor'
wait_for 10 eval '[ "$(cat "$tasks")" = "$expected" ]' || fail "the drag did not reorder the file: $(cat "$tasks")"
click_at -49 54
wait_for 15 height_is 120 || fail "the list did not close: $(banner_geometry)"

# 7. ⚙: one step wider (35 % → 45 %), then the light theme.
click_at -95 22
wait_for 15 height_is 420 || fail "the settings did not open: $(banner_geometry)"
sleep 1 # the unfold
click_at 378 272
wait_for 10 state_has '"banner_width_pct": 45' || fail "the width did not reach state.json: $(grep width "$state")"
wide=$((screen_w * 45 / 100))
wait_for 10 eval '[ "$(banner_geometry | cut -d" " -f1)" = "$wide" ]' || fail "the window did not widen: $(banner_geometry)"
read -r w h x y < <(banner_geometry)
# "Light" sits below the view's fold: from the focused "+" it is nine Tab
# stops on (opacity's –, value and +, three font sizes, System, Dark, Light),
# and Space presses it; the focus brings it into view.
xdotool windowfocus --sync "$(banner_window)" key --delay 80 Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_for 10 state_has '"theme": "light"' || fail "the theme did not reach state.json: $(grep theme "$state")"
click_at -95 22
wait_for 15 height_is 120 || fail "the settings did not close: $(banner_geometry)"
read -r w h x y < <(banner_geometry)
# Back to the first task with the wheel, where the next start will be too.
rest_pointer
for _ in $(seq 20); do
  state_has '"current_task": 0,' && break
  xdotool click 4
  sleep 0.6
done
state_has '"current_task": 0,' || fail "the wheel did not reach the first task"
banner_shot "$work/before-quit.png" || fail "banner never settled before quitting"
cp "$state" "$work/state-before-quit.json"

# 8. ✕ quits; the next start shows the same file, theme and width.
click_at -46 22
wait_for 10 eval '! kill -0 "$velto_pid" 2>/dev/null' || fail "✕ did not quit"
stop_velto
start_velto
wait_for 60 eval '[ "$(banner_geometry)" = "$w $h $x $y" ]' || fail "the banner came back elsewhere: $(banner_geometry || echo unmapped)"
rest_pointer
banner_shot "$work/after-restart.png" || fail "banner never settled after the restart"
cmp -s "$state" "$work/state-before-quit.json" || fail "the restart changed state.json: $(diff "$work/state-before-quit.json" "$state")"
# The heading, counter, task and progress bar; the buttons are left out, as
# the one last clicked keeps its focus ring until the quit. Another task or
# heading differs in hundreds of pixels.
for shot in before-quit after-restart; do
  convert "$work/$shot.png" -crop "$((w - 300))x${h}+0+0" +repage "$work/$shot-task.png"
done
changed=$(pixels_differing_beyond_smoothing "$work/before-quit-task.png" "$work/after-restart-task.png")
((changed == 0)) || fail "the banner after the restart differs in $changed pixels from the one before quitting"
