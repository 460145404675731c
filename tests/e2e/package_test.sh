#!/usr/bin/env bash
# The Debian package and the install, from a build tree of the program alone
# (as a fresh clone's `make package` makes it): installed into a temporary
# root with cmake --install, packaged with cpack, and the package unpacked
# with dpkg -x (never installed into the system). Checks its control fields,
# that the package and the install hold exactly the program, the two manual
# pages, the copyright file and the changelog, that the program is hardened
# (PIE, full RELRO, BIND_NOW, fortified functions, stack protector), that
# lintian finds no error or warning (when it is installed), that the pages
# are gzip files that man renders without warnings and that document the
# modes, the exit codes and COLORTERM, that the unpacked program runs a
# plain-mode search piped in exactly as the built one does, and that dpkg
# accepts it for installation (in CI it is installed, run and removed for
# real).
# Usage: package_test.sh <path to spiral>
set -u

source "$(dirname "$0")/e2e_basics.sh" "$1"

for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 0; }
done

# A build tree of its own, made as `make build` makes one (the program
# alone, as after a fresh clone), so that the package and the install must
# find every file they hold without the rest of the build having run. It is
# optimized less (-O1, a third less compile time, and still enough for the
# fortified functions), which also shows that the figures do not depend on
# the optimizer: the packaged program must print what the built one does.
source_dir=$(realpath "$(dirname "$0")/../..")
tree=$work/tree
if ! { cmake -S "$source_dir" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPIRAL_TESTS=OFF \
  -DSPIRAL_BENCH=OFF -DSPIRAL_WERROR=OFF "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" &&
  cmake --build "$tree" -j 2 --target spiral; } >"$work/build.log" 2>&1; then
  tail -20 "$work/build.log" >&2
  echo "FAIL: the program alone did not build" >&2
  exit 1
