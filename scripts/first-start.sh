# The first start of a new user's program, sourced by the scripts that drive
# the real program: the database made, the start-up question answered, the
# main window at 1400x900 in the screen's corner (the pointer positions the
# scripts use are that window's) and opened on a first journal named $1.
# Uses the caller's window function (waits for a window by its title); sets
# $main to the main window.
first_start() {
  window "CREATING NEW"; xdotool key Return
  window "Quillory Start-Up"; xdotool key Return
  window "QUILLORY"
  main="$(xdotool search --onlyvisible --name '^QUILLORY' | head -1)"
  xdotool windowsize "$main" 1400 900; xdotool windowmove "$main" 0 0; xdotool windowactivate "$main"
  sleep 1
  # A caller that checks for the cover keeps its look while it is surely up.
  if declare -F keep_cover_look > /dev/null; then sleep 0.5; keep_cover_look; fi
  xdotool key alt+o
  window "Welcome to Quillory"; xdotool key Return
  window "Add Journal"; xdotool type --delay 40 "$1"; xdotool key Return; sleep 2
}
