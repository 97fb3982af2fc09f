# The benchmark's runs of the program, shared by bench/run.sh and
# bench/compare.sh. They expect $work (the run's scratch folder) and
# $BUILD_DIR (the build folder whose vorn_bench runs).

# A home of its own for each run: the data source, the start-up flags and a
# fresh copy of the database (the one given, else $work/bench.db).
fresh_home() {
    local home="$work/home"
    rm -rf "$home"
    mkdir -p "$home/.config/VORN"
    mkdir -m 700 "$home/runtime"
    cp "${1:-$work/bench.db}" "$home/VORN.MDB"
    printf '[VORN]\nDriver=SQLite3\nDatabase=%s\n' "$home/VORN.MDB" >"$home/.odbc.ini"
    printf '[Installation]\nCompanySettingsOK=True\nDatabaseOK=True\nPublishOK=True\n' \
        >"$home/.config/VORN/VORN.ini"
    echo "$home"
}

# Runs the driver in a home; prints its "<action> <ms> ms <kb> KB" line. The
# locale is fixed, so that every run formats its dates alike. QPA names the
# window system (offscreen unless set); TRACE, when set, is the file that
# strace counts the run's system calls into; TIMES, when set, the file that
# /usr/bin/time writes "<user s> <system s> <peak KB>" into.
drive() {
    local home=$1
    shift
    local wrap=()
    # (A sanitized build's leak check cannot run under a tracer.)
    [ -n "${TRACE:-}" ] && wrap=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -c -o "$TRACE")
    [ -n "${TIMES:-}" ] && wrap=(/usr/bin/time -f '%U %S %M' -o "$TIMES")
    HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" ODBCINI="$home/.odbc.ini" \
        QT_QPA_PLATFORM="${QPA:-offscreen}" LANG=en_GB.UTF-8 LC_ALL=en_GB.UTF-8 \
        "${wrap[@]}" "$BUILD_DIR/vorn_bench" "$@" | grep -E '^[a-z]+ [0-9]+ ms'
}

# A home whose database (as the full publish left it: the one given, else
# $work/published.db) publishes into the folder given.
home_for() {
    local home
    home=$(fresh_home "${2:-$work/published.db}")
    sqlite3 "$home/VORN.MDB" "UPDATE [System Settings] SET [OnLine Files] = '$1'"
    echo "$home"
}

# The calls that strace counted in its table (file $1): "<all> <openat>".
calls_of() {
    awk '$NF == "total" { all = $4 } $NF == "openat" { open = $4 } END { print all + 0, open + 0 }' "$1"
}
