#!/bin/bash
# Tries the disc the way a visitor meets it: on a bare Debian desktop that has only the usual X
# client libraries, as an unprivileged user, from a read-only disc.
#
#   bench/bare_system_try.sh [--release NAME]... [--with PACKAGE]... [--out DIR] [--wait SECONDS]
#                            IMAGE.iso|STAGED_FOLDER
#   bench/bare_system_try.sh --prepare-only [--release NAME]... [--with PACKAGE]...
#
# For each release (default: bookworm and trixie) it builds, once, a minimal root with debootstrap
# and the packages a plain X desktop brings (cached under $LUMIDOR_ROOTS, /var/tmp/lumidor-roots by
# default), and a copy of it without libgl1. The disc is then tried three ways on each release: on
# the full root with an X server that has GLX, on the full root with an X server without GLX (as
# remote X or VNC), and on the copy without libgl1 (its X server from the full root). Each time
# autorun.sh and each program are started straight from the disc, one at a time, as an unprivileged
# user with a fresh writable home, the disc mounted read-only where desktops mount media. While it
# runs, it is answered as a visitor would, with real input (xdotool, through XTEST): each box it
# shows gets a click on its button, and the menu gets a click on "Schematy pomiarowe" and then on
# "URUCHOM >>", after which the program it starts must show its window (its boxes are answered
# too). Every run gets what was pressed and what came of it, a screenshot of each box and of the
# screen, the list of windows on the screen, its output, how it ended (its exit status and the
# signal that ended it, or still running after the wait and then sent TERM) and what it left in
# its home and /tmp.
# With --with PACKAGE, the disc is also tried (with and without GLX) on a copy of each release's
# root that has that package too: to see how far the programs get once a library they lack is there.
# Screenshots are taken from a separate observer root, so that the screenshot tool's libraries
# never hide one that the disc lacks. Everything goes to --out (default under
# /var/tmp/lumidor-bare-try/), with summary.txt.
#
# Needs root (debootstrap, bwrap), bubblewrap, setpriv, xorriso (for an image) and, for the first
# run, Debian's mirror.
set -u

roots=${LUMIDOR_ROOTS:-/var/tmp/lumidor-roots}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
visitor_uid=1000
releases=()
extra_packages=()
out=
wait_s=10
prepare_only=
disc=

while [ $# -gt 0 ]; do
    case $1 in
        --release) releases+=("$2"); shift 2 ;;
        --with) extra_packages+=("$2"); shift 2 ;;
        --out) out=$2; shift 2 ;;
        --wait) wait_s=$2; shift 2 ;;
        --prepare-only) prepare_only=1; shift ;;
        -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) disc=$1; shift ;;
    esac
