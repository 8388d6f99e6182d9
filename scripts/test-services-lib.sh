# shellcheck shell=bash
# Shared by scripts/test-sshd and scripts/test-slurm (sourced, not run): the
# folder checks, the choice of free ports, the package install, and stopping
# daemons by their PIDs.
#
# A process belongs to a service folder DIR when it holds a file under DIR
# open for writing (each daemon started there keeps its log open, and so do
# the helpers it forks: sshd's per-connection processes, Slurm's script and
# job step daemons), when the script's service_roots names it (work that a
# killed daemon left without a parent, known by its environment), or when it
# descends from such a process (a job, a remote command). Processes are found
# by that through /proc, never by name; a process is named by its PID and
# start time, so that a PID reused by another program is never signalled.

# Prints its arguments as one line on standard error, prefixed by the script's
# name, and exits 1.
die() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# The folder's absolute path, made if it is missing. It must be a plain path
# (letters, digits and . _ - + /), since it is written unquoted into daemon
# configurations, ssh command lines and GNU parallel's login lines.
service_dir() {
  [ -n "${1:-}" ] || die "no folder given"
  local dir=$1
  case "$dir" in /*) ;; *) dir=$(pwd -P)/$dir ;; esac
  plain_path "$dir"
  mkdir -p -- "$dir" || die "cannot make the folder $dir"
  dir=$(cd -- "$dir" && pwd -P)
  plain_path "$dir"
  printf '%s\n' "$dir"
}

plain_path() {
  case "$1" in
    *[!A-Za-z0-9._+/-]*) die "the folder $1 has characters other than letters, digits and . _ - + /" ;;
  esac
}

# The start time of process $1 (in clock ticks since boot), which with the
# PID names one process for good; nothing when there is no such process or
# it is a zombie.
start_time() {
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 0
  # The command name, the second field, is in parentheses and may hold spaces.
  line=${line##*) }
  # shellcheck disable=SC2086 # split into the fields
  set -- $line
  [ "$1" = Z ] || echo "${20}"
}

# The folder $1 as an extended regular expression matching it alone.
regex_of() {
  printf '%s\n' "$1" | sed 's/[.+]/\\&/g'
}

# The PIDs of the processes whose environment has an entry matching each of
# the extended regular expressions $1..., one a line.
environ_pids() {
  local file pattern
  for file in $(grep -lzE -- "$1" /proc/[0-9]*/environ 2>/dev/null || true); do
    for pattern in "$@"; do
      grep -qzE -- "$pattern" "$file" 2>/dev/null || continue 2
    done
    file=${file#/proc/}
    echo "${file%/environ}"
  done
}

# "PID:START" for each process that belongs to folder $1, one a line: those
# that hold a file under it open for writing, those that the calling script's
# service_roots function (if it has one) names (processes that a killed
# daemon left without a parent, found by their environment), and every
# process descending from one of them; never this script or a process it
# runs under.
service_processes() {
  local roots stat line
  roots=$(find /proc/[0-9]*/fd -mindepth 1 -maxdepth 1 -perm /222 -lname "$1/*" 2>/dev/null |
    cut -d / -f 3 | sort -un | tr '\n' ' ' || true)
  if declare -F service_roots >/dev/null; then
    roots="$roots $(service_roots "$1" | tr '\n' ' ')"
  fi
  [ -n "${roots// /}" ] || return 0
  # Each process's PID, parent and start time, then the closure over the
  # parent links.
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    line=${line##*) }
    # shellcheck disable=SC2086 # split into the fields
    set -- $line
    [ "$1" = Z ] || echo "${stat//[!0-9]/} $2 ${20}"
  done | awk -v roots="$roots" -v self="$BASHPID" '
    BEGIN { n = split(roots, r, " "); for (i = 1; i <= n; i++) mine[r[i]] = 1 }
    { parent[$1] = $2; start[$1] = $3 }
    END {
      do {
        grown = 0
        for (p in parent)
          if (!(p in mine) && (parent[p] in mine)) { mine[p] = 1; grown = 1 }
      } while (grown)
      for (p = self; p in parent && !(p in spared); p = parent[p]) spared[p] = 1
      for (p in mine) if ((p in start) && !(p in spared)) print p ":" start[p]
    }'
}

# Of the processes named "PID:START" ($1...), those still running, one a line.
still_running() {
  local entry
  for entry in "$@"; do
    [ "$(start_time "${entry%%:*}")" != "${entry#*:}" ] || echo "$entry"
  done
}

# Sends TERM to the processes named "PID:START" ($1...) that still run, waits
# up to 5 seconds for them to end, then sends KILL to any left and waits
# again. A PID whose start time has changed is another process and is left
# alone. Returns 1 if one survives.
end_processes() {
  local signal entry _
  local -a left
  mapfile -t left < <(still_running "$@")
  for signal in TERM KILL; do
    [ "${#left[@]}" -gt 0 ] || return 0
    for entry in "${left[@]}"; do
      kill -"$signal" "${entry%%:*}" 2>/dev/null || true
      # One stopped by sweep() takes TERM once it runs again.
      kill -CONT "${entry%%:*}" 2>/dev/null || true
    done
    for _ in $(seq 50); do
      mapfile -t left < <(still_running "${left[@]}")
      [ "${#left[@]}" -gt 0 ] || return 0
      sleep 0.1
    done
  done
  echo "${0##*/}: processes ${left[*]%%:*} survive KILL" >&2
  return 1
}

# The PID in PID file $2 if that process runs and belongs to folder $1;
# nothing otherwise.
daemon_pid() {
  local pid
  [ -f "$2" ] || return 0
  pid=$(head -n 1 "$2" | tr -cd '0-9')
  [ -z "$pid" ] || [ -z "$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 -perm /222 -lname "$1/*" -print -quit 2>/dev/null)" ] ||
    echo "$pid"
}

# Stops the daemons of folder $1 whose PID files are $2...: each by the PID
# in its file, in the order given, if that process still belongs to the
# folder (a missing file, or a daemon killed before, is passed over); then
# whatever else still belongs to the folder (their helpers, and any job or
# command running under them). Removes the PID files. Returns 1 if a process
# survives.
stop_daemons() {
  local dir=$1 file pid status=0
  shift
  for file in "$@"; do
    pid=$(daemon_pid "$dir" "$file")
    [ -z "$pid" ] || end_processes "$pid:$(start_time "$pid")" || status=1
    rm -f "$file"
  done
  sweep "$dir" || status=1
  return "$status"
}

# Ends every process that belongs to folder $1. They are stopped (SIGSTOP)
# first, and looked for again until no new one turns up, so that a process
# forking as it is found cannot leave a child behind without a parent (and
# so out of sight); then they are ended together. Returns 1 if one survives.
sweep() {
  local entry _
  local -a found frozen=() new
  for _ in $(seq 20); do
    mapfile -t found < <(service_processes "$1")
    new=()
    for entry in "${found[@]}"; do
      case " ${frozen[*]} " in *" $entry "*) ;; *) new+=("$entry") ;; esac
    done
    [ "${#new[@]}" -gt 0 ] || break
    for entry in "${new[@]}"; do
      kill -STOP "${entry%%:*}" 2>/dev/null || true
    done
    frozen+=("${new[@]}")
  done
  end_processes "${frozen[@]}"
}

# Exits with a clear line if a process of folder $1 is still running.
refuse_if_running() {
  [ -z "$(service_processes "$1")" ] || die "services of $1 are running: stop them first (${0##*/} stop $1)"
}

