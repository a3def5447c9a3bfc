#!/usr/bin/env bash
# Installs the build into a temporary prefix, runs the installed morvex2-cli on
# the installed sample and checks that the installed tree holds every file a
# desktop installation needs; builds the Debian package and checks what it
# depends on.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
    bin/morvex2
    bin/morvex2-cli
    share/morvex2/images/nyc.cmp.bmp
    share/morvex2/images/sanb.cmp.bmp
    share/morvex2/images/miami.cmp.bmp
    share/morvex2/images/powerup.bmp
    share/morvex2/images/tank.bmp
    share/morvex2/examples/Mission.ini
    share/applications/morvex2.desktop
    share/icons/hicolor/48x48/apps/morvex2.png
    share/icons/hicolor/256x256/apps/morvex2.png
    share/icons/hicolor/scalable/apps/morvex2.svg
)
status=0
for f in "${expected[@]}"; do
    [ -e "$prefix/$f" ] || { echo "missing from the installed tree: $f"; status=1; }
done
ls "$prefix"/share/morvex2/help/*.html >/dev/null 2>&1 || { echo "missing from the installed tree: the help page"; status=1; }
grep -q '^Exec=morvex2 %f$' "$prefix/share/applications/morvex2.desktop" || { echo "desktop entry: wrong Exec"; status=1; }
grep -q '^Categories=Game;Development;$' "$prefix/share/applications/morvex2.desktop" || { echo "desktop entry: wrong Categories"; status=1; }

# Run the installed tool from an unrelated folder.
levels="$(cd / && "$prefix/bin/morvex2-cli" levels "$prefix/share/morvex2/examples/Mission.ini")"
if [ "$levels" != $'[1]\n[102]\n[1204]' ]; then
    echo "installed morvex2-cli printed: $levels"
    status=1
fi
# The Debian package depends on the Qt libraries the editor links, on libpng,
# which writes morvex2-cli's PNG pictures, and on the font with Arial's metrics.
packages="$(mktemp -d)"
trap 'rm -rf "$prefix" "$packages"' EXIT
if (cd "$build" && cpack -G DEB -B "$packages" >/dev/null 2>&1); then
    depends="$(dpkg-deb -f "$packages"/morvex2_*.deb Depends)"
    for dep in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libpng16-16 fonts-liberation2; do
        case "$depends" in *"$dep"*) ;; *) echo "the package does not depend on $dep: $depends"; status=1 ;; esac
    done
else
    echo "cpack -G DEB failed"
    status=1
fi
exit $status
