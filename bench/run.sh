#!/usr/bin/env bash
# The benchmark. Generates a large quality system (bench/gendb.cpp) and, on a
# fresh copy of it for each run, times:
#   - a full publish into an empty folder (the "/p" road, every section),
#   - a plain copy of that site with cp -r, for comparison,
#   - a full publish over a copy of the published site (its pages there),
#   - a publish run after one process was changed and saved, on a copy of
#     the published site (the pages that did not change are already there),
#   - the status scan in report-only mode,
#   - start-up to the shown main window, offscreen and on an X server (Xvfb
#     with the openbox window manager, when both are installed).
# It prints pages written, milliseconds per page, the ratio to the copy and
# the peak memory of each run, and, where strace is installed, the system
# calls of a full publish (into an empty folder, and over the published site)
# per file written, which hold on any machine. It asserts no time.
#
#   bench/run.sh [--small] [--no-build] [--changes-runs N] [--own-files N] [--no-x]
#                [--no-syscalls] [generator options, e.g. --processes 500]
#
# --small makes a system of 50 processes (the CI run); --no-build uses the
# build folder as it is (VORN_BUILD_DIR, default build); --changes-runs times
# the run of changes N times, each on a fresh copy, and gives the median;
# --own-files puts N files of the user's into documents/ of the published
# site before the run of changes, which must not cost with them; --no-x
# leaves out the start-up on an X server; --no-syscalls leaves out the two
# publishes under strace (each takes two to three times as long as one timed).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath "${VORN_BUILD_DIR:-build}")

build=1
gen=()
changes_runs=1
own_files=0
no_x=0
syscalls=1
while [ $# -gt 0 ]; do
    case "$1" in
    --small) gen+=(--scale 0.025) ;;
    --no-build) build=0 ;;
    --changes-runs) changes_runs=$2; shift ;;
    --own-files) own_files=$2; shift ;;
    --no-x) no_x=1 ;;
    --no-syscalls) syscalls=0 ;;
    *) gen+=("$1") ;;
    esac
    shift
done

if [ $build -eq 1 ]; then
    ./vorn.sh deps
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target vorn vorn_gendb vorn_bench vorn_template vorn_site
fi

