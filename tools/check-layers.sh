#!/usr/bin/env bash
# Checks that every source file includes only headers of its own folder or of
# folders below it, and that no code outside a ui/ folder includes a window
# header. Prints each crossing and exits 1 when there is any. One awk reads
# every file once: a process per include line would cost minutes on a busy
# machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, lowest first. Among the features a folder may use the ones
# before it; what a lower feature needs of a higher one reaches it through
# the registry and services of core/.
LAYERS="platform data core
        users publish mail pages changes quality audits meetings scan
        app main"

git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^tests/' |
    awk -v layers="$LAYERS" '
    # The layer of a path: its first folder, "main" for main.cpp.
    function folder_of(path) {
        if (path == "main.cpp") return "main"
        if (index(path, "/")) return substr(path, 1, index(path, "/") - 1)
        return ""
    }
    BEGIN {
        n = split(layers, names, /[ \t\n]+/)
        for (i = 1; i <= n; i++) if (names[i] != "") rank[names[i]] = i
        status = 0
    }
    # Each line of the input names a file, whose include lines are read here.
    {
        file = $0
        from = folder_of(file)
        if (!(from in rank)) next
        window = file ~ /\/ui\// || file == "main.cpp"
        while ((getline line < file) > 0) {
            if (line !~ /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) continue
            inc = line
            sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", inc)
            inc = substr(inc, 1, index(inc, "\"") - 1)
            to = folder_of(inc)
            if (!(to in rank)) continue
            if (rank[to] > rank[from]) {
                print file " includes " inc ": " from " may not include the higher layer " to
                status = 1
            }
            if (!window && inc ~ /\/ui\//) {
                print file " includes " inc ": only windows (ui/ folders) may include window headers"
                status = 1
            }
        }
        close(file)
    }
    END {
        if (status == 0) print "Layers: every include stays within its layer or goes below it."
        exit status
    }'