done
[ ${#releases[@]} -gt 0 ] || releases=(bookworm trixie)
if [ -z "$prepare_only" ] && [ -z "$disc" ]; then
    echo "usage: $0 [--release NAME]... [--with PACKAGE]... [--out DIR] [--wait SECONDS] IMAGE.iso|STAGED_FOLDER" >&2
    exit 2
fi
if [ "$(id -u)" != 0 ]; then
    echo "$0: run as root (debootstrap and the sandboxes need it)" >&2
    exit 2
fi
for tool in debootstrap bwrap setpriv; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install debootstrap bubblewrap util-linux)" >&2; exit 2; }
done

log() { printf '== %s\n' "$*" >&2; }

# What a plain X desktop has: the X client libraries, fonts, libGL with Mesa's drivers, and the X
# server with its small utilities (xmessage, xwininfo), which autorun.sh may use for its dialog.
desktop_packages="libx11-6 libxext6 libxrender1 libxcursor1 libxfixes3 libxinerama1 libxft2
    fontconfig fonts-dejavu-core libfreetype6 libpng16-16 zlib1g libgl1 libegl1 libgl1-mesa-dri
    xvfb xauth x11-utils"
observer_packages="imagemagick x11-utils xdotool"  # xdotool: the visitor's clicks

# Runs a command as root inside a root, with network for apt.
as_root_in() {
    local root=$1; shift
    bwrap --bind "$root" / --dev /dev --proc /proc --perms 1777 --tmpfs /tmp \
        --ro-bind /etc/resolv.conf /etc/resolv.conf \
        --setenv DEBIAN_FRONTEND noninteractive --setenv PATH /usr/sbin:/usr/bin:/sbin:/bin \
        --setenv LC_ALL C "$@"
}

# A package's name in this release: the 64-bit time transition renamed some libraries (t64).
resolve_packages() {
    local root=$1 name resolved=
    for name in $2; do
        if as_root_in "$root" apt-cache show "$name" >/dev/null 2>&1 &&
           [ -n "$(as_root_in "$root" apt-cache show "$name" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)" ]; then
            resolved="$resolved $name"
        elif [ -n "$(as_root_in "$root" apt-cache show "${name}t64" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)" ]; then
            resolved="$resolved ${name}t64"
        else
            echo "no package $name (nor ${name}t64) in $(basename "$root")" >&2
            return 1
        fi
    done
    printf '%s\n' "$resolved"
}

# debootstrap's minbase plus the given packages; a ready root has .lumidor-ready naming them.
make_root() {
    local release=$1 dir=$2 packages=$3
    [ -e "$dir/.lumidor-ready" ] && return 0
    log "making $dir ($release, minbase + packages; this takes a few minutes)"
    rm -rf "$dir.partial"
    mkdir -p "$(dirname "$dir")"
    debootstrap --variant=minbase "$release" "$dir.partial" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
        { echo "debootstrap $release failed, see $dir.debootstrap.log" >&2; return 1; }
    as_root_in "$dir.partial" apt-get update -qq >/dev/null || return 1
    local names
    names=$(resolve_packages "$dir.partial" "$packages") || return 1
    # Recommends stay out: a bare desktop has what is listed, and what it depends on.
    as_root_in "$dir.partial" apt-get install -y -qq --no-install-recommends $names \
        >"$dir.apt.log" 2>&1 || { echo "apt-get install failed, see $dir.apt.log" >&2; return 1; }
    as_root_in "$dir.partial" useradd -m -u "$visitor_uid" -s /bin/bash gosc || return 1
    as_root_in "$dir.partial" apt-get clean
    printf '%s\n' $names >"$dir.partial/.lumidor-ready"
    mv "$dir.partial" "$dir"
}

# The same root without libgl1, removed the way a careless admin would: the package alone.
make_root_without() {
    local base=$1 package=$2 dir=$3
    [ -e "$dir/.lumidor-ready" ] && return 0
    log "making $dir ($base without $package)"
    rm -rf "$dir.partial"
    cp -a "$base" "$dir.partial" || return 1
    as_root_in "$dir.partial" dpkg --purge --force-depends "$package" >"$dir.dpkg.log" 2>&1 ||
        { echo "dpkg --purge $package failed, see $dir.dpkg.log" >&2; return 1; }
    echo "without $package" >>"$dir.partial/.lumidor-ready"
    mv "$dir.partial" "$dir"
}

# The same root with one package more.
make_root_with() {
    local base=$1 package=$2 dir=$3
    [ -e "$dir/.lumidor-ready" ] && return 0
    log "making $dir ($base with $package)"
    rm -rf "$dir.partial"
    cp -a "$base" "$dir.partial" || return 1
    local name
    name=$(resolve_packages "$dir.partial" "$package") || return 1
    as_root_in "$dir.partial" apt-get install -y -qq --no-install-recommends $name >"$dir.apt.log" 2>&1 ||
        { echo "apt-get install $package failed, see $dir.apt.log" >&2; return 1; }
    as_root_in "$dir.partial" apt-get clean
    echo "with$name" >>"$dir.partial/.lumidor-ready"
    mv "$dir.partial" "$dir"
}

prepare() {
    local release package
    make_root bookworm "$roots/observer" "$observer_packages" || return 1
    # An observer made before it gave the clicks lacks xdotool.
    if [ ! -x "$roots/observer/usr/bin/xdotool" ]; then
        log "adding xdotool to $roots/observer"
        as_root_in "$roots/observer" sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends xdotool' \
            >"$roots/observer.apt.log" 2>&1 || { echo "cannot add xdotool, see $roots/observer.apt.log" >&2; return 1; }
    fi
    for release in "${releases[@]}"; do
        make_root "$release" "$roots/$release" "$desktop_packages" || return 1
        make_root_without "$roots/$release" libgl1 "$roots/$release-nolibgl" || return 1
        for package in "${extra_packages[@]}"; do
            make_root_with "$roots/$release" "$package" "$roots/$release-with-$package" || return 1
        done
    done
}

prepare || exit 1
[ -n "$prepare_only" ] && { log "roots ready under $roots"; exit 0; }

# ---- the disc, read-only ----------------------------------------------------------------------
[ -z "$out" ] && out=/var/tmp/lumidor-bare-try/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out" || exit 1
out=$(cd "$out" && pwd)
chmod 755 "$out"
extracted=
if [ -d "$disc" ]; then
    disc_dir=$(cd "$disc" && pwd)
    label=LUMIDOR
elif [ -f "$disc" ]; then
    command -v xorriso >/dev/null || { echo "$0: xorriso is needed to read an image" >&2; exit 2; }
    label=$(xorriso -indev "$disc" -pvd_info 2>/dev/null | sed -n 's/^Volume Id *: *//p' | head -n 1)
    disc_dir=$out/disc
    mkdir -p "$disc_dir"
    # A loop mount shows the image as the visitor's desktop does; where the kernel cannot mount
    # ISO 9660, the image's files come out with their Rock Ridge permissions instead.
    if mount -t iso9660 -o loop,ro "$disc" "$disc_dir" 2>/dev/null; then
        extracted=mounted
    else
        xorriso -osirrox on -indev "$disc" -extract / "$disc_dir" >"$out/extract.log" 2>&1 ||
            { echo "cannot read $disc, see $out/extract.log" >&2; exit 1; }
        extracted=copied
    fi
else
    echo "$0: no such image or folder: $disc" >&2
    exit 2
fi
label=${label:-LUMIDOR}
media=/media/gosc/$label

# ---- the sandboxes ---------------------------------------------------------------------------
xdir=$out/.x11
mkdir -p "$xdir" && chmod 1777 "$xdir"

# Runs a command in a root as the unprivileged visitor: the root and the disc read-only, its own
# home and /tmp (kept in the run's folder to see what is left behind), no network, its own pids.
as_visitor_in() {
    local root=$1 run=$2; shift 2
    setpriv --reuid="$visitor_uid" --regid="$visitor_uid" --clear-groups -- \
        bwrap --ro-bind "$root" / --dev /dev --proc /proc \
            --bind "$run/home" /home/gosc --bind "$run/tmp" /tmp --bind "$xdir" /tmp/.X11-unix \
            --tmpfs /media --ro-bind "$disc_dir" "$media" --chdir "$media" \
            --unshare-pid --unshare-net --unshare-ipc --die-with-parent --new-session \
            --clearenv --setenv HOME /home/gosc --setenv USER gosc --setenv LOGNAME gosc \
            --setenv PATH /usr/local/bin:/usr/bin:/bin --setenv LANG C.UTF-8 \
            --setenv DISPLAY :7 -- "$@"
}

# Tools that look at the screen, from the observer root.
observe() {
    local dir=$1; shift
    setpriv --reuid="$visitor_uid" --regid="$visitor_uid" --clear-groups -- \
        bwrap --ro-bind "$roots/observer" / --dev /dev --proc /proc --tmpfs /tmp \
            --bind "$xdir" /tmp/.X11-unix --bind "$dir" /tmp/out --unshare-net --unshare-pid \
            --die-with-parent --clearenv --setenv DISPLAY :7 --setenv HOME /tmp --setenv LANG C.UTF-8 \
            --setenv PATH /usr/bin:/bin -- "$@"
}

xvfb_pid=
start_x() {
    local root=$1 dir=$2; shift 2
    stop_x
    mkdir -p "$dir/xvfb-tmp" && chown "$visitor_uid:$visitor_uid" "$dir/xvfb-tmp"
    rm -f "$xdir/X7"
    setpriv --reuid="$visitor_uid" --regid="$visitor_uid" --clear-groups -- \
        bwrap --ro-bind "$root" / --dev /dev --proc /proc --bind "$dir/xvfb-tmp" /tmp \
            --bind "$xdir" /tmp/.X11-unix --unshare-net --unshare-pid --unshare-ipc --die-with-parent \
            --clearenv --setenv PATH /usr/bin:/bin -- \
            Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 50); do
        [ -S "$xdir/X7" ] && observe "$dir" xdpyinfo >"$dir/xdpyinfo.txt" 2>&1 && return 0
        sleep 0.2
    done
    echo "Xvfb did not start, see $dir/xvfb.log" >&2
    return 1
}
stop_x() {
    [ -n "$xvfb_pid" ] || return 0
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}

