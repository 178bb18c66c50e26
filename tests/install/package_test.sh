#!/usr/bin/env bash
# package_test.sh SOURCE WORK VERSION APP_ID REFERENCE
# Makes the Debian package with scripts/package in WORK/build and checks it:
# its name, lintian (no error, no warning), its control fields and the
# dependencies dpkg-shlibdeps found, its files, an install and removal by
# dpkg in a scratch root; then extracts it with
# dpkg-deb -x and runs the extracted program, whose --version and headless
# runs must match the REFERENCE build's byte for byte (the package is built
# with Debian's hardening flags, which must not change what it draws), and
# whose window finds its module beside the program.
# Exit status 77 (a skip) only when a packaging tool is missing.
set -euo pipefail
source=$1 work=$2 version=$3 app_id=$4 reference=$5

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian fakeroot file cmp; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work"
if ! BUILD=$work/build JOBS=${JOBS:-8} VELUDRA_SKIP_DEPS=1 "$source/scripts/package" >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  echo "FAIL: scripts/package failed"
  exit 1
fi
package=$(tail -n 1 "$work/package.log")
arch=$(dpkg --print-architecture)
[ "$(basename "$package")" = "veludra_${version}_${arch}.deb" ] ||
  fail "the package is $(basename "$package"), not veludra_${version}_${arch}.deb"

# lintian: nothing worse than an informational note.
report=$(lintian --info --pedantic "$package" 2>/dev/null) || true
echo "$report" | sed '/^$/d;s/^/lintian: /'
if grep -qE '^[EW]: ' <<<"$report"; then fail "lintian reports errors or warnings"; fi

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = veludra ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = education ] || fail "Section is $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority is $(field Priority)"
name_and_address='^[^<]+ <[^@<>]+@[^<>]+>$'
[[ "$(field Maintainer)" =~ $name_and_address ]] || fail "Maintainer \"$(field Maintainer)\" is not a name and an address"
depends=$(field Depends)
for library in libc6 libpng16-16 libsdl2-2.0-0 libstdc++6; do
  [[ ",$depends" == *", $library ("* || ",$depends" == *",$library ("* ]] ||
    fail "Depends lacks $library: $depends"
done
# The program writes its GIFs itself; only the tests read them with giflib.
[[ "$depends" != *libgif* ]] || fail "Depends has giflib: $depends"

# The files: the installed set, with the Debian changelog, under /usr.
expected=(
  usr/bin/veludra
  usr/libexec/veludra/veludra
  usr/libexec/veludra/veludra-window.so
  usr/share/applications/$app_id.desktop
  usr/share/metainfo/$app_id.metainfo.xml
  usr/share/man/man6/veludra.6.gz
  usr/share/man/it/man6/veludra.6.gz
  usr/share/doc/veludra/copyright
  usr/share/doc/veludra/changelog.gz
  usr/share/icons/hicolor/scalable/apps/$app_id.svg
)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
root=$work/root
rm -rf "$root"
dpkg-deb -x "$package" "$root"
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "the package's files differ from the expected ones (< expected, > packaged)"
gzip -cd "$root/usr/share/doc/veludra/changelog.gz" | head -n 1 | grep -qF "veludra ($version)" ||
  fail "the changelog's latest entry is not version $version"
[ "$(readlink "$root/usr/bin/veludra")" = ../libexec/veludra/veludra ] ||
  fail "usr/bin/veludra is not a link to ../libexec/veludra/veludra"
for program in usr/libexec/veludra/veludra usr/libexec/veludra/veludra-window.so; do
  case "$(file -b "$root/$program")" in *", stripped"*) ;; *) fail "$program is not stripped";; esac
done

# dpkg installs it and removes it again without a trace, in a scratch root of
# its own (its dependencies are not there, so they are not checked).
dpkg_root=$work/dpkg-root
rm -rf "$dpkg_root"
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
touch "$dpkg_root/var/lib/dpkg/status"
scratch_dpkg() { fakeroot dpkg --root="$dpkg_root" --force-not-root --log=/dev/null "$@" >/dev/null 2>&1; }
if scratch_dpkg --force-depends -i "$package"; then
  [ -x "$dpkg_root/usr/bin/veludra" ] || fail "dpkg -i installed no usr/bin/veludra"
  scratch_dpkg -r veludra || fail "dpkg -r veludra failed"
  left=$(cd "$dpkg_root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg*')
  [ -z "$left" ] || fail "dpkg -r left behind: $left"
else
  fail "dpkg -i failed"
fi

# The extracted program runs and behaves as the reference build does.
veludra=$root/usr/bin/veludra
[ "$("$veludra" --version)" = "veludra $version" ] || fail "the packaged --version is not \"veludra $version\""
runs=$work/runs
rm -rf "$runs"
mkdir -p "$runs"
"$veludra" --headless --keys "" --screenshot "$runs/x.png" || fail "the packaged headless run failed"
case "$(file -b "$runs/x.png")" in "PNG image data, 640 x 480,"*) ;; *) fail "the packaged screenshot is not a 640 x 480 PNG";; esac
"$reference" --headless --keys "" --screenshot "$runs/reference.png"
cmp -s "$runs/x.png" "$runs/reference.png" || fail "the packaged program draws the menu differently"
keys="enter x x"  # the three-sides construction, its readouts in single precision
"$veludra" --headless --keys "$keys" --screenshot "$runs/lesson.png" --trace "$runs/lesson.txt" ||
  fail "the packaged lesson run failed"
"$reference" --headless --keys "$keys" --screenshot "$runs/lesson-reference.png" --trace "$runs/lesson-reference.txt"
cmp -s "$runs/lesson.png" "$runs/lesson-reference.png" || fail "the packaged program draws the lesson differently"
cmp -s "$runs/lesson.txt" "$runs/lesson-reference.txt" || fail "the packaged program traces the lesson differently"

# Its window opens its module: with no video driver to be had, the window
# itself is what fails.
set +e
said=$(SDL_VIDEODRIVER=veludra-test-none "$veludra" 2>&1 >/dev/null)
status=$?
set -e
[[ $status -eq 1 && "$said" == "veludra: cannot open a window ("* ]] ||
  fail "the packaged window did not open its module: status $status, \"$said\""

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "packaged, linted, extracted and run: $package"
