#!/usr/bin/env bash
# Two builds side by side on the same generated system: an older commit's
# and this one's, say. Each build folder must hold vorn_bench, vorn_gendb and
# VORN.STR (build the targets vorn_bench, vorn_gendb and vorn_template). Each
# build generates the system with its own template and publishes it once;
# then, in pairs whose order alternates, so that a change in the machine's
# load falls on both, it times
#   - a full publish into an empty folder,
#   - a full publish over a copy of the site it published,
#   - a run of changes after one saved process, on a copy of that site,
# as CPU seconds (user and system, from /usr/bin/time, which the machine's
# load changes less than the wall-clock time) with the peak memory. Last it
# counts, with strace, the openat calls of a full publish of a small system
# for each file written, which hold on any machine. It asserts nothing.
#
#   bench/compare.sh OLD_BUILD NEW_BUILD [--pairs N] [generator options]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: bench/compare.sh OLD_BUILD NEW_BUILD [--pairs N] [generator options]" >&2; exit 2; }
builds=("$(realpath "$1")" "$(realpath "$2")")
shift 2
pairs=3
gen=()
while [ $# -gt 0 ]; do
    case "$1" in
    --pairs) pairs=$2; shift ;;
    *) gen+=("$1") ;;
    esac
    shift
done
for b in "${builds[@]}"; do
    for f in vorn_bench vorn_gendb VORN.STR; do
        [ -e "$b/$f" ] || { echo "bench/compare.sh: $b/$f is missing" >&2; exit 2; }
    done
done
command -v /usr/bin/time >/dev/null || { echo "bench/compare.sh: /usr/bin/time is missing (package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh

# Runs one timed action of build $1 (0 or 1) in a home; prints
# "<cpu s> <peak MB> <wall ms>".
timed() {
    local b=$1 home=$2
    shift 2
    local ms
    read -r _ ms _ < <(BUILD_DIR=${builds[$b]} TIMES="$work/times" drive "$home" "$@")
    awk -v ms="$ms" '{ printf "%.2f %.0f %d\n", $1 + $2, $3 / 1024, ms }' "$work/times"
}

# Generates and publishes once, for each build: $work/<b>/bench.db (as
# generated), published.db (as the publish left it) and site.
prepare() {
    local b=$1 dir="$work/$1"
    shift
    mkdir -p "$dir/site"
    "${builds[$b]}/vorn_gendb" "${builds[$b]}/VORN.STR" "$dir/bench.db" --site "$dir/site" "$@" >/dev/null
    local home
    home=$(fresh_home "$dir/bench.db")
    BUILD_DIR=${builds[$b]} drive "$home" full >/dev/null
    cp "$home/VORN.MDB" "$dir/published.db"
}

echo "Two builds on $(nproc) cores; generator options: ${gen[*]:-(defaults)}"
echo "  old: ${builds[0]}"
echo "  new: ${builds[1]}"
for b in 0 1; do prepare $b "${gen[@]}"; done
process=$(sqlite3 "$work/1/bench.db" 'SELECT MIN([ID]) FROM [Quality Procedures] WHERE [Approved]=1')

printf '%-6s %-5s %-22s %-22s %-22s\n' pair load "full publish" "over the site" "run of changes"
printf '%-6s %-5s %-22s %-22s %-22s\n' "" "" "(CPU s, MB)" "(CPU s, MB)" "(CPU s, MB)"
for pair in $(seq "$pairs"); do
    order=(0 1)
    [ $((pair % 2)) -eq 0 ] && order=(1 0)
    load=$(cut -d' ' -f1 /proc/loadavg)
    declare -A line=()
    for b in "${order[@]}"; do
        dir="$work/$b"
        rm -rf "$dir/empty" && mkdir "$dir/empty"
        read -r full_cpu full_mb _ < <(timed "$b" "$(home_for "$dir/empty" "$dir/bench.db")" full)
        rm -rf "$dir/empty"
        cp -r "$dir/site" "$dir/copy"
        read -r over_cpu over_mb _ < <(timed "$b" "$(home_for "$dir/copy" "$dir/published.db")" full)
        rm -rf "$dir/copy"
        cp -r "$dir/site" "$dir/copy"
        read -r one_cpu one_mb _ < <(timed "$b" "$(home_for "$dir/copy" "$dir/published.db")" one "$process")
        rm -rf "$dir/copy"
        line[$b]=$(printf '%-22s %-22s %-22s' "$full_cpu s, $full_mb MB" "$over_cpu s, $over_mb MB" "$one_cpu s, $one_mb MB")
    done
    printf '%-6s %-5s %s (old)\n' "$pair" "$load" "${line[0]}"
    printf '%-6s %-5s %s (new)\n' "" "" "${line[1]}"
    unset line
done

# openat for each file written by a full publish of a small system.
if command -v strace >/dev/null; then
    for b in 0 1; do
        dir="$work/small$b"
        mkdir -p "$dir/site"
        "${builds[$b]}/vorn_gendb" "${builds[$b]}/VORN.STR" "$dir/bench.db" --site "$dir/site" --scale 0.025 >/dev/null
        BUILD_DIR=${builds[$b]} TRACE="$dir/calls" drive "$(fresh_home "$dir/bench.db")" full >/dev/null
        files=$(find "$dir/site" -type f | wc -l)
        read -r all open < <(calls_of "$dir/calls")
        awk -v n="$files" -v a="$all" -v o="$open" -v w="$([ $b -eq 0 ] && echo old || echo new)" \
            'BEGIN { printf "small system, full publish (%s): %d files, %.1f system calls and %.2f openat a file\n", w, n, a / n, o / n }'
    done
fi
