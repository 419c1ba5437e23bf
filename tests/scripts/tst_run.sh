#!/usr/bin/env bash
# scripts/run against the real sample content generator and server, with a stand-in application that
# reports what it was given: without XDG_RUNTIME_DIR the application gets a private runtime folder
# (its own, mode 0700) that is gone after the run, a set one is passed on untouched, and the run
# prints nothing on stderr.
# Usage: tst_run.sh SOURCE_DIR GENERATOR SERVER
set -euo pipefail
source_dir=$1
generator=$2
server=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/tools/content-server" "$work/build/src"
ln -s "$generator" "$work/build/tools/content-server/lumivista-content-generate"
ln -s "$server" "$work/build/tools/content-server/lumivista-content-server"
cat >"$work/build/src/lumivista" <<'APP'
#!/usr/bin/env bash
dir=${XDG_RUNTIME_DIR:-}
if [ -n "$dir" ] && [ -d "$dir" ]; then
  echo "$dir $(stat -c '%a %u' "$dir")" >"$REPORT"
else
  echo "none" >"$REPORT"
fi
APP
chmod +x "$work/build/src/lumivista"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
fail() { echo "FAIL: $*" >&2; exit 1; }

# No runtime folder in the session.
REPORT="$work/report" env -u XDG_RUNTIME_DIR bash "$source_dir/scripts/run" "$work/build" "$work/content" \
  "$port" 375x667 >"$work/out" 2>"$work/err" || fail "run failed: $(cat "$work/err")"
read -r dir mode owner <"$work/report" || fail "no report"
[ "$dir" != none ] || fail "the application got no runtime folder"
[ "$mode" = 700 ] || fail "runtime folder mode $mode, not 700"
[ "$owner" = "$(id -u)" ] || fail "runtime folder owned by $owner"
[ ! -e "$dir" ] || fail "the runtime folder $dir is left behind"
[ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"

# A runtime folder the session has is the application's.
mine="$work/mine"
mkdir -m 700 "$mine"
REPORT="$work/report" XDG_RUNTIME_DIR="$mine" bash "$source_dir/scripts/run" "$work/build" "$work/content" \
  "$port" 375x667 >"$work/out" 2>"$work/err" || fail "run failed: $(cat "$work/err")"
read -r dir mode owner <"$work/report"
[ "$dir" = "$mine" ] || fail "the session's runtime folder was replaced by $dir"
[ -d "$mine" ] || fail "the session's runtime folder was removed"
[ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
echo "PASS"
