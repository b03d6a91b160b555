#!/usr/bin/env bash
# tests/layering/check_layers.sh ROOT: every project include points downward. The libraries stack
# platform <- foundation/shell_state <- foundation <- aircraftdata <- airportparking, realtraffic,
# simlink <- traffic <- app; a library includes only itself and what lies below it, and a test
# folder only what its subsystem may, plus the test helpers and the tools' fixtures. An inline
# function in a higher header would link without complaint, so the includes are checked here.
set -euo pipefail
root=${1:?usage: check_layers.sh ROOT}
cd "$root"

below_foundation="platform foundation/shell_state"
below_aircraftdata="$below_foundation foundation"
below_links="$below_aircraftdata aircraftdata"
below_traffic="$below_links airportparking realtraffic simlink"

# What a folder's files may include (folder prefixes), most specific folder first.
allowed_for() {
    case $1 in
        platform/*) echo "platform" ;;
        foundation/shell_state/*) echo "$below_foundation" ;;
        foundation/*) echo "$below_aircraftdata" ;;
        aircraftdata/*) echo "$below_aircraftdata aircraftdata" ;;
        airportparking/*) echo "$below_links airportparking" ;;
        realtraffic/*) echo "$below_links realtraffic" ;;
        simlink/*) echo "$below_links simlink" ;;
        traffic/*) echo "$below_traffic traffic" ;;
        app/*) echo "$below_traffic traffic app" ;;
        # The demo's recording and summary are made with the tests' route generator and the geo
        # math it flies by.
        tools/routegen/* | tools/tracesummary/*) echo "platform tools foundation/geo.h support/route_generator.h" ;;
        # The stand-ins play other programs: they share nothing of ours but the platform layer
        # and the data files' key.
        tools/*) echo "platform tools aircraftdata/data_file_key.h" ;;
        tests/*)
            local suite=${1#tests/}
            suite=${suite%%/*}
            local own
            case $suite in
                support) own="$below_links realtraffic" ;;
                fuzz) own="$below_links realtraffic airportparking" ;;
                layering) own="" ;;
                tools) own="platform foundation/geo.h" ;;
                # The main job runs as processes; its tests read what the tools read.
                e2e) own="platform foundation/geo.h" ;;
                *) own="$(allowed_for "$suite/x")" ;;
            esac
            echo "$own support tools aircraftdata/data_file_key.h"
            ;;
        *) echo "*" ;;
    esac
}

status=0
while IFS= read -r file; do
    allowed=$(allowed_for "$file")
    [ "$allowed" = "*" ] && continue
    while IFS= read -r include; do
        # A header beside the file (a test's own fixture) is no layer.
        [[ $include == */* ]] || continue
        ok=0
        for prefix in $allowed; do
            if [[ $include == "$prefix" || $include == "$prefix"/* ]]; then
                ok=1
                break
            fi
        done
        if [ $ok -eq 0 ]; then
            echo "$file includes \"$include\", which lies above it"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp'
else
    find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n'
fi)

[ $status -eq 0 ] && echo "every include points downward"
exit $status
