#!/usr/bin/env bash
# install_test.sh BUILD WORK VERSION APP_ID SOURCE PROGRAM_DIR WINDOW
# Installs the build BUILD into a fresh prefix under WORK and checks what
# lands there: exactly the expected files, each accepted by its own validator
# (desktop-file-validate, appstreamcli, man and groff), the icons at their
# sizes, and an installed program that runs and agrees with the metainfo on
# its version. The program lies in PROGRAM_DIR (libexec/veludra) with bin/ a link
# to it; when WINDOW is 1 its window's module lies beside it, and is found
# there from the prefix and from a copy of the prefix moved elsewhere.
# Exit status 77 (a skip) only when a validator is missing.
set -euo pipefail
build=$1 work=$2 version=$3 app_id=$4 source=$5 program_dir=$6 window=$7

for tool in desktop-file-validate appstreamcli man groff file gzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=$work/prefix
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# Every file, and nothing else.
expected=(
  bin/veludra
  "$program_dir/veludra"
  share/applications/$app_id.desktop
  share/metainfo/$app_id.metainfo.xml
  share/man/man6/veludra.6.gz
  share/man/it/man6/veludra.6.gz
  share/doc/veludra/copyright
  share/icons/hicolor/scalable/apps/$app_id.svg
)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
[ "$window" = 1 ] && expected+=("$program_dir/veludra-window.so")
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
[ -x "$prefix/bin/veludra" ] || fail "bin/veludra is not executable"
case "$(readlink "$prefix/bin/veludra")" in
  /*) fail "bin/veludra links to an absolute path: $(readlink "$prefix/bin/veludra")";;
esac
[ "$prefix/bin/veludra" -ef "$prefix/$program_dir/veludra" ] || fail "bin/veludra does not reach $program_dir/veludra"
bad_dirs=$(find "$prefix" -type d ! -perm 755)
[ -z "$bad_dirs" ] || fail "folders without mode 755: $bad_dirs"

# The program runs from the prefix and knows its version.
[ "$("$prefix/bin/veludra" --version)" = "veludra $version" ] || fail "--version does not print \"veludra $version\""

# The window's module is found beside the program, through the link: the
# window then opens and, with no video driver to be had, says so; without
# the module it says that, in one line. Both in a copy of the prefix moved
# elsewhere too, so nothing of the place it was installed to is kept.
window_says() {  # PROGRAM: its message when asked for a window, and its status
  set +e
  said=$(SDL_VIDEODRIVER=veludra-test-none "$1" 2>&1 >/dev/null)
  status=$?
  set -e
}
if [ "$window" = 1 ]; then
  moved=$work/moved
  rm -rf "$moved"
  cp -a "$prefix" "$moved"
  for installed in "$prefix" "$moved"; do
    window_says "$installed/bin/veludra"
    [[ $status -eq 1 && "$said" == "veludra: cannot open a window ("* ]] ||
      fail "the window from $installed did not open its module: status $status, \"$said\""
  done
  rm "$moved/$program_dir/veludra-window.so"
  window_says "$moved/bin/veludra"
  missing="veludra: the window's module \"$moved/$program_dir/veludra-window.so\" cannot be loaded: cannot open shared object file: No such file or directory"
  [[ $status -eq 1 && "$said" == "$missing" ]] ||
    fail "without its module the window says (status $status) \"$said\", not \"$missing\""
  rm -rf "$moved"
fi

# Desktop entry: valid, runs the installed program, names the installed icon.
desktop=$prefix/share/applications/$app_id.desktop
output=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $output"
[ -z "$output" ] || fail "desktop-file-validate warns: $output"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = veludra ] || fail "Exec is not veludra"
[ "$(entry Icon)" = "$app_id" ] || fail "Icon is not $app_id"
[ "$(entry Terminal)" = false ] || fail "Terminal is not false"
[ "$(entry Name)" = Veludra ] || fail "Name is not Veludra"
[ -n "$(entry 'Comment\[it\]')" ] && [ -n "$(entry Comment)" ] || fail "an English and an Italian Comment are wanted"
for category in Education Math; do
  case ";$(entry Categories)" in *";$category;"*) ;; *) fail "Categories lack $category";; esac
done

# Icons: RGBA PNG at their folder's size, and an SVG.
for size in 16 32 48 64 128 256; do
  kind=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
  case "$kind" in
    "PNG image data, $size x $size, 8-bit/color RGBA, non-interlaced") ;;
    *) fail "${size}x${size} icon is \"$kind\"";;
  esac
done
kind=$(file -b "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg")
case "$kind" in SVG*) ;; *) fail "the scalable icon is \"$kind\"";; esac

# Metainfo: valid on its own and with the tree it describes; its release is
# the program's version, its launchable the installed desktop entry, its
# screenshots the README's pictures.
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
output=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli validate: $output"
output=$(appstreamcli validate-tree --no-net --no-color "$prefix" 2>&1) || fail "appstreamcli validate-tree: $output"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" "$metainfo" ||
  fail "the metainfo's release is not version $version with a date"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "the launchable is not $app_id.desktop"
screenshots=$(sed -n 's|.*<image[^>]*>.*/docs/images/\([^<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$screenshots" ] || fail "no screenshot from docs/images"
for picture in $screenshots; do
  [ -f "$source/docs/images/$picture" ] || fail "screenshot $picture is not in docs/images"
done

# Manual page: compressed without a time stamp, filled in, and clean for man
# and groff (both print their warnings and still succeed, so stderr counts).
# The Italian page beside the English one, checked the same way.
for man_page in "$prefix/share/man/man6/veludra.6.gz" "$prefix/share/man/it/man6/veludra.6.gz"; do
  gzip -t "$man_page" || fail "$man_page is not a gzip file"
  if gzip -cd "$man_page" | grep -q '@[A-Z_]*@'; then fail "$man_page has unfilled @VARIABLES@"; fi
  gzip -cd "$man_page" | grep -q "^\.TH VELUDRA 6 \"[0-9-]*\" \"veludra $version\"" || fail "$man_page's .TH does not carry version $version"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null) || fail "man -l $man_page failed: $warnings"
  [ -z "$warnings" ] || fail "man --warnings $man_page: $warnings"
  warnings=$(gzip -cd "$man_page" | groff -ww -man -z 2>&1) || fail "groff $man_page failed: $warnings"
  [ -z "$warnings" ] || fail "groff -ww $man_page: $warnings"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "installed and validated: ${#expected[@]} files in $prefix"
