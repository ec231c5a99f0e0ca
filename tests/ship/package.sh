#!/bin/sh
# Installs under a fresh prefix and builds the Debian package, unpacks it
# into a scratch root, and runs both programs from there on the bundled
# example.
#   package.sh BUILD_DIR EXAMPLES_DIR
set -eu
build=$1 examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix="$work/some prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/ticket_scorer bin/answer_checker share/man/man1/ticket_scorer.1 share/man/man1/answer_checker.1; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work/package"/*.deb)
dpkg-deb --info "$deb" | grep -q 'Package: ticket-judging'
dpkg -x "$deb" "$work/root"
bin="$work/root/usr/bin"
[ -f "$work/root/usr/share/man/man1/answer_checker.1" ] || [ -f "$work/root/usr/share/man/man1/answer_checker.1.gz" ]
case_dir="$examples/cases/worked"
"$bin/ticket_scorer" <"$case_dir/input" >"$work/output"
cmp "$work/output" "$case_dir/solution"
"$bin/answer_checker" "$case_dir/input" "$work/output" "$case_dir/solution" | tail -n 2 >"$work/verdict"
printf '10\nCorrect solution \n' | cmp - "$work/verdict"