fi
if ! DESTDIR=$work/installed cmake --install "$tree" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install after building the program alone failed"
fi
if ! (cd "$tree" && cpack -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack after building the program alone failed" >&2
  exit 1
fi
debs=("$work"/out/spiral_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: expected one spiral_*.deb" >&2; exit 1; }
deb=${debs[0]}

# --- Control fields --------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == spiral ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] ||
  fail "Architecture is '$(field Architecture)'"
[[ $(field Version) =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "Version is '$(field Version)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer is not 'Name <address>': '$(field Maintainer)'"
depends=$(field Depends)
depends_names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for package in libportaudio2 libc6 libstdc++6; do
  grep -qxF "$package" <<<"$depends_names" || fail "Depends lacks $package: '$depends'"
done
[[ -n $(field Description) ]] || fail "no Description"
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I cannot read the package"

# --- Contents --------------------------------------------------------------
dpkg-deb -c "$deb" >"$work/listing"
awk '$1 !~ /^d/ {print $6}' "$work/listing" | sort >"$work/files"
printf '%s\n' ./usr/bin/spiral ./usr/share/man/man1/spiral.1.gz \
  ./usr/share/man/ru/man1/spiral.1.gz ./usr/share/doc/spiral/copyright \
  ./usr/share/doc/spiral/changelog.gz | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than expected"
(cd "$work/installed" && find . -type f | sort) >"$work/installed-files"
diff -u "$work/expected" "$work/installed-files" >&2 ||
  fail "cmake --install installed other files than expected"
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/spiral$' "$work/listing" ||
  fail "usr/bin/spiral is not an executable owned by root"

root=$work/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x failed" >&2; exit 1; }

# --- Manual pages ----------------------------------------------------------
check_page() {  # <page.gz> <language> <heading of the name section>
  local page=$1 language=$2
  [[ -f $page ]] || { fail "$language page missing"; return; }
  gzip -t "$page" 2>/dev/null || { fail "$language page is not gzip"; return; }
  # gzip -n: no file name and no time stamp, so builds are reproducible.
  [[ $(od -An -tu1 -j3 -N5 "$page" | tr -s ' ') == " 0 0 0 0 0" ]] ||
    fail "$language page carries a name or a time stamp (not gzip -n)"
  zcat "$page" >"$work/page"
  head -3 "$work/page" | grep -q '^\.TH SPIRAL 1 ' || fail "$language page has no .TH SPIRAL 1"
  grep -q "^\.SH $3\$" "$work/page" || fail "$language page has no section $3"
  for word in nocool COLORTERM CTRL+ENTER Ctrl+J 0.00001; do
    grep -qF -- "$word" "$work/page" || fail "$language page does not mention $word"
  done
  for code in 0 1 2 3; do
    grep -A1 '^\.TP' "$work/page" | grep -qx "\.B $code" ||
      fail "$language page does not document exit code $code"
  done
  if command -v man >/dev/null; then
    LANG=C.UTF-8 man --warnings -l "$page" >"$work/rendered" 2>"$work/warnings"
    [[ -s $work/warnings ]] && fail "$language page: man warns: $(head -3 "$work/warnings")"
    grep -q 'spiral' "$work/rendered" || fail "$language page renders empty"
  fi
}
check_page "$root/usr/share/man/man1/spiral.1.gz" English NAME
check_page "$root/usr/share/man/ru/man1/spiral.1.gz" Russian ИМЯ

# --- Licence and changelog -------------------------------------------------
doc=$root/usr/share/doc/spiral
grep -qx 'License: Expat' "$doc/copyright" || fail "copyright names no Expat (MIT) licence"
grep -qx 'Copyright: [0-9]* the spiral authors' "$doc/copyright" ||
  fail "copyright does not name the spiral authors"
changelog_version=$(zcat "$doc/changelog.gz" | sed -n '1s/^spiral (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$(field Version)" ]] ||
  fail "changelog's version '$changelog_version' is not the package's '$(field Version)'"

# --- Hardening -------------------------------------------------------------
if command -v readelf >/dev/null; then
  program=$root/usr/bin/spiral
  readelf -h "$program" | grep -q 'Type:.*DYN' || fail "spiral is not a position-independent executable"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "spiral has no RELRO segment"
  readelf -dW "$program" | grep -q 'FLAGS.*BIND_NOW' || fail "spiral is not linked with BIND_NOW"
  readelf -sW --dyn-syms "$program" | grep -q '__[a-z_]*_chk@' ||
    fail "spiral calls no fortified functions (_FORTIFY_SOURCE)"
  readelf -sW --dyn-syms "$program" | grep -q '__stack_chk_fail@' ||
    fail "spiral has no stack protector"
fi

# --- lintian, when it is installed -----------------------------------------
if command -v lintian >/dev/null; then
  # Errors and warnings fail; the informational tags are shown only.
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
  grep -v 'root privileges' "$work/lintian.log" | sed 's/^/lintian: /'
  echo "lintian: no error, no warning"
else
  echo "note: lintian is not installed, the package was not checked by it"
fi

# --- The unpacked program --------------------------------------------------
installed=$root/usr/bin/spiral
ldd "$installed" | grep -q 'not found' && fail "unresolved libraries: $(ldd "$installed")"
answers='1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n'
printf "$answers" | timeout 20 "$installed" nocool >"$work/installed.out" 2>"$work/installed.err"
rc=$?
[[ $rc == 0 ]] || fail "packaged spiral nocool: exit code $rc ($(cat "$work/installed.err"))"
grep -qxF '   x1_min = 0.999980309' "$work/installed.out" ||
  fail "packaged spiral nocool: no x1_min line of the default search"
printf "$answers" | timeout 20 "$spiral" nocool >"$work/built.out" 2>/dev/null
# The report's last line is the time the search took, which may differ.
diff <(grep -v 'время:' "$work/built.out") <(grep -v 'время:' "$work/installed.out") >&2 ||
  fail "the packaged program's output differs from the built program's"
timeout 5 "$installed" </dev/null >/dev/null 2>"$work/effects.err"
rc=$?
[[ $rc == 2 ]] || fail "packaged spiral without a terminal: exit code $rc, expected 2"
grep -q nocool "$work/effects.err" || fail "packaged spiral without a terminal: no hint of nocool"

# --- Installing it ---------------------------------------------------------
# dpkg checks that the package installs here (its dependencies are met).
# Only in CI, a throwaway machine, is it really installed, run from
# /usr/bin and removed again; elsewhere the system is left untouched.
if [[ $(id -u) == 0 ]] && command -v dpkg >/dev/null; then
  dpkg --dry-run -i "$deb" >"$work/dry-run.log" 2>&1 ||
    fail "dpkg --dry-run -i refuses the package: $(tail -3 "$work/dry-run.log")"
  if [[ ${CI:-} == true ]] && ! dpkg -s spiral >/dev/null 2>&1; then
    if dpkg -i "$deb" >"$work/install.log" 2>&1; then
      printf "$answers" | timeout 20 /usr/bin/spiral nocool >"$work/system.out" 2>&1 ||
        fail "installed /usr/bin/spiral nocool failed: $(tail -3 "$work/system.out")"
      grep -qxF '   x1_min = 0.999980309' "$work/system.out" ||
        fail "installed /usr/bin/spiral: no x1_min line of the default search"
      [[ -n $(man -w spiral 2>/dev/null) ]] || fail "man finds no page for the installed spiral"
      dpkg -r spiral >"$work/remove.log" 2>&1 || fail "dpkg -r spiral failed"
      [[ -e /usr/bin/spiral ]] && fail "/usr/bin/spiral left behind after dpkg -r"
    else
      fail "dpkg -i failed: $(tail -3 "$work/install.log")"
    fi
  fi
else
  echo "note: not root, the package's installation was not checked"
fi

finish "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
