#!/bin/sh
# Runs the filter setup with the given arguments, sends it SIGTERM once it has
# loaded its codecs, and exits with its status. The program is $ZR_FILTERCONF, or
# build/bin/zrfilterconf of this source tree.
prog=${ZR_FILTERCONF:-$(dirname "$0")/../../build/bin/zrfilterconf}
dir=$(mktemp -d) || exit 125
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/err" || exit 125
"$prog" "$@" 2>"$dir/err" &
child=$!
sent=
while IFS= read -r line; do
    printf '%s\n' "$line" >&2
    case $line in
    "codecs loaded:"*)
        if [ -z "$sent" ]; then
            kill -TERM "$child"
            sent=1
        fi
        ;;
    esac
done <"$dir/err"
wait "$child"
exit $?