work=$(mktemp -d)
xpids=()
cleanup() {
    for p in "${xpids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
site="$work/site"

"$BUILD_DIR/vorn_gendb" "$BUILD_DIR/VORN.STR" "$work/bench.db" --site "$site" "${gen[@]}"

source bench/lib.sh

ms_now() { date +%s%3N; }

echo "VORN benchmark on $(nproc) cores; generator options: ${gen[*]:-(defaults)}"

# A full publish into an empty folder.
rm -rf "$site"
mkdir -p "$site"
home=$(fresh_home)
read -r _ full_ms _ full_kb _ < <(drive "$home" full)
# The database as the publish left it (its audits scheduled), for the run of
# changes below.
cp "$home/VORN.MDB" "$work/published.db"
pages=$(find "$site" -type f -name '*.html' | wc -l)
files=$(find "$site" -type f | wc -l)
bytes=$(du -sb "$site" | cut -f1)

# The same site copied as it is.
start=$(ms_now)
cp -r "$site" "$work/copy"
copy_ms=$(( $(ms_now) - start ))
rm -rf "$work/copy"

# A full publish over the published site, on a copy of it: every page is
# there, and one that came out as it was is left.
cp -r "$site" "$work/published"
read -r _ over_ms _ over_kb _ < <(drive "$(home_for "$work/published")" full)
rm -rf "$work/published"

# The system calls of the same two publishes, counted: into an empty folder
# for each file written, over the site for each of its files (a page that
# came out as it was is read, not written).
calls_line="system calls:          not counted (strace missing)"
if [ $syscalls -eq 0 ]; then
    calls_line="system calls:          not counted (--no-syscalls)"
elif command -v strace >/dev/null; then
    mkdir -p "$work/traced"
    touch "$work/before"
    TRACE="$work/empty.calls" drive "$(home_for "$work/traced")" full >/dev/null
    empty_files=$(find "$work/traced" -type f | wc -l)
    read -r empty_all empty_open < <(calls_of "$work/empty.calls")
    cp -r "$site" "$work/published"
    touch "$work/before"
    sleep 1
    TRACE="$work/over.calls" drive "$(home_for "$work/published")" full >/dev/null
    over_files=$(find "$work/published" -type f -newer "$work/before" | wc -l)
    read -r over_all over_open < <(calls_of "$work/over.calls")
    rm -rf "$work/traced" "$work/published"
    calls_line=$(awk -v ef="$empty_files" -v ea="$empty_all" -v eo="$empty_open" -v of="$over_files" \
        -v oa="$over_all" -v oo="$over_open" -v files="$files" 'BEGIN {
        printf "system calls, full publish: %.1f a file written (%d files), openat %.2f a file\n", ea / ef, ef, eo / ef
        printf "system calls, over the published site: %.1f a file of the site (%d files, %d written anew), openat %.2f a file", oa / files, files, of, oo / files
    }')
fi

# One process changed, on a copy of the published site and of the database
# as the publish left it: the database's output folder points at the copy.
if [ "$own_files" -gt 0 ]; then
    mkdir -p "$work/own"
    (cd "$work/own" && seq -f 'notes%06g.html' "$own_files" | xargs touch)
fi
one_all=()
one_kb=0
for _ in $(seq "$changes_runs"); do
    cp -r "$site" "$work/published"
    [ "$own_files" -gt 0 ] && cp -r "$work/own/." "$work/published/documents/"
    read -r _ ms _ kb _ < <(drive "$(home_for "$work/published")" one "$(sqlite3 "$work/bench.db" 'SELECT MIN([ID]) FROM [Quality Procedures] WHERE [Approved]=1')")
    one_all+=("$ms")
    [ "$kb" -gt "$one_kb" ] && one_kb=$kb
    rm -rf "$work/published"
done
one_ms=$(printf '%s\n' "${one_all[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)) }')

# The status scan, reporting only.
home=$(fresh_home)
read -r _ scan_ms _ scan_kb _ < <(drive "$home" scan)

# Start-up to the main window, offscreen.
home=$(fresh_home)
read -r _ start_ms _ start_kb _ < <(drive "$home" startup)

# Waits until the file exists and is not empty, as long as a start-up takes
# short of a hang (a loaded machine can take many seconds); false then.
await_file() {
    local end=$(( $(date +%s) + 240 ))
    until [ -s "$1" ]; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# The same on an X server with a window manager, as a user sees it.
x_ms=""
x_kb=0
x_left_out=""
if [ $no_x -eq 1 ]; then
    x_left_out="left out with --no-x"
elif ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    x_left_out="Xvfb or openbox missing"
else
    # Xvfb picks a free display and names it on the descriptor given.
    exec 3> >(cat >"$work/display")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xpids+=($!)
    exec 3>&-
    if ! await_file "$work/display"; then
        echo "bench/run.sh: Xvfb did not start" >&2
        exit 1
    fi
    display=":$(head -n1 "$work/display")"
    # openbox runs the command once it manages the screen.
    DISPLAY="$display" openbox --startup "sh -c 'echo up >\"$work/wm\"'" >/dev/null 2>&1 &
    xpids+=($!)
    if ! await_file "$work/wm"; then
        echo "bench/run.sh: openbox did not start" >&2
        exit 1
    fi
    home=$(fresh_home)
    # The first start pays for loading the X libraries from disk; the second is the one measured.
    DISPLAY="$display" QPA=xcb drive "$home" startup >/dev/null || true
    home=$(fresh_home)
    read -r _ x_ms _ x_kb _ < <(DISPLAY="$display" QPA=xcb drive "$home" startup)
    if [ -z "$x_ms" ]; then
        echo "bench/run.sh: the start-up on the X server failed" >&2
        exit 1
    fi
fi

for v in full_ms over_ms one_ms scan_ms start_ms; do
    if [ -z "${!v}" ]; then
        echo "bench/run.sh: a run failed (${v%_ms})" >&2
        exit 1
    fi
done

awk -v pages="$pages" -v files="$files" -v bytes="$bytes" -v full="$full_ms" -v fullkb="$full_kb" \
    -v copy="$copy_ms" -v one="$one_ms" -v onekb="$one_kb" -v scan="$scan_ms" -v scankb="$scan_kb" \
    -v st="$start_ms" -v stkb="$start_kb" -v xst="$x_ms" -v xkb="$x_kb" -v runs="$changes_runs" \
    -v all="${one_all[*]}" -v xout="$x_left_out" -v over="$over_ms" -v overkb="$over_kb" 'BEGIN {
    printf "full publish:          %d pages (%d files, %.1f MB) in %d ms = %.3f ms/page, peak memory %.0f MB\n",
        pages, files, bytes / 1048576, full, (pages ? full / pages : 0), fullkb / 1024
    printf "plain copy (cp -r):    %d ms; publish / copy = %.1f\n", copy, (copy ? full / copy : 0)
    printf "full publish over the published site: %d ms, peak memory %.0f MB\n", over, overkb / 1024
    printf "one process changed:   %d ms%s, peak memory %.0f MB\n", one, (runs > 1 ? " (median of " runs ": " all ")" : ""), onekb / 1024
    printf "status scan (report):  %d ms, peak memory %.0f MB\n", scan, scankb / 1024
    printf "start-up to main window: %d ms, peak memory %.0f MB (offscreen)\n", st, stkb / 1024
    if (xst != "")
        printf "start-up to main window: %d ms, peak memory %.0f MB (X server with a window manager)\n", xst, xkb / 1024
    else
        printf "start-up to main window: not timed on an X server (%s)\n", xout
}'
echo "$calls_line"
