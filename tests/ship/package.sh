#!/bin/sh
# Installs under a fresh prefix and builds the Debian package, unpacks it
# into a scratch root, and runs both programs from there on the bundled
# example; then lintian must find nothing in the package, neither error nor
# warning (exit 77, skipped, where lintian is not installed).
#   package.sh BUILD_DIR EXAMPLES_DIR
set -eu
build=$1 examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix="$work/some prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/ticket_scorer bin/answer_checker share/man/man1/ticket_scorer.1.gz \
    share/man/man1/answer_checker.1.gz share/doc/ticket-judging/copyright share/doc/ticket-judging/changelog.Debian.gz; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work/package"/*.deb)
dpkg-deb --info "$deb" | grep -q 'Package: ticket-judging'
dpkg -x "$deb" "$work/root"
bin="$work/root/usr/bin"
[ -f "$work/root/usr/share/man/man1/answer_checker.1.gz" ]
case_dir="$examples/cases/worked"
"$bin/ticket_scorer" <"$case_dir/input" >"$work/output"
cmp "$work/output" "$case_dir/solution"
"$bin/answer_checker" "$case_dir/input" "$work/output" "$case_dir/solution" | tail -n 2 >"$work/verdict"
printf '10\nCorrect solution \n' | cmp - "$work/verdict"

if ! command -v lintian >/dev/null 2>&1; then
    echo "skipped: lintian is not installed (scripts/install-deps --all)"
    exit 77
fi
# lintian's own note on running as root is no finding.
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$work/lintian" >"$work/findings" || true
if [ "$status" -ne 0 ] || [ -s "$work/findings" ]; then
    echo "lintian (exit $status):"
    cat "$work/lintian"
    exit 1
fi
