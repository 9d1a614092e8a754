#!/bin/sh
# Runs chmcmd so that two builds of the same pages give the same file, when SOURCE_DATE_EPOCH
# asks for that: reproducible-chmcmd.sh CHMCMD PROJECT [ARGUMENT...], in the project's folder.
#
# chmcmd takes the time from the kernel itself, not through the C library, so faketime cannot
# reach it, and it stores the absolute path of every page that has a context number
# (#STRINGS), inside the compressed section. It builds that path from the project's path as
# given, without resolving links, so the project is named through /proc/self/cwd: the
# compiler's own view of the folder it runs in, the same name in every build, on every machine
# and for every user, while the files stay in the build's own folder. It runs with an empty
# environment and without address randomisation; the two time fields (the header's and
# #SYSTEM's, milliseconds of the day) are then set to SOURCE_DATE_EPOCH's. (zvn.hhp asks for
# no binary index: chmcmd leaves two bytes of its keyword map unwritten, holding whatever its
# heap held, which differs from one machine to the next; the index is read from zvn.hhk.)
set -eu
chmcmd=$1
project=$2
shift 2

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    exec "$chmcmd" "$@" "$project"
fi

output=$(sed -n 's/^Compiled file=//p' "$project" | tr -d '\r')
case $project in
    /*) echo "reproducible-chmcmd: $project: give the project relative to the folder it is in" >&2; exit 2 ;;
esac
if [ /proc/self/cwd -ef . ]; then
    named=/proc/self/cwd/$project
else
    # Without /proc (a chroot that has not mounted it) the file carries this folder.
    echo "reproducible-chmcmd: /proc is not mounted; the help file will carry $(pwd)" >&2
    named=$project
fi
rm -f "$output"
env -i setarch "$(uname -m)" --addr-no-randomize "$chmcmd" "$@" "$named"

perl -e '
    my ($file, $epoch) = @ARGV;
    my $ms = ($epoch % 86400) * 1000;
    open(my $chm, "+<:raw", $file) or die "$file: $!\n";
    local $/;
    my $bytes = <$chm>;
    substr($bytes, 16, 4) = pack("N", $ms);
    # #SYSTEM opens with its version, 3, and then the time record: code 10, four bytes.
    my $system = index($bytes, pack("V v v", 3, 10, 4));
    substr($bytes, $system + 8, 4) = pack("V", $ms) if $system >= 0;
    seek($chm, 0, 0);
    print $chm $bytes;
    close($chm) or die "$file: $!\n";' "$output" "$SOURCE_DATE_EPOCH"
