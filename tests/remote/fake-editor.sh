#!/bin/sh
# Stand-in for the filter setup program: called as  fake-editor.sh -f FILE -nofile
# Writes its arguments, the modes of FILE and its directory and FILE's size to
# $FAKE_EDITOR_LOG, then acts by $FAKE_EDITOR_MODE.
log=${FAKE_EDITOR_LOG:-/dev/null}
: > "$log"
for a in "$@"; do printf 'arg:%s\n' "$a" >> "$log"; done
file=$2
printf 'dirmode:%s\nfilemode:%s\nsize:%s\n' "$(stat -c %a "$(dirname "$file")")" \
    "$(stat -c %a "$file")" "$(stat -c %s "$file")" >> "$log"
case "${FAKE_EDITOR_MODE:-keep}" in
keep) ;;
append) printf 'edited-by-fake-editor\n' >> "$file" ;;
append-high)
    LC_ALL=C awk 'BEGIN { for (i = 128; i < 256; i++) printf "%c", i; printf "\r\n" }' >> "$file" ;;
truncate) : > "$file" ;;
exit1) exit 1 ;;
crash) kill -SEGV $$ ;;
sleep=*) sleep "${FAKE_EDITOR_MODE#sleep=}" ;;
*) exit 3 ;;
esac
exit 0
