#!/bin/sh
# Runs a Qt Test program of the window's Windows build under Wine. Wine passes
# on no variable whose name begins with QT_, so the platform goes on the
# command line; Qt Test writes nothing to Wine's stdout, so its results go to
# a file that is printed afterwards.
# Usage: wine-qtest.sh WINE DLL_FOLDERS PROGRAM.exe RESULTS_FILE
#   DLL_FOLDERS  Windows paths joined by '|' (a list of CMake's cannot hold ';')
wine=$1 results=$4
WINEPATH=$(printf '%s' "$2" | tr '|' ';')
export WINEPATH
rm -f "$results"
"$wine" "$3" -platform offscreen -o "Z:$results,txt"
status=$?
cat "$results" 2>/dev/null || echo "wine-qtest: $3 wrote no results (exit $status)"
exit $status