# Ports that something on this machine listens on or is connected from.
ports_in_use() {
  local file slot local_address rest
  for file in /proc/net/tcp /proc/net/tcp6; do
    [ -r "$file" ] || continue
    while read -r slot local_address rest; do
      [ "$slot" != sl ] || continue
      echo $((16#${local_address##*:}))
    done <"$file"
  done | sort -un
}

# Prints $1 distinct TCP ports that nothing on this machine uses now, taken
# at random below the range the kernel hands out to outgoing connections (so
# that no outgoing connection takes one before the daemon binds it).
free_ports() {
  local count=$1 low high used port chosen=""
  read -r low high </proc/sys/net/ipv4/ip_local_port_range
  high=$((low - 1))
  low=10000
  [ "$high" -gt $((low + 1000)) ] || high=$((low + 20000))
  used=" $(ports_in_use | tr '\n' ' ') "
  while [ "$count" -gt 0 ]; do
    port=$((low + (RANDOM * 32768 + RANDOM) % (high - low + 1)))
    case "$used$chosen " in *" $port "*) continue ;; esac
    chosen="$chosen $port"
    count=$((count - 1))
  done
  echo "${chosen# }"
}

# Waits up to $1 seconds for the command $2... to succeed.
wait_for() {
  local seconds=$1 _
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Installs the Debian packages named that this machine lacks (through
# scripts/install-packages), with no service started by the packages' own
# scripts: a policy-rc.d that refuses every start is put in place for the
# install if the machine has none. Daemons that start anyway (one whose PID
# file under /run appears during the install) are stopped by those PIDs.
install_service_packages() {
  local here policy=/usr/sbin/policy-rc.d made="" file pid before=""
  here=$(dirname "${BASH_SOURCE[0]}")
  local pid_files="/run/sshd.pid /run/munge/munged.pid /run/slurmctld.pid /run/slurmd.pid /run/rsyncd.pid"
  for file in $pid_files; do
    [ ! -f "$file" ] || before="$before $file"
  done
  if [ "$(id -u)" = 0 ] && [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# Made by %s for a package install: no service starts.\nexit 101\n' "$0" >"$policy"
    chmod 755 "$policy"
    made=$policy
  fi
  local status=0
  "$here/install-packages" "$@" || status=$?
  [ -z "$made" ] || rm -f "$made"
  for file in $pid_files; do
    case " $before " in *" $file "*) continue ;; esac
    [ -f "$file" ] || continue
    pid=$(head -n 1 "$file" | tr -cd '0-9')
    [ -z "$pid" ] || kill -TERM "$pid" 2>/dev/null || true
  done
  return "$status"
}
