# Shared by the Debian package tests (sourced, not run): checks that count
# their failures instead of stopping at the first, the package's control
# fields and the files it installs. The sourcing script sets deb first.
failures=0
listing=$(dpkg-deb --contents "$deb")

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# field NAME: the control field's value.
field() {
    dpkg-deb --field "$deb" "$1"
}

# has PATH [MODE]: the package installs PATH (relative to /) owned by root
# with MODE, by default -rw-r--r--.
has() {
    local path=$1 mode=${2:--rw-r--r--}
    # dpkg-deb prints "-rwxr-xr-x root/root SIZE DATE TIME ./usr/...".
    if ! grep -Eq "^${mode}[^ ]* root/root .* \./${path}( |\$)" <<<"$listing"; then
        fail "missing $mode $path"
    fi
}

# end_checks NAME: fails the script if any check did, else says so.
end_checks() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}
