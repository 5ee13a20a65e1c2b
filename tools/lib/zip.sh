# shellcheck shell=bash
# The one way the packages' zips are written.

# A zip that is the same bytes from the same files: the named paths under
# FOLDER (files, and folders walked), sorted by name, each with the time
# EPOCH (source_date_epoch; no earlier than 1980, where zip's times begin) and
# mode 0644, at the best compression:
#   write_zip EPOCH FOLDER ZIP PATH...
write_zip() {
    local epoch=$1 folder=$2 zip=$3
    shift 3
    python3 - "$folder" "$zip" "$epoch" "$@" <<'PYTHON'
import os, sys, time, zipfile
folder, target, epoch, paths = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
stamp = time.gmtime(max(epoch, 315532800))[:6]
names = []
for path in paths:
    if os.path.isdir(os.path.join(folder, path)):
        for top, _, files in os.walk(os.path.join(folder, path)):
            names += [os.path.relpath(os.path.join(top, f), folder) for f in files]
    else:
        names.append(os.path.normpath(path))
with zipfile.ZipFile(target + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sorted(names):
        entry = zipfile.ZipInfo(name, stamp)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o100644 << 16
        with open(os.path.join(folder, name), "rb") as data:
            archive.writestr(entry, data.read(), compresslevel=9)
os.replace(target + ".part", target)
PYTHON
}
