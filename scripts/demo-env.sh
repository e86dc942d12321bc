# Sourced by scripts/run and tests/e2e/run-e2e.sh (after setting root to the
# repository): the demo course's fixed names, folders of its own for the program and
# quorvel-library, making its package, and the stand-in that serves it. Everything
# started here is listed in demo_pids; demo_stop stops it.

# The demo course's group and course (tools/library/Demo.h), the port its group
# settings give the download hosts, and the default build's course service.
demo_lid=0de30000000000000000000a
demo_cid=0de30000000000000000000c
demo_hosts_port=48481
demo_service=127.0.0.1:48443

# Started processes, stopped by PID, the last started first.
demo_pids=()
demo_stop() {
  local i
  for ((i = ${#demo_pids[@]} - 1; i >= 0; i--)); do kill "${demo_pids[i]}" 2>/dev/null || true; done
  for ((i = ${#demo_pids[@]} - 1; i >= 0; i--)); do wait "${demo_pids[i]}" 2>/dev/null || true; done
}

# demo_folders DIR: the program and quorvel-library use the library, settings and
# cache under DIR (data/, config/, cache/), never the user's own.
demo_folders() {
  export XDG_DATA_HOME="$1/data" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
}

# demo_make LIBRARY-TOOL PACK-TOOL DIR: the demo package in DIR for the hosts' port,
# made once and made again only when the demo maker changes.
demo_make() {
  "$1" demo "$3" --port "$demo_hosts_port" --pack "$2"
}

# demo_serve DEMO-DIR CERTS-DIR LOG SECONDS SERVICE OUT ERR: the stand-in course
# service (SERVICE, host:port) and download hosts for the demo, over HTTPS with an
# authority of its own made into CERTS-DIR when none is there, logging the requests
# to LOG. It stops by itself after SECONDS or once the calling script is gone. Waits
# until it listens and names its authority to the program in SSL_CERT_FILE; status 1
# when it did not start (ERR holds its messages).
demo_serve() {
  local demo=$1 certs=$2 log=$3 seconds=$4 service=$5 out=$6 err=$7
  [ -f "$certs/ca.pem" ] || python3 "$root/tools/standin/standin.py" certs "$certs" >/dev/null
  python3 "$root/tools/standin/standin.py" serve --root "$demo/hosts" --port "$demo_hosts_port" \
    --service "$service" --cert "$certs/server.pem" --key "$certs/server.key" --log "$log" \
    --time-limit "$seconds" --with-parent >"$out" 2>"$err" &
  demo_pids+=($!)
  for _ in $(seq 100); do
    grep -q '"listening"' "$out" 2>/dev/null && break
    kill -0 "${demo_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '"listening"' "$out" 2>/dev/null || return 1
  export SSL_CERT_FILE="$certs/ca.pem"
}
