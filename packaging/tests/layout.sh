# shellcheck shell=bash disable=SC2034 # failed is read by the sourcing test
# What an installed Tonerwise consists of, for the tests of the installed tree
# and of the package (sourced by both).

failed=0
fail() {
    echo "$*" >&2
    failed=1
}

# Every file a prefix must hold, relative to it.
expected_files() { # APP_ID SOURCE_DIR
    local id=$1 example
    printf '%s\n' bin/tonerwise share/tonerwise/tonerwise-info.json \
        "share/applications/$id.desktop" \
        "share/icons/hicolor/scalable/apps/$id.svg" \
        "share/icons/hicolor/symbolic/apps/$id-symbolic.svg" \
        "share/metainfo/$id.metainfo.xml" share/man/man1/tonerwise.1 \
        share/doc/tonerwise/copyright
    for example in "$2"/examples/*; do
        echo "share/doc/tonerwise/examples/${example##*/}"
    done
}

check_files() { # PREFIX APP_ID SOURCE_DIR
    local file
    while read -r file; do
        [ -f "$1/$file" ] || fail "missing: $file"
    done < <(expected_files "$2" "$3")
}

# Our own programs are the only executables, never a test; each is passed to
# the command given, if any, as its path and its name under the prefix.
check_programs() { # PREFIX [COMMAND...]
    local prefix=$1 file name
    shift
    while IFS= read -r -d '' file; do
        name=${file#"$prefix"/}
        case $name in
        bin/tonerwise | lib/tonerwise/*.so*) ;;
        *) fail "a program that is not ours: $name" ;;
        esac
        [ $# -eq 0 ] || "$@" "$file" "$name"
    done < <(find "$prefix" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print0)
}
