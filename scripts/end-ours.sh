# end_ours PID...: ends those of the processes that are still this shell's
# own children. The number of one that ended may already be another's (on
# a busy machine the numbers go round in minutes): another session's
# program or display, a compiler, the test runner.
end_ours() {
  local p
  for p in "$@"; do
    [ -n "$p" ] && [ "$p" != 0 ] || continue
    [ "$(ps -o ppid= -p "$p" 2> /dev/null | tr -d ' ')" = "$BASHPID" ] && kill "$p" 2> /dev/null
  done
  return 0
}