descendants() {
    local pid kids
    kids=$(ps -o pid= --ppid "$1" 2>/dev/null)
    for pid in $kids; do
        echo "$pid"
        descendants "$pid"
    done
}

# The windows that are on the screen, as "name WxH".
shown_windows() {
    observe "$1" sh -c '
        xwininfo -root -tree >/tmp/out/windows.txt 2>&1
        for id in $(xwininfo -root -children 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) .*/\1/p"); do
            info=$(xwininfo -id "$id" 2>/dev/null)
            printf "%s\n" "$info" | grep -q "Map State: IsViewable" || continue
            name=$(printf "%s\n" "$info" | sed -n "s/^xwininfo: Window id: [^ ]* //p")
            w=$(printf "%s\n" "$info" | sed -n "s/^ *Width: //p")
            h=$(printf "%s\n" "$info" | sed -n "s/^ *Height: //p")
            printf "%s %sx%s; " "$name" "$w" "$h"
        done'
}

# The windows on the screen, one a line: "id x y width height class name" (the class from
# WM_CLASS, "-" when there is none).
windows_now() {
    observe "$1" sh -c '
        for id in $(xwininfo -root -children 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) .*/\1/p"); do
            info=$(xwininfo -id "$id" 2>/dev/null)
            printf "%s\n" "$info" | grep -q "Map State: IsViewable" || continue
            value() { printf "%s\n" "$info" | sed -n "s/^ *$1: *//p"; }
            class=$(xprop -id "$id" WM_CLASS 2>/dev/null | sed -n "s/.*= \".*\", \"\(.*\)\"$/\1/p")
            name=$(printf "%s\n" "$info" | sed -n "s/^xwininfo: Window id: [^ ]* //p" | sed "s/^\"\(.*\)\"\$/\1/")
            printf "%s %s %s %s %s %s %s\n" "$id" "$(value "Absolute upper-left X")" \
                "$(value "Absolute upper-left Y")" "$(value Width)" "$(value Height)" "${class:--}" "$name"
        done'
}

