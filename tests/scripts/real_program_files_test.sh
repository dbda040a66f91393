#!/usr/bin/env bash
# The files the built program leaves in a fresh HOME, as its user runs it:
# a journal made, an entry written and saved, a copy saved through File >
# Save a Copy of This Entry in the toolkit's file dialog (which writes its
# history of folders and files into the user's configuration, here a file
# another program left open to others), the program left. Every file the
# run made or wrote is its owner's alone (0600) and every folder it made
# is closed to others (0700), the program's and the toolkit's alike.
#   real_program_files_test.sh PROGRAM OUT
# Screenshots of a failing step and the logs stay in OUT; without Xvfb,
# openbox, xdotool, xclip or ImageMagick the test skips (exit 77).
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"

# The toolkit's history as another program of the user's left it, open to
# others: the program's dialog writes into it.
printf '[FileDialog]\nhistory=@Invalid()\n' > "$home/config/QtProject.conf"
chmod 644 "$home/config/QtProject.conf"
# What was there before the program started (the folders made for it, the
# window manager's own files) is not the program's.
sleep 1
find "$home" | sort > "$work/before"
start_program

step="first start"
first_start "Diary"

step="an entry"
click 300 300 0.4
typed "A day by the river."
xdotool key ctrl+s; sleep 1

step="Save a Copy"
copy="$home/Documents/river.rtf"
xdotool key alt+f; sleep 0.5; xdotool key e
window "Save"
xdotool key ctrl+a; typed "$copy"; xdotool key Return
for _ in $(seq 50); do [ -s "$copy" ] && break; sleep 0.2; done
[ -s "$copy" ] || fail "no copy at $copy"

step="leaving"
xdotool key alt+f; sleep 0.5; xdotool key x
for _ in $(seq 150); do kill -0 "$pid" 2> /dev/null || break; sleep 0.2; done
kill -0 "$pid" 2> /dev/null && fail "the program did not end"

step="the files"
history="$(grep -rl --include='*.conf' "$(basename "$(dirname "$copy")")" "$home" 2> /dev/null | head -1)"
[ -n "$history" ] || failed "no history of the file dialog under $home"
echo "the file dialog's history: ${history#"$home/"}"
[ "$(stat -c '%a' "$home/config/QtProject.conf")" = 600 ] ||
  failed "config/QtProject.conf, written by the dialog, is $(stat -c '%a' "$home/config/QtProject.conf"), not 600"
made=0
while IFS= read -r path; do
  [ -L "$path" ] && continue
  made=$((made + 1))
  mode="$(stat -c '%a' "$path")"
  if [ -d "$path" ]; then want=700; else want=600; fi
  [ "$mode" = "$want" ] || failed "${path#"$home/"} is $mode, not $want"
done < <(find "$home" | sort | comm -13 "$work/before" - | grep -v '/openbox')
echo "$made files and folders made by the run"
[ "$made" -gt 3 ] || failed "the run made only $made files and folders"
[ "$failures" -eq 0 ] || { echo "$failures checks of the program's files failed" >&2; exit 1; }
echo "every file and folder the program made is its owner's alone"
