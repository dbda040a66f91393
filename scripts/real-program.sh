# Starts the program built here as a new user would meet it: under Xvfb on
# $display with openbox, a fresh HOME and XDG folders, its logs in $out.
# Sourced by the by-hand scripts after their options ($out, $display,
# $program); ends all three and removes the HOME when the script exits.
mkdir -p "$out"
out="$(cd "$out" && pwd)"
home="$(mktemp -d)"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
export DISPLAY=":$display"

source "$(dirname "${BASH_SOURCE[0]}")/end-ours.sh"
pids=()
finish() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do end_ours "${pids[i]}"; done
  wait 2>/dev/null
  rm -rf "$home"
}
trap finish EXIT

Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_CONFIG_HOME="$home/config" \
  XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
  LANG=C.UTF-8 "$program" >"$out/program.log" 2>&1 &
pids+=($!)