# A click of the first mouse button at a point of the screen, sent through XTEST as a hand's.
click_at() {
    observe "$1" xdotool mousemove --sync "$2" "$3" click 1
}

# How many pixels of the screen's area (x y width height) are dark, as a control's text is.
dark_pixels() {
    observe "$1" sh -c 'import -window root png:- | convert - -crop "$3x$4+$1+$2" +repage -colorspace gray \
        -threshold 37% -negate -format "%[fx:round(mean*w*h)]" info:' - "$2" "$3" "$4" "$5" 2>/dev/null || echo 0
}

# Waits (at most the run's wait) until the condition holds; false when it never did.
wait_until() {
    local deadline=$((SECONDS + wait_s))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}
window_gone() { ! windows_now "$1" | grep -q "^$2 "; }
menu_armed() { [ "$(dark_pixels "$1" $(($2 + 528)) $(($3 + 397)) 137 33)" -gt 20 ]; }
new_window() { windows_now "$1" | grep -v -F -f "$2" | grep -q .; }

# Answers the program as a visitor would, with real input (xdotool, through XTEST), while it runs
# and the run's wait lasts: every box with a click on its button (xmessage's "okay" at its lower
# left, a program's box's last button at its lower right), and in the menu "Schematy pomiarowe",
# then, once armed, "URUCHOM >>", after which the started program's window is awaited (and its
# boxes are answered too). Each step goes to the run's pressed.txt, with a screenshot of each box.
press_through() {
    local dir=$1 pid=$2 deadline=$((SECONDS + wait_s)) boxes=0 menu_pressed=
    local id x y w h class name acted
    : >"$dir/pressed.txt"
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        acted=
        while read -r id x y w h class name; do
            [ -n "$id" ] || continue
            if [ "$class" = Xmessage ] || [ "$h" -lt 300 ]; then
                boxes=$((boxes + 1))
                observe "$dir" import -window root "/tmp/out/box-$boxes.png" >/dev/null 2>&1
                if [ "$class" = Xmessage ]; then
                    click_at "$dir" $((x + 25)) $((y + h - 14))
                else
                    click_at "$dir" $((x + w - 12 - 37)) $((y + h - 12 - 12))
                fi
                if wait_until window_gone "$dir" "$id"; then
                    echo "box $boxes \"$name\" (${w}x$h, box-$boxes.png): clicked its button, it closed"
                else
                    echo "box $boxes \"$name\" (${w}x$h, box-$boxes.png): clicked its button, it stayed open"
                fi >>"$dir/pressed.txt"
                acted=1
                break
            elif [ "$name" = "CD-ROM Content" ] && [ -z "$menu_pressed" ]; then
                menu_pressed=1
                windows_now "$dir" | cut -d' ' -f1 | sed 's/$/ /' >"$dir/before-start.txt"
                click_at "$dir" $((x + 7 + 108)) $((y + 72 + 28))
                if ! wait_until menu_armed "$dir" "$x" "$y"; then
                    echo "menu: clicked \"Schematy pomiarowe\", \"URUCHOM >>\" was not armed" >>"$dir/pressed.txt"
                    break
                fi
                click_at "$dir" $((x + 528 + 68)) $((y + 397 + 16))
                if wait_until new_window "$dir" "$dir/before-start.txt"; then
                    echo "menu: clicked \"Schematy pomiarowe\" and \"URUCHOM >>\": a window came: $(windows_now "$dir" |
                        grep -v -F -f "$dir/before-start.txt" |
                        awk '{ name = $7; for (i = 8; i <= NF; i++) name = name " " $i
                                printf "\"%s\" %sx%s (class %s); ", name, $4, $5, $6 }')"
                else
                    echo "menu: clicked \"Schematy pomiarowe\" and \"URUCHOM >>\": no window came"
                fi >>"$dir/pressed.txt"
                acted=1
                break
            fi
        done < <(windows_now "$dir")
        [ -n "$acted" ] || sleep 0.2
    done
}

