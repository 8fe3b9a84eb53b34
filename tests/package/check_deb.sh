#!/usr/bin/env bash
# Builds the Debian package of the build into a scratch folder and checks it: its name, its
# control fields with the dependencies read off the binary, its files (the program, desktop
# entry, icon and metainfo, nothing else); then unpacks it into a scratch root and starts the
# unpacked program with --version, with no display and no library path.
#   check_deb.sh BUILD_DIR SCRATCH_DIR APP_ID VERSION
set -euo pipefail
build=$1 scratch=$2 id=$3 version=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in dpkg-shlibdeps:dpkg-dev file:file; do
    command -v "${tool%%:*}" >/dev/null ||
        fail "${tool%%:*} is missing: install ${tool#*:} (tools/setup.sh does)"
done

rm -rf "$scratch"
mkdir -p "$scratch"
cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
deb=$scratch/lumetra_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch")"

control() { dpkg-deb --field "$deb" "$1"; }
[ "$(control Package)" = lumetra ] || fail "Package: $(control Package)"
[ "$(control Version)" = "$version" ] || fail "Version: $(control Version)"
[ "$(control Section)" = math ] || fail "Section: $(control Section)"
[[ "$(control Maintainer)" =~ ^.+\ \<[^@]+@[^@]+\.example\>$ ]] ||
    fail "Maintainer: $(control Maintainer)"
[ -n "$(control Description)" ] || fail "no Description"
depends=$(control Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libflint17; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
        fail "Depends lacks $library: $depends"
done

expected=$(printf '%s\n' /usr/bin/lumetra "/usr/share/applications/$id.desktop" \
    "/usr/share/icons/hicolor/scalable/apps/$id.svg" "/usr/share/metainfo/$id.metainfo.xml" |
    sort)
packed=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
[ "$packed" = "$expected" ] || fail "packed files differ:
$(diff <(echo "$expected") <(echo "$packed"))"

root=$scratch/root
dpkg -x "$deb" "$root"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH \
    "$root/usr/bin/lumetra" --version) || fail "the unpacked program refused --version"
[ "$out" = "lumetra $version" ] || fail "the unpacked program says '$out'"

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, installed $(control Installed-Size) KiB"
echo "Depends: $depends"
