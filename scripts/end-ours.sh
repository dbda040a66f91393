# Whether process $1 is still this shell's own child and has not ended. The
# number of one that ended may already be another's (on a busy machine the
# numbers go round in minutes): another session's program or display, a
# compiler, the test runner.
ours_running() {
  local ppid stat
  [ -n "$1" ] && [ "$1" != 0 ] || return 1
  read -r ppid stat < <(ps -o ppid=,stat= -p "$1" 2> /dev/null) || return 1
  [ "$ppid" = "$BASHPID" ] && [[ "$stat" != Z* ]]
}
# end_ours PID...: ends those of the processes that are ours_running.
end_ours() {
  local p
  for p in "$@"; do ours_running "$p" && kill "$p" 2> /dev/null; done
  return 0
}
