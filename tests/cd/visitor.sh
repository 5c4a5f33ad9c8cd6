#!/bin/bash
# Runs a command on the disc as a visitor's computer would see it. Started as root inside a
# private mount namespace (unshare -m), it hides from the system what only the project's set-up
# installs: GLU, the small toolkit and the HTML engine (which the programs carry inside
# themselves) and every library the disc carries a copy of. It mounts the disc read-only at /media/LUMIDOR and runs the command there as
# the unprivileged user (uid and gid 65534) with a writable home of its own.
#   unshare -m --propagation private visitor.sh DISC-FOLDER COMMAND [ARGUMENT...]
set -euo pipefail
disc=$1
shift

# The system's copies are whited out of the library folder by an overlay, so the loader finds no
# such file there: each library under the name the loader asks for (libGLU.so.1). VISITOR_HIDES names more libraries the visitor's computer lacks (libX11).
libraries=/usr/lib/x86_64-linux-gnu
# What this namespace makes lives in a file system of its own, gone with the namespace.
scratch=/mnt
mkdir -p "$scratch" /media
mount -t tmpfs visitor "$scratch"
mkdir "$scratch/upper" "$scratch/work"
for name in "$disc"/lib/lib*.so* "$libraries"/libGLU* \
    "$libraries"/libfltk* "$libraries"/liblitehtml* "$libraries"/libgumbo* ${VISITOR_HIDES:-}; do
    name=${name##*/}
    name=${name%%.so*}
    for file in "$libraries/$name".so "$libraries/$name".so.[0-9] "$libraries/$name".so.[0-9][0-9] \
        "$libraries/$name".so.[0-9].[0-9]; do
        # An unversioned name is the loader's only where it is the library itself.
        [ -e "$file" ] || continue
        case $file in *.so) [ -L "$file" ] && continue ;; esac
        [ -e "$scratch/upper/${file##*/}" ] || mknod "$scratch/upper/${file##*/}" c 0 0
    done
done
mount -t overlay hidden -o "lowerdir=$libraries,upperdir=$scratch/upper,workdir=$scratch/work" "$libraries"

# The disc, read-only, where a desktop mounts removable media.
mount -t tmpfs -o mode=755 media /media
mkdir /media/LUMIDOR
mount --bind "$disc" /media/LUMIDOR
mount -o remount,bind,ro /media/LUMIDOR

# The visitor's home, and the display's key where the display asks for one.
home=$scratch/home
mkdir "$home"
if [ -n "${XAUTHORITY:-}" ] && [ -r "$XAUTHORITY" ]; then
    cp "$XAUTHORITY" "$home/.Xauthority"
    export XAUTHORITY=$home/.Xauthority
fi
chown -R 65534:65534 "$home"
export HOME=$home
unset XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
cd /media/LUMIDOR
exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
