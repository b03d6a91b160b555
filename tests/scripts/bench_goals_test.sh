#!/usr/bin/env bash
# tests/scripts/bench_goals_test.sh ROOT CASE: one case of scripts/bench_goals against a fake
# benchmark source with two goals and what the program printed. Each case says whether the run
# passes, and the goal lines it must end with.
set -euo pipefail
root=${1:?usage: bench_goals_test.sh ROOT CASE}
case_name=${2:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/fake_bench.cpp" <<'SOURCE'
    std::printf("RATIO load_vs_floor %.2f <= 1.5\n", load / floor);
    fmt::print("RATIO burst_fraction {:.3f} >= 1.0\n", fraction);
SOURCE

status=0
case $case_name in
    BothMet)
        printf 'BM_Load 12 ms\nRATIO load_vs_floor 1.21 <= 1.5\nRATIO burst_fraction 1.000 >= 1.0\n' >"$work/out"
        want_rc=0 want="RATIO burst_fraction 1.000 >= 1.0|RATIO load_vs_floor 1.21 <= 1.5" ;;
    AMissedGoalFails)
        printf 'RATIO load_vs_floor 2.40 <= 1.5\nRATIO burst_fraction 0.680 >= 1.0\n' >"$work/out"
        want_rc=1 want="RATIO burst_fraction 0.680 >= 1.0|RATIO load_vs_floor 2.40 <= 1.5" ;;
    AMissingGoalLineFails)
        printf 'RATIO load_vs_floor 1.21 <= 1.5\n' >"$work/out"
        want_rc=1 want="RATIO burst_fraction missing >= 1.0|RATIO load_vs_floor 1.21 <= 1.5" ;;
    ACrashFailsEvenWithItsGoalsMet)
        printf 'RATIO load_vs_floor 1.21 <= 1.5\nRATIO burst_fraction 1.000 >= 1.0\n' >"$work/out"
        status=134
        want_rc=1 want="RATIO burst_fraction 1.000 >= 1.0|RATIO load_vs_floor 1.21 <= 1.5" ;;
    AWeakenedGoalFails)
        printf 'RATIO load_vs_floor 2.40 <= 3\nRATIO burst_fraction 1.000 >= 1.0\n' >"$work/out"
        want_rc=1 want="RATIO burst_fraction 1.000 >= 1.0|RATIO load_vs_floor 2.40 <= 3" ;;
    AnUnknownGoalFails)
        printf 'RATIO load_vs_floor 1.21 <= 1.5\nRATIO burst_fraction 1.000 >= 1.0\nRATIO other 0.1 <= 1\n' >"$work/out"
        want_rc=1 want="RATIO burst_fraction 1.000 >= 1.0|RATIO load_vs_floor 1.21 <= 1.5" ;;
    ANonNumberFails)
        printf 'RATIO load_vs_floor nan <= 1.5\nRATIO burst_fraction 1.000 >= 1.0\n' >"$work/out"
        want_rc=1 want="RATIO burst_fraction 1.000 >= 1.0|RATIO load_vs_floor nan <= 1.5" ;;
    *) echo "no case $case_name" >&2; exit 2 ;;
esac

set +e
lines=$("$root/scripts/bench_goals" fake_bench "$work/fake_bench.cpp" "$work/out" "$status" 2>"$work/err")
rc=$?
set -e
got=$(paste -sd '|' <<<"$lines")
echo "exit $rc, goals: $got"
sed 's/^/failure: /' "$work/err"
[ "$rc" -eq "$want_rc" ] || { echo "expected exit $want_rc"; exit 1; }
[ "$got" = "$want" ] || { echo "expected goals: $want"; exit 1; }
# Every failing case names its reason.
[ "$want_rc" -eq 0 ] || [ -s "$work/err" ] || { echo "a failure without a reason"; exit 1; }
