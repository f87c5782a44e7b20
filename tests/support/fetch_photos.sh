#!/bin/sh
# Fetches two real photos for the tests that drive the face creator: a
# frontal portrait and a profile from the demo album of the Debian package
# kphotoalbum (GPL-2+, see real-photos.md beside this script). The package
# is downloaded and unpacked into the cache folder, never installed.
#
#   fetch_photos.sh CACHE_DIR
#
# Leaves CACHE_DIR/front.jpg and CACHE_DIR/side.jpg; exits non-zero when
# they cannot be had. Nothing is downloaded when both are already there.
set -eu

cache=$1
if [ -s "$cache/front.jpg" ] && [ -s "$cache/side.jpg" ]; then
    exit 0
fi
mkdir -p "$cache/download"
cd "$cache/download"
rm -rf unpacked ./*.deb
apt-get download kphotoalbum >download.log 2>&1
dpkg-deb -x kphotoalbum_*.deb unpacked
cp unpacked/usr/share/kphotoalbum/demo/jesper_2.jpg ../front.jpg.part
cp unpacked/usr/share/kphotoalbum/demo/pool.jpg ../side.jpg.part
mv ../front.jpg.part ../front.jpg
mv ../side.jpg.part ../side.jpg
cd ..
rm -rf download
