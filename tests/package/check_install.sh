#!/usr/bin/env bash
# Installs the build into a scratch prefix as a user would, then checks what lands there: the
# program, its desktop entry, icon and metainfo under the application id and nothing else, each
# file valid and pointing at the others.
#   check_install.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR APP_ID VERSION
set -euo pipefail
build=$1 source=$2 scratch=$3 id=$4 version=$5

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
need() {
    command -v "$1" >/dev/null || fail "$1 is missing: install $2 (tools/setup.sh does)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need xmllint libxml2-utils

rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

desktop=share/applications/$id.desktop
icon=share/icons/hicolor/scalable/apps/$id.svg
metainfo=share/metainfo/$id.metainfo.xml
expected=$(printf '%s\n' bin/lumetra "$desktop" "$icon" "$metainfo" | sort)
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$installed"))"

# Errors and warnings fail; a hint passes (the entry's two main categories, Education and
# Science, are both wanted).
report=$(desktop-file-validate "$prefix/$desktop" 2>&1) || fail "desktop entry: $report"
if grep -E ': (error|warning):' <<<"$report"; then
    fail "desktop entry is not clean"
fi
[ -z "$report" ] || echo "$report"
field() { sed -n "s/^$1=//p" "$prefix/$desktop"; }
[ "$(field Icon)" = "$id" ] || fail "Icon=$(field Icon) is not the icon's name $id"
[ -x "$prefix/bin/$(field Exec)" ] || fail "Exec=$(field Exec) is not the installed program"

# Any issue fails but the pedantic ones, and one info: the validator does not know the reserved
# top-level domain .example, which the id's reverse domain begins with.
appstreamcli validate --no-net --strict --override=cid-maybe-not-rdns=pedantic \
    "$prefix/$metainfo" || fail "metainfo is not valid"
grep -q "<release version=\"$version\"" "$prefix/$metainfo" ||
    fail "metainfo names no release $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/$metainfo" ||
    fail "metainfo does not launch $id.desktop"
shot=$(sed -n 's|.*<image>.*/\(docs/[^<]*\)</image>.*|\1|p' "$prefix/$metainfo")
[ -n "$shot" ] && [ -f "$source/$shot" ] || fail "the screenshot '$shot' is not in the source tree"

xmllint --noout "$prefix/$icon" || fail "the icon is not well-formed XML"
[ "$(xmllint --xpath 'local-name(/*)' "$prefix/$icon")" = svg ] || fail "the icon is no SVG"

out=$("$prefix/bin/lumetra" --version) || fail "the installed program refused --version"
[ "$out" = "lumetra $version" ] || fail "the installed program says '$out'"
echo "Installed and valid: $(tr '\n' ' ' <<<"$expected")"
