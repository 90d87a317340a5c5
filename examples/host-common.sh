# What the example host wrappers share (sourced by socket-host, pty-host and
# serial-host): they stand in for a BBS that hands one caller to the door.
# Settings, with their defaults:
#   BBS_DIR      /srv/bbs             the node folders node1, node2, ... live here
#   DOOR_DIR     $BBS_DIR/doors/dalwick  the door's folder (DALWICK.CFG, DALWICK.DAT)
#   NODES        4                    how many callers at once
#   CALLER_NAME  John Smith           the caller the drop file names
#   DALWICK      dalwick              the door program
BBS_DIR=${BBS_DIR:-/srv/bbs}
DOOR_DIR=${DOOR_DIR:-$BBS_DIR/doors/dalwick}
NODES=${NODES:-4}
CALLER_NAME=${CALLER_NAME:-John Smith}
DALWICK=${DALWICK:-dalwick}

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# Takes the first free node: its lock stays held on descriptor 9 for the
# whole visit (the door inherits it), so two callers never share a node.
take_node() {
  node=1
  while [ "$node" -le "$NODES" ]; do
    mkdir -p "$BBS_DIR/node$node"
    exec 9>"$BBS_DIR/node$node/.host-lock"
    if flock -n 9; then
      return 0
    fi
    node=$((node + 1))
  done
  fail "all $NODES nodes are busy"
}

# Writes the DOOR32.SYS that line 1 of DALWICK.CFG names for this node:
# comm type, handle, speed, then the caller. Lines end in CR LF, as DOS
# BBSes write them.
write_door32() {
  comm_type=$1 handle=$2 speed=$3
  cfg_line=$(head -n 1 "$DOOR_DIR/DALWICK.CFG" | tr -d '\r')
  drop_file=$(printf '%s' "$cfg_line" | sed "s/%PCBNODE%/$node/g")
  case $drop_file in
    *[Dd][Oo][Oo][Rr]32.[Ss][Yy][Ss]) ;;
    *) fail "line 1 of $DOOR_DIR/DALWICK.CFG must name a DOOR32.SYS: $cfg_line" ;;
  esac
  first_name=${CALLER_NAME%% *}
  printf '%s\r\n' "$comm_type" "$handle" "$speed" "Dalwick example host" 1 \
    "$CALLER_NAME" "$first_name" 100 60 1 "$node" >"$drop_file"
}

# Runs the door for the node in its folder (after the words given, such as
# "setsid -w"); the host's settings go no further.
run_door() {
  cd "$DOOR_DIR"
  unset BBS_DIR DOOR_DIR NODES CALLER_NAME
  PCBNODE=$node exec "$@" "$DALWICK" DALWICK.CFG
}
