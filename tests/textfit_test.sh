#!/usr/bin/env bash
# Every text of the GUI fits its box in every shipped language: textfit walks
# all pages, sub-pages, dialogs and keyboards and must find nothing; and
# lang_check, given the boxes textfit saw the English texts in, must find no
# translation wider than its English text's box.  Then both on a file system
# with one German translation made too long: textfit must name the widget and
# the text, and lang_check the line of the language file.
# Arguments: build directory, source directory.
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "textfit_test: $*"
  exit 1
}

# The shipped file system.
if ! "$build/tools/textfit" -C "$src/filesystem/qovi6" --boxes "$work/boxes.txt" >"$work/out.txt"; then
  grep -v '^stick\|^No sound' "$work/out.txt" || true
  fail "cut texts in the shipped file system"
fi
counts=$(tail -1 "$work/out.txt")
[[ $counts =~ ^textfit:\ cut\ texts:(\ [A-Za-z_]+\ 0)+$ && $counts == *" en 0"* && $counts == *" de 0"* &&
  $counts == *" fr 0"* ]] || fail "expected no cut text in English, German and French: $counts"
grep -q $'^regular\t[0-9]*\tHelicopter$' "$work/boxes.txt" || fail "the boxes lack the model type selector's \"Helicopter\""
"$build/tools/lang_check" --boxes "$work/boxes.txt" "$src" "$src"/filesystem/qovi6/language/lang_*.txt >"$work/lang.txt" ||
  {
    grep -v 'missing translation' "$work/lang.txt"
    fail "lang_check finds translations wider than their boxes"
  }

# A German "Helicopter" too long for the model type selector.
cp -r "$src/filesystem/qovi6" "$work/fs"
sed -i 's/^Heli$/Hubschraubermodell/' "$work/fs/language/lang_de.txt"
grep -q '^Hubschraubermodell$' "$work/fs/language/lang_de.txt" || fail "the German file has no \"Heli\" line to change"
if "$build/tools/textfit" -C "$work/fs" --lang de >"$work/long.txt"; then
  fail "textfit passes a translation too long for its box"
fi
grep -q '^Model setup / selector at [0-9]*,[0-9]* / de: "Hubschraubermodell" needs [0-9]*x16, has 62x16$' "$work/long.txt" ||
  fail "textfit does not report the long text: $(grep -v '^stick\|^No sound' "$work/long.txt")"
grep -q '^textfit: cut texts: de 1$' "$work/long.txt" || fail "expected one cut text: $(tail -1 "$work/long.txt")"
if "$build/tools/lang_check" --boxes "$work/boxes.txt" "$src" "$work/fs/language/lang_de.txt" >"$work/lang.txt"; then
  fail "lang_check passes a translation wider than its box"
fi
grep -q 'lang_de.txt:[0-9]*: "Hubschraubermodell" is [0-9]* pixels wide in regular, wider than the 62-pixel box of "Helicopter"' \
  "$work/lang.txt" || fail "lang_check does not report the long text: $(grep -v 'missing translation' "$work/lang.txt")"
echo "textfit_test: every text fits; a long translation is found by both tools"
