#!/usr/bin/env bash
# The README's first node, step by step, in a throwaway home and root: the sh
# blocks of its "A first node in five steps" section are run as they stand,
# with the package's files found under the root instead of / and a free port
# for 2323. Step 1 (apt install) is the package unpacked with dpkg -x, or the
# build installed into the root; step 5's caller is ztelnet in tmux, given the
# keys the step names. Passes when the file arrives whole and dalwadd log
# shows the delivery.
#   tests/first_node.sh PACKAGE.deb
#   tests/first_node.sh --build BUILD_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "first node: $*" >&2; exit 1; }
work=$(mktemp -d)
tmux_=(tmux -L "dalwick-first-node-$$" -f /dev/null)
cleanup() {
  [ -s "$work/listener.pid" ] && kill "$(cat "$work/listener.pid")" 2>/dev/null
  "${tmux_[@]}" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
home=$work/home
mkdir -p "$root" "$home"
if [ "${1:-}" = --build ]; then
  DESTDIR=$root cmake --install "$2" --prefix /usr >/dev/null
else
  dpkg-deb -x "$1" "$root"
fi

# The section's sh blocks, one file each.
awk -v dir="$work" '
  /^## A first node in five steps/ { on = 1; next }
  on && /^## / { exit }
  on && /^ *```sh$/ { n++; block = 1; next }
  on && /^ *```$/ { block = 0; next }
  block { sub(/^   /, ""); print > (dir "/step" n ".sh") }
' "$src/README.md"
for n in 1 2 3 4 5; do [ -s "$work/step$n.sh" ] || fail "README: no sh block for step $n"; done
[ ! -e "$work/step6.sh" ] || fail "README: more than five steps"
grep -q 'apt install \./dalwick_' "$work/step1.sh" || fail "README: step 1 installs no package"

# A free port of our own for 2323 (other checks may run beside this one).
port=$((20000 + RANDOM % 30000))
while ss -Htln "sport = :$port" | grep -q .; do port=$((20000 + RANDOM % 30000)); done
for n in 2 3 4 5; do
  sed -i -e "s|/usr/share/doc/dalwick|$root/usr/share/doc/dalwick|g" -e "s|2323|$port|g" \
    "$work/step$n.sh"
done
export HOME=$home PATH=$root/usr/bin:$PATH

# Steps 2 to 4 in one shell, as a sysop types them; the listener stays.
(cat "$work/step2.sh" "$work/step3.sh" "$work/step4.sh"
 echo "echo \$! >'$work/listener.pid'") >"$work/steps.sh"
bash -e "$work/steps.sh" >"$work/steps.out" 2>&1 </dev/null ||
  fail "steps 2 to 4: $(cat "$work/steps.out")"

# Waits (up to a minute) for a condition the command checks.
await() {
  local what=$1
  shift
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) || fail "never: $what$(printf '\n%s' "$("${tmux_[@]}" capture-pane -p 2>/dev/null)")"
    sleep 0.05
  done
}
# Our socat, not another check's that took the port meanwhile.
listening() { ss -Htlnp "sport = :$port" | grep -q "pid=$(cat "$work/listener.pid")[,)]"; }
await "our listener on port $port" listening

# Step 5: the caller in a terminal of 80 x 25.
"${tmux_[@]}" new-session -d -x 80 -y 25 "bash -e '$work/step5.sh'; echo 'caller: ended'; read -r _"
shows() { "${tmux_[@]}" capture-pane -p | grep -qF -- "$1"; }
key() { "${tmux_[@]}" send-keys "$@"; }
await "the greeting" shows "Press (ENTER) to Continue"
key Enter
await "the question" shows "<Y/n>"
key Y
await "the download menu" shows "To Proceed With Download"
key 3
await "the send announced" shows "Now!"
key Enter
await "the Zmodem start" shows "**B0"
key C-@
await "ztelnet's prompt" shows "zssh >"
key rz Enter
await "the file" test -s "$home/downloads/KEY.TXT"
# The receiver may have read the start of the redrawn menu itself; Enter
# alone makes the door ask again.
menu_or_enter() {
  shows "To Proceed With Download" && return 0
  ((SECONDS < entered + 10)) && return 1
  key Enter
  entered=$SECONDS
  return 1
}
entered=$SECONDS
await "the menu after the transfer" menu_or_enter
key Q
await "the farewell" shows "We Hope That You Enjoy"

cmp -s "$home/downloads/KEY.TXT" "$home/bbs/KEY.TXT" || fail "KEY.TXT did not arrive whole"
log=$(cd "$home/bbs/doors/dalwick" && dalwadd log) || fail "dalwadd log shows nothing"
grep -q "^John Smith.*/KEY.TXT" <<<"$log" || fail "dalwadd log: $log"
echo "first node: the README's five steps delivered KEY.TXT; dalwadd log: $log"
