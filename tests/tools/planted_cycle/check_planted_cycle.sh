#!/bin/sh
# check-object-cycles on a library with a planted three-object cycle: it
# must fail naming the three objects and a symbol on each edge, leave out
# the object that only uses them, pass with the group allowed, and still
# fail with only part of it allowed.
#   check_planted_cycle.sh CHECK LIBRARY.a
set -u
check=$1
library=$2
lib=$(basename "$library")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "planted cycle: $*" >&2
    cat "$work/out" >&2
    exit 1
}

"$check" "$library" >"$work/out" 2>&1
[ $? -eq 1 ] || fail "the check did not exit 1"
grep -qF "need each other: $lib(first.cpp.o) $lib(second.cpp.o) $lib(third.cpp.o)" "$work/out" ||
    fail "the group is not reported as the three objects"
grep -qF "$lib(first.cpp.o) -> $lib(second.cpp.o) (planted_second(int))" "$work/out" ||
    fail "the edge first -> second is not reported with its symbol"
grep -qF "$lib(second.cpp.o) -> $lib(third.cpp.o) (planted_third(int))" "$work/out" ||
    fail "the edge second -> third is not reported with its symbol"
grep -qF "$lib(third.cpp.o) -> $lib(first.cpp.o) (planted_first(int))" "$work/out" ||
    fail "the edge third -> first is not reported with its symbol"
! grep -q "user.cpp.o" "$work/out" || fail "the object that only uses the group is reported"

printf '# planted\n%s\n' "$lib(third.cpp.o) $lib(first.cpp.o) $lib(second.cpp.o)" >"$work/allow"
"$check" --allow "$work/allow" "$library" >"$work/out" 2>&1 || fail "the allowed group still fails"

printf '%s\n' "$lib(first.cpp.o) $lib(second.cpp.o)" >"$work/allow"
"$check" --allow "$work/allow" "$library" >"$work/out" 2>&1
[ $? -eq 1 ] || fail "a group larger than the one allowed passes"
exit 0
