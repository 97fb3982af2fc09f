#!/usr/bin/env bash
# Checks that every source file includes only headers of its own folder or of
# folders below it, and that no code outside a ui/ folder includes a window
# header. Prints each crossing and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, lowest first. Among the features a folder may use the ones
# before it; what a lower feature needs of a higher one reaches it through
# the registry and services of core/.
LAYERS=(platform data core
        users publish mail pages changes quality audits meetings scan
        app main)

declare -A rank
for i in "${!LAYERS[@]}"; do rank[${LAYERS[$i]}]=$i; done

folder_of() { # the layer of a path: its first folder, "main" for main.cpp
    case "$1" in
    main.cpp) echo main ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
    esac
}

status=0
while IFS= read -r file; do
    from=$(folder_of "$file")
    [ -n "${rank[$from]+x}" ] || continue
    while IFS= read -r inc; do
        to=$(folder_of "$inc")
        [ -n "${rank[$to]+x}" ] || continue
        if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
            echo "$file includes $inc: $from may not include the higher layer $to"
            status=1
        fi
        case "$file" in */ui/*|main.cpp) ;; *)
            case "$inc" in */ui/*)
                echo "$file includes $inc: only windows (ui/ folders) may include window headers"
                status=1 ;;
            esac ;;
        esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^tests/' || true)

if [ $status -eq 0 ]; then
    echo "Layers: every include stays within its layer or goes below it."
fi
exit $status
