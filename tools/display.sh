# Sourced by the tools: gives the programs a display.
# qlx_display_start: when no DISPLAY is set, starts one Xvfb (it picks a free
# display itself) and exports DISPLAY; qlx_display_stop ends it by its pid.
qlx_xvfb_pid=""

qlx_display_start() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${QLX_FORCE_XVFB:-}" ]; then
    return 0
  fi
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
  qlx_xvfb_pid=$!
  local num
  read -r -t 30 num <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$num" ]; then
    echo "display: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$num"
}

qlx_display_stop() {
  if [ -n "$qlx_xvfb_pid" ]; then
    kill "$qlx_xvfb_pid" 2>/dev/null || true
    wait "$qlx_xvfb_pid" 2>/dev/null || true
    qlx_xvfb_pid=""
  fi
}
