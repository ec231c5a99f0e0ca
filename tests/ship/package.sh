#!/bin/sh
# Installs under a fresh prefix and builds the Debian package: both trees
# must hold exactly the files below, no more and no fewer, and the package's
# control fields must name it, its version and its dependency on
# bubblewrap. Then every installed program runs from each tree: the scorer
# and the checker on the bundled example, the judge's --help and --version,
# each adapter called with no arguments (a usage message, a non-zero exit,
# no crash); the judge and the adapters are statically linked. Last lintian
# must find nothing in the package, neither error nor warning (exit 77,
# skipped, where lintian is not installed).
#   package.sh BUILD_DIR EXAMPLES_DIR
set -eu
build=$1 examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the installed tree holds, under the prefix (/usr in the package).
sort >"$work/expected" <<'FILES'
bin/answer_checker
bin/ticket_judge
bin/ticket_scorer
lib/ticket-judging/cms_comparator
lib/ticket-judging/output_validator
lib/ticket-judging/testlib_checker
share/doc/ticket-judging/changelog.Debian.gz
share/doc/ticket-judging/copyright
share/lintian/overrides/ticket-judging
share/man/man1/answer_checker.1.gz
share/man/man1/ticket_judge.1.gz
share/man/man1/ticket_scorer.1.gz
share/man/man7/ticket-judging-adapters.7.gz
FILES

# Every file and link under a tree, as paths relative to it; a folder left
# empty counts too.
listing() {
    (cd "$1" && find . \( -type f -o -type l -o -type d -empty \) | sed 's|^\./||' | LC_ALL=C sort)
}

same_files() {
    if ! LC_ALL=C sort "$work/expected" | cmp -s - "$2"; then
        echo "$1 differs from what is expected (-expected, +installed):"
        LC_ALL=C sort "$work/expected" | diff - "$2" | grep '^[<>]' | sed 's/^</-/; s/^>/+/'
        exit 1
    fi
}

prefix="$work/some prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
listing "$prefix" >"$work/installed"
same_files "cmake --install" "$work/installed"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work/package"/*.deb)
# The package's own list of files, not only what unpacks.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/packaged"
same_files "the package" "$work/packaged"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = ticket-judging ] || { echo "package name: $(field Package)"; exit 1; }
version=$(field Version)
upstream=${version%-*}
case $(field Depends) in
*bubblewrap*) ;;
*) echo "the package does not depend on bubblewrap: Depends: $(field Depends)"; exit 1 ;;
esac
dpkg -x "$deb" "$work/root"

# The programs of one tree run.
#   runs TREE (the prefix's root: bin/, lib/ticket-judging/)
runs() {
    tree=$1
    bin="$tree/bin"
    case_dir="$examples/cases/worked"
    "$bin/ticket_scorer" <"$case_dir/input" >"$work/output"
    cmp "$work/output" "$case_dir/solution"
    "$bin/answer_checker" "$case_dir/input" "$work/output" "$case_dir/solution" | tail -n 2 >"$work/verdict"
    printf '10\nCorrect solution \n' | cmp - "$work/verdict"

    "$bin/ticket_judge" --help >"$work/help" 2>"$work/help_errors" ||
        { echo "$bin/ticket_judge --help: exit $?"; cat "$work/help_errors"; exit 1; }
    grep -qi '^usage: ticket_judge ' "$work/help" || { echo "ticket_judge --help shows no usage line"; exit 1; }
    "$bin/ticket_judge" --version >"$work/version"
    echo "ticket_judge $upstream" | cmp -s - "$work/version" ||
        { echo "ticket_judge --version: '$(cat "$work/version")', not the package's $upstream"; exit 1; }

    for adapter in output_validator testlib_checker cms_comparator; do
        status=0
        "$tree/lib/ticket-judging/$adapter" >"$work/out" 2>"$work/err" </dev/null || status=$?
        # Exit statuses from 128 on are deaths by a signal (a crash).
        if [ "$status" -eq 0 ] || [ "$status" -ge 128 ]; then
            echo "$adapter with no arguments: exit $status"
            exit 1
        fi
        grep -q "usage: $adapter " "$work/err" || { echo "$adapter with no arguments shows no usage:"; cat "$work/err"; exit 1; }
        [ ! -s "$work/out" ] || { echo "$adapter with no arguments writes on standard output"; exit 1; }
    done

    # Static: no program interpreter, so they run from any system root.
    for program in bin/ticket_judge lib/ticket-judging/output_validator lib/ticket-judging/testlib_checker \
        lib/ticket-judging/cms_comparator; do
        if LC_ALL=C readelf --program-headers "$tree/$program" | grep -q 'INTERP'; then
            echo "$program is dynamically linked"
            exit 1
        fi
    done
}
runs "$prefix"
runs "$work/root/usr"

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