# How a program ended, in words: its status, and the signal that ended it where there was one.
status_words() {
    if [ "$1" -gt 128 ]; then
        printf 'status %s (signal %s, %s)' "$1" $(($1 - 128)) "$(kill -l $(($1 - 128)) 2>/dev/null)"
    else
        printf 'status %s' "$1"
    fi
}

summary=$out/summary.txt
: >"$summary"

# One program from the disc: started, answered (press_through) for the wait, looked at, then
# asked to end (TERM) and, if need be, killed. What it printed, what was pressed, how it ended
# and what it left behind go to the run's folder.
try_one() {
    local root=$1 run=$2 name=$3; shift 3
    local dir=$run/$name
    mkdir -p "$dir/home" "$dir/tmp"
    chown -R "$visitor_uid:$visitor_uid" "$dir"
    local start=$(date +%s.%N)
    as_visitor_in "$root" "$dir" "$@" >"$dir/output.txt" 2>&1 &
    local pid=$! outcome status
    press_through "$dir" "$pid"
    local windows= running=
    if kill -0 "$pid" 2>/dev/null; then
        observe "$dir" import -window root /tmp/out/screen.png >/dev/null 2>&1
        windows=$(shown_windows "$dir")
        # What runs in the sandbox then: the program, and what it started (from the menu).
        running=$(for p in $(descendants "$pid"); do cat /proc/"$p"/comm 2>/dev/null; done | grep -v '^bwrap$' | sort |
                  uniq -c | awk '{ printf "%s%s; ", $2, ($1 > 1 ? " (" $1 ")" : "") }')
        # TERM to what runs in the sandbox, as a closing session would send it.
        local p
        for p in $(descendants "$pid"); do
            [ "$(cat /proc/"$p"/comm 2>/dev/null)" = bwrap ] || kill -TERM "$p" 2>/dev/null
        done
        local i
        for i in $(seq 15); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
        if kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null
            outcome="running after ${wait_s}s; did not end on TERM, killed"
        else
            wait "$pid"; status=$?
            outcome="running after ${wait_s}s; ended on TERM ($(status_words "$status"))"
        fi
        wait "$pid" 2>/dev/null
    else
        wait "$pid"; status=$?
        outcome=$(awk -v s="$(status_words "$status")" -v a="$start" -v b="$(date +%s.%N)" \
            'BEGIN { printf "exited with %s after %.1fs", s, b - a }')
    fi
    # Files left in the home and /tmp, counted by the folder they are in (two levels down).
    local left
    left=$( { (cd "$dir/tmp" && find . -type f -o -type s -o -type l | sed 's|^\./|/tmp/|')
              (cd "$dir/home" && find . -type f -o -type l | sed 's|^\./|~/|'); } |
            awk -F/ '{ key = (NF > 3) ? $1 "/" $2 "/" $3 "/" : $0; n[key]++; one[key] = $0 }
                     END { for (k in n) printf "%s; ", (n[k] > 1 ? k " (" n[k] " files)" : one[k]) }')
    {
        printf '%s: %s\n' "${run#"$out"/}/$name" "$outcome"
        [ -s "$dir/pressed.txt" ] && sed 's/^/    pressed: /' "$dir/pressed.txt"
        [ -n "$windows" ] && printf '    windows: %s\n' "$windows"
        [ -n "$running" ] && printf '    running before TERM: %s\n' "$running"
        [ -s "$dir/screen.png" ] && printf '    screenshot: %s\n' "$dir/screen.png"
        [ -n "$left" ] && printf '    left behind: %s\n' "$left"
        if [ -s "$dir/output.txt" ]; then
            printf '    said:\n'
            head -n 25 "$dir/output.txt" | sed 's/^/      | /'
        fi
    } | tee -a "$summary"
}

# What the loader finds for each program in this root, and what it does not.
trace_libraries() {
    local root=$1 run=$2
    mkdir -p "$run/libraries/home" "$run/libraries/tmp"
    chown -R "$visitor_uid:$visitor_uid" "$run/libraries"
    as_visitor_in "$root" "$run/libraries" sh -c '
        for p in cdmenu Software/Zoraridaradav/Zoraridaradav Software/Trasownik/Trasownik; do
            [ -f "$p" ] || { echo "$p: not on the disc"; continue; }
            echo "$p:"
            LD_TRACE_LOADED_OBJECTS=1 /lib64/ld-linux-x86-64.so.2 "./$p" 2>&1 | sed "s/^/  /"
        done' >"$run/libraries.txt" 2>&1
    local lacking host
    lacking=$(grep 'not found' "$run/libraries.txt" | awk '{print $1}' | sort -u | tr '\n' ' ')
    host=$(grep '=> /' "$run/libraries.txt" | grep -v "=> $media/" | awk '{print $1}' | sort -u | tr '\n' ' ')
    {
        printf '%s: the programs take from the host: %s\n' "${run#"$out"/}" "${host:-nothing}"
        printf '%s: the host lacks: %s\n' "${run#"$out"/}" "${lacking:-nothing}"
    } | tee -a "$summary"
}

programs="cdmenu Software/Zoraridaradav/Zoraridaradav Software/Trasownik/Trasownik"
# Runs the disc in ROOT on an X server from XROOT (the release's full root: a host without libGL
# still has its X server, or is reached over the network).
try_root() {
    local root=$1 xroot=$2 run=$3; shift 3
    mkdir -p "$run"
    start_x "$xroot" "$run" "$@" || return 1
    local glx=without
    grep -q GLX "$run/xdpyinfo.txt" && glx=with
    printf '\n%s: Xvfb %s GLX, %s\n' "${run#"$out"/}" "$glx" "$(sed -n 's/^vendor release number: *//p' "$run/xdpyinfo.txt" | sed 's/^/X server release /')" | tee -a "$summary"
    trace_libraries "$root" "$run"
    try_one "$root" "$run" autorun.sh ./autorun.sh
    local program
    for program in $programs; do
        [ -f "$disc_dir/$program" ] && try_one "$root" "$run" "${program##*/}" "./$program"
    done
    stop_x
}

log "disc: $disc ($extracted${extracted:+, }read-only at $media)"
log "results: $out"
for release in "${releases[@]}"; do
    try_root "$roots/$release" "$roots/$release" "$out/$release"
    try_root "$roots/$release" "$roots/$release" "$out/$release-noglx" -extension GLX
    try_root "$roots/$release-nolibgl" "$roots/$release" "$out/$release-nolibgl"
    for package in "${extra_packages[@]}"; do
        try_root "$roots/$release-with-$package" "$roots/$release" "$out/$release-with-$package"
        try_root "$roots/$release-with-$package" "$roots/$release" "$out/$release-with-$package-noglx" -extension GLX
    done
done
stop_x

case $extracted in
    mounted) umount "$disc_dir" ;;
    copied) chmod -R u+w "$disc_dir" && rm -rf "$disc_dir" ;;
esac
rm -rf "$xdir"
echo
echo "summary: $summary"
echo "screenshots: $(find "$out" -name screen.png | sort | tr '\n' ' ')"
