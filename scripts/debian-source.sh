# Sourced by the scripts that build libraries from Debian's source packages (build-web, build-bullet).

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# debian_source DIR PACKAGE...: downloads and unpacks the source packages into DIR. The apt lists
# get a temporary deb-src entry for the download, removed afterwards whatever happens.
debian_source() {
    local dir=$1 rc=0
    shift
    local list=/etc/apt/sources.list.d/hopline-src.sources deb822=/etc/apt/sources.list.d/debian.sources
    [ -f "$deb822" ] || list=/etc/apt/sources.list.d/hopline-src.list
    mkdir -p "$dir"
    trap 'as_root rm -f '"$list"'; as_root apt-get update -qq || true' EXIT
    if [ -f "$deb822" ]; then
        sed -e 's/^Types: deb$/Types: deb-src/' "$deb822"
    else  # the one-line format
        grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | sed 's/^deb /deb-src /'
    fi | as_root tee "$list" >/dev/null || rc=1
    [ $rc -eq 0 ] && as_root apt-get update -qq && (cd "$dir" && apt-get source --download-only -qq "$@") || rc=1
    as_root rm -f "$list"
    as_root apt-get update -qq || true
    trap - EXIT
    [ $rc -eq 0 ] || return 1
    (cd "$dir" && for d in *.dsc; do dpkg-source -q -x "$d" >/dev/null; done)
}

# debian_source_dir DIR NAME: the folder the source package NAME was unpacked into.
debian_source_dir() {
    find "$1" -maxdepth 1 -type d -name "$2-[0-9]*" | head -1
}
