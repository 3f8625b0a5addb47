# Sourced by the tools: gives the programs displays.
# qlx_display_start [COUNT]: when no DISPLAY is set (or QLX_FORCE_XVFB is),
# starts COUNT Xvfb servers (default 1; each picks a free display itself),
# exports DISPLAY (the first) and QLX_DISPLAYS (all of them, in slot order:
# tools/wine-run gives a window test the display of the slot CTest handed
# it); a DISPLAY already set is the one display.  qlx_display_stop ends the
# servers started here, by their pids.
qlx_xvfb_pids=""

qlx_display_start() {
  local count=${1:-1}
  if [ -n "${DISPLAY:-}" ] && [ -z "${QLX_FORCE_XVFB:-}" ]; then
    export QLX_DISPLAYS="${DISPLAY#:}"
    return 0
  fi
  local displays="" i fifo pid num
  for ((i = 0; i < count; i++)); do
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    pid=$!
    qlx_xvfb_pids="$qlx_xvfb_pids $pid"
    num=""
    read -r -t 30 num <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$num" ]; then
      echo "display: Xvfb did not start" >&2
      return 1
    fi
    displays="$displays $num"
  done
  displays=${displays# }
  export QLX_DISPLAYS="$displays"
  export DISPLAY=":${displays%% *}"
}

qlx_display_stop() {
  local pid
  for pid in $qlx_xvfb_pids; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  qlx_xvfb_pids=""
}
