#!/usr/bin/env bash
# Installs the build into a scratch folder (DESTDIR) and checks the layout the package is made
# from: the program and every staged folder under one root, the writable folders empty, only
# shipped projects in User, the `lumora` link, the menu entry, the file type and the icons.
# Usage: check-install.sh <build dir> <stage dir> <install root> <system prefix>
set -euo pipefail
build="$1" stage="$2" prefix="$3" system="$4"
dest="$(mktemp -d)"
trap 'rm -rf "$dest"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" >/dev/null
root="$dest$prefix"
share="$dest$system/share"

[ -x "$root/support/lumora" ] || fail "no program in $prefix/support"
[ "$(readlink "$dest$system/bin/lumora")" = "$prefix/support/lumora" ] \
  || fail "$system/bin/lumora does not link to $prefix/support/lumora"
"$root/support/lumora" --version | grep -q '^Lumora建筑工程资料制作与管理软件 V' \
  || fail "the installed program does not start"

# Everything staged is installed, except what a run left in the writable folders.
staged="$(cd "$stage" && find . -mindepth 1 \
  | grep -Ev '^\./(TEMP|PJcelPath|XLGCellLib)/' \
  | grep -Ev '^\./User/(备份(/|$)|\.|~|.*\.(PS\$|bak|lock)$|.*\.恢复-)' | sort)"
installed="$(cd "$root" && find . -mindepth 1 | sort)"
if [ "$staged" != "$installed" ]; then
  diff <(echo "$staged") <(echo "$installed") >&2 || true
  fail "the installed tree differs from the staged one (< staged, > installed)"
fi
for folder in TEMP PJcelPath XLGCellLib; do
  [ -d "$root/$folder" ] || fail "no $folder folder"
  [ -z "$(ls -A "$root/$folder")" ] || fail "$folder is not empty"
done
for folder in support Template Fonts Pics Seal Help Volume User DwgS Skins; do
  [ -d "$root/$folder" ] || fail "no $folder folder"
done
[ -f "$root/User/示例工程.PST" ] || fail "no sample project"

desktop="$share/applications/lumora.desktop"
grep -qx 'Name=Lumora建筑工程资料制作与管理软件' "$desktop" || fail "menu entry name"
grep -qx 'Exec=lumora %f' "$desktop" || fail "menu entry command"
grep -qx 'MimeType=application/x-lumora-project;' "$desktop" || fail "menu entry file type"
grep -qx 'Categories=Office;' "$desktop" || fail "menu entry category"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
mime="$share/mime/packages/lumora.xml"
for text in 'type="application/x-lumora-project"' 'pattern="\*\.PST"' 'pattern="\*\.pst"' \
            '<comment>工程文件</comment>'; do
  grep -q "$text" "$mime" || fail "file type lacks $text"
done
for size in 16 32 48 64 128 256; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/lumora.png" ] || fail "no ${size}px icon"
  [ -s "$share/icons/hicolor/${size}x${size}/mimetypes/application-x-lumora-project.png" ] \
    || fail "no ${size}px file icon"
done
[ -s "$share/icons/hicolor/scalable/apps/lumora.svg" ] || fail "no scalable icon"
echo "check-install: layout under $prefix and $system as expected"
