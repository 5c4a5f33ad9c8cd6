#!/bin/sh
# Lumidor's presentation disc. The desktop offers to run this file when the disc is inserted
# (autostart of removable media); it starts the menu, cdmenu, from the disc's root. Where this
# computer cannot run the disc, it says why: in a dialog where one can be shown, else on the
# terminal.

# The newest version of the C library that the programs and libraries on the disc ask for.
needed_glibc=2.36
# The programs on the disc, from its root.
programs="cdmenu Software/Zoraridaradav/Zoraridaradav Software/Trasownik/Trasownik"

cd "$(dirname "$0")" || exit 1

say() {
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        if command -v zenity >/dev/null 2>&1; then
            zenity --error --title="Lumidor" --no-wrap --text="$1" 2>/dev/null && return
        elif command -v kdialog >/dev/null 2>&1; then
            kdialog --title "Lumidor" --error "$1" 2>/dev/null && return
        elif [ -n "${DISPLAY:-}" ] && command -v xmessage >/dev/null 2>&1; then
            # xmessage draws Latin-1 only: Polish letters become their plain ones.
            xmessage -center -title "Lumidor" "$(printf '%s' "$1" | iconv -f UTF-8 -t ASCII//TRANSLIT 2>/dev/null || printf '%s' "$1")" \
                2>/dev/null && return
        fi
    fi
    printf '%s\n' "$1" >&2
}

machine=$(uname -m)
if [ "$machine" != x86_64 ]; then
    say "Programy z tej płyty działają na komputerach z 64-bitowym procesorem x86 (x86-64), a ten komputer to \"$machine\".
The programs on this disc run on 64-bit x86 (x86-64) computers; this computer is \"$machine\"."
    exit 1
fi

glibc=$(getconf GNU_LIBC_VERSION 2>/dev/null | sed -n 's/^glibc //p')
if [ -z "$glibc" ] || [ "$(printf '%s\n%s\n' "$needed_glibc" "$glibc" | sort -V | head -n 1)" != "$needed_glibc" ]; then
    say "Programy z tej płyty potrzebują biblioteki GNU C (glibc) w wersji $needed_glibc lub nowszej, a ten system ma ${glibc:-inną bibliotekę C}.
The programs on this disc need the GNU C library (glibc) $needed_glibc or newer; this system has ${glibc:-another C library}."
    exit 1
fi

if [ -z "${DISPLAY:-}" ]; then
    say "Programy z tej płyty potrzebują pulpitu X11 (lub XWayland w sesji Wayland), a tu żaden nie działa.
The programs on this disc need an X11 desktop (or XWayland in a Wayland session); none is running here."
    exit 1
fi

# Every library that a program on the disc needs and this computer lacks, with the programs that
# need it. The loader traces a program's libraries without running it; unlike its --list, which
# stops at the first one missing, the trace goes on and names each missing one "not found".
missing=
for program in $programs; do
    [ -f "$program" ] || continue
    for library in $(LD_TRACE_LOADED_OBJECTS=1 /lib64/ld-linux-x86-64.so.2 "./$program" 2>/dev/null |
                     sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found$/\1/p' | sort -u); do
        missing="$missing$library ${program##*/}
"
    done
done
if [ -n "$missing" ]; then
    lacking="Na tym komputerze brakuje bibliotek, których potrzebują programy z płyty (w nawiasach: które):
This computer lacks libraries that the disc's programs need (in brackets: which):
$(printf '%s' "$missing" | sort -s -k1,1 | awk '
    $1 != last { if (line != "") print line ")"; line = $1 " (" $2; last = $1; next }
    { line = line ", " $2 }
    END { print line ")" }')"
    # Without the menu nothing of the disc can be seen; without another program, only that one.
    if printf '%s' "$missing" | grep -q ' cdmenu$'; then
        say "$lacking
Więcej / More: README.txt"
        exit 1
    fi
    say "$lacking
Menu płyty uruchomi się, ale tych programów nie da się stąd uruchomić.
The disc's menu starts, but these programs cannot be run from it here.
Więcej / More: README.txt"
fi

# The menu's error output, to show its last lines should it end with an error. The file is removed
# as soon as it is open, so that nothing is left behind however this script ends, killed too.
trap 'rm -f "${errors:-}"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
if errors=$(mktemp 2>/dev/null) && exec 3>"$errors" 4<"$errors"; then
    rm -f "$errors"
else
    exec 3>/dev/null 4</dev/null
fi
trap - EXIT HUP INT TERM
./cdmenu 2>&3 3>&- 4<&-
status=$?
if [ "$status" -ne 0 ]; then
    say "Menu płyty zakończyło się błędem ($status):
The disc's menu ended with an error ($status):
$(tail -n 5 <&4)"
fi
exit "$status"
