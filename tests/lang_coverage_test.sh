#!/usr/bin/env bash
# Checks the shipped language files against the program's _tr texts: texts a
# file lacks are listed (pages keep adding texts), while a translation that
# matches no program text, or a file that overflows the tables, fails.
# Arguments: build directory, source directory.
set -euo pipefail
build=$1
src=$2
tool="$build/tools/lang_check"

if ! command -v xgettext >/dev/null; then
  echo "lang_coverage: xgettext not found (package gettext, see tools/bootstrap.sh)"
  exit 1
fi

shopt -s nullglob nocaseglob
files=("$src"/filesystem/qovi6/language/lang*)
if [ ${#files[@]} -lt 2 ]; then
  echo "lang_coverage: expected at least two language files, found ${#files[@]}"
  exit 1
fi
"$tool" "$src" "${files[@]}"

# The tool itself, on a source tree of its own: a stale entry must fail, a
# missing one must not.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/pages"
cat >"$work/src/pages/demo.cpp" <<'CPP'
const char *a() { return _tr("Alpha"); }
const char *b() { return _tr("Two\nlines \"quoted\""); }
const char *NAMES[] = {_tr_noop("Gamma")};
const char *c() { return _tr_format("Delta %d"); }
CPP
printf 'Test\n:Alpha\nAlfa\n:Two\\nlines "quoted"\nZwei\\nZeilen\n:Delta %%d\nDelta %%d\n' >"$work/lang_ok.txt"
"$tool" "$work/src" "$work/lang_ok.txt" >"$work/ok.out" || {
  cat "$work/ok.out"; echo "lang_coverage: a file with missing texts failed"; exit 1; }
grep -q 'missing translation: "Gamma"' "$work/ok.out" || { cat "$work/ok.out"; echo "lang_coverage: missing text not listed"; exit 1; }
if grep -q 'missing translation: "\(Alpha\|Two\)' "$work/ok.out"; then
  cat "$work/ok.out"; echo "lang_coverage: a translated text was listed as missing"; exit 1
fi
printf 'Test\n:Alpha\nAlfa\n:Beta\nnirgends\n' >"$work/lang_stale.txt"
if "$tool" "$work/src" "$work/lang_stale.txt" >"$work/stale.out"; then
  cat "$work/stale.out"; echo "lang_coverage: a stale translation was not reported as an error"; exit 1
fi
grep -q 'lang_stale.txt:4: "Beta" matches no program text' "$work/stale.out" || {
  cat "$work/stale.out"; echo "lang_coverage: stale entry not reported with its line"; exit 1; }
echo "lang_coverage: ok"
