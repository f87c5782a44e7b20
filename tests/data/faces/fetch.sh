#!/bin/sh
# Fetches the face photos listed in annotations.tsv out of the Debian
# packages that carry them and leaves them in CACHE_DIR under their base
# file names. The photos stay out of the repository; only their
# annotations and licences live here.
#
# Usage: fetch.sh CACHE_DIR
set -eu

prog=fetch.sh
tab=$(printf '\t')

die() {
    printf '%s: %s\n' "$prog" "$*" >&2
    exit 1
}

[ $# -eq 1 ] || die "usage: fetch.sh CACHE_DIR"
cache=$1
here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
table=$here/annotations.tsv
[ -f "$table" ] || die "annotations table not found: $table"

mkdir -p -- "$cache"
cache=$(CDPATH='' cd -- "$cache" && pwd)

# The table feeds file names and package names into commands, so each row
# is checked to be plain: a base name, a Debian package name and an
# absolute path that cannot climb out of the unpacked package.
rows=0
missing=
while IFS=$tab read -r name pkg path rest; do
    case $name in '#'*|'') continue ;; esac
    case $name in
        */*|.|..|*.part) die "bad photo name in annotations.tsv: $name" ;;
    esac
    case $pkg in
        [a-z0-9]*) ;;
        *) die "bad package name in annotations.tsv: $pkg" ;;
    esac
    case $pkg in
        *[!a-z0-9+.-]*) die "bad package name in annotations.tsv: $pkg" ;;
    esac
    case $path in
        /*) ;;
        *) die "path in annotations.tsv is not absolute: $path" ;;
    esac
    case /$path/ in
        */../*) die "path in annotations.tsv climbs upwards: $path" ;;
    esac
    rows=$((rows + 1))
    if [ ! -f "$cache/$name" ]; then
        case " $missing " in
            *" $pkg "*) ;;
            *) missing="$missing $pkg" ;;
        esac
    fi
done < "$table"

[ "$rows" -gt 0 ] || die "no photos listed in $table"
if [ -z "$missing" ]; then
    echo "$prog: all $rows photos already in $cache"
    exit 0
fi

work=$(mktemp -d "$cache/fetch.XXXXXX")
part=
cleanup() {
    [ -z "$part" ] || rm -f -- "$part"
    rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

for pkg in $missing; do
    dir=$work/$pkg
    mkdir -- "$dir"
    if ! (cd -- "$dir" && apt-get download "$pkg"); then
        die "cannot download Debian package '$pkg' (apt-get download failed; is it in the configured package sources?)"
    fi
    deb=
    for f in "$dir"/*.deb; do
        if [ -f "$f" ]; then deb=$f; fi
    done
    [ -n "$deb" ] || die "apt-get download left no .deb for package '$pkg'"
    version=$(dpkg-deb -f "$deb" Version)
    dpkg-deb -x "$deb" "$dir/root" || die "cannot unpack $deb"

    while IFS=$tab read -r name rowpkg path rest; do
        case $name in '#'*|'') continue ;; esac
        [ "$rowpkg" = "$pkg" ] || continue
        if [ -f "$cache/$name" ]; then continue; fi
        src=$dir/root$path
        [ -f "$src" ] || die "package $pkg $version has no file $path"
        # Inside this run's own folder, so that runs side by side (tests
        # started in parallel) never share a half-written file.
        part=$work/$name.part
        cp -- "$src" "$part"
        mv -f -- "$part" "$cache/$name"
        part=
        echo "$prog: $name from $pkg $version"
    done < "$table"

    rm -rf -- "$dir"
done
