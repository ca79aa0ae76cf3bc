#!/bin/sh
# cmake --install into a temporary prefix: the installed program runs the
# installed example to its second table, with the results of the program in
# the build folder; man -l renders the installed page with a section for
# every setting that --help lists; the installed completion offers the flags.
#   install_test.sh BUILD_DIR
set -e
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix="$work/prefix"
for f in bin/epifront share/man/man1/epifront.1.gz share/bash-completion/completions/epifront \
         share/doc/epifront/README.md share/doc/epifront/LICENSE share/doc/epifront/copyright \
         share/doc/epifront/docs/report-example.png share/epifront/examples/example.csv; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done

# The example, installed and run from its own parameter file.
cp -r "$prefix/share/epifront/examples" "$work/installed"
cp -r "$prefix/share/epifront/examples" "$work/built"
(cd "$work/installed" && "$prefix/bin/epifront" >console.txt 2>/dev/null) || fail "installed program failed"
(cd "$work/built" && "$build/epifront" >console.txt 2>/dev/null) || fail "built program failed"
grep -q '^The final results:' "$work/installed/results.txt" || fail "no second table"
[ "$(sed -n '/^The final results:/,$p' "$work/installed/results.txt" | wc -l)" -ge 3 ] || fail "second table has no row"
cmp "$work/installed/results.txt" "$work/built/results.txt" || fail "installed and built results differ"

# Every picture that the installed README shows is installed beside it.
for image in $(sed -n 's/.*](\(docs\/[^)]*\.png\)).*/\1/p' "$prefix/share/doc/epifront/README.md"); do
  [ -f "$prefix/share/doc/epifront/$image" ] || fail "the README shows $image, which is not installed"
done

# The man page: renders without warnings, one entry for every setting.
page="$prefix/share/man/man1/epifront.1.gz"
warnings="$(zcat "$page" | groff -man -ww -z 2>&1)"
[ -z "$warnings" ] || fail "groff warnings: $warnings"
rendered="$(MANWIDTH=100 man -l "$page" 2>/dev/null)" || fail "man -l failed"
echo "$rendered" | grep -q '^SETTINGS' || fail "no SETTINGS section"
keys="$("$build/epifront" --help | sed -n 's/^  \([a-z_][a-z_0-9]*\)  .*/\1/p')"
[ -n "$keys" ] || fail "no settings in --help"
for key in $keys; do
  echo "$rendered" | grep -q -- "--$key " || fail "man page lacks --$key"
done

# The completion: every setting's flag, and the words of a setting that
# takes a few.
completion="$prefix/share/bash-completion/completions/epifront"
complete_words() {
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _epifront; printf "%s\n" "${COMPREPLY[@]}"' \
    sh "$completion" "$@"
}
offered="$(complete_words epifront --)"
for key in $keys params bfile vcf bcf pheno out; do
  echo "$offered" | grep -qx -- "--$key" || fail "completion lacks --$key"
done
[ "$(complete_words epifront --aic_missing d)" = "drop" ] || fail "completion of aic_missing"
echo "installed: program, example to its second table, man page, completion"
