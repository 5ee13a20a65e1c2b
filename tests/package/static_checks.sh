# shellcheck shell=bash
# The static checks of the unpacked package, one function a job, called in
# order by check_package.sh, which sets deb, version, arch and the unpacked
# paths first (root, launcher, game, datadir). Later checks read what
# earlier ones set: the changelog (check_changelog) and the AppStream
# lowerings (check_appstream), which lintian needs too.
# shellcheck disable=SC2154 # deb, root and the rest are check_package.sh's

# Expects the package field $1 to match the pattern $2.
expect_field() {
    local name=$1 pattern=$2 value
    value=$(dpkg-deb -f "$deb" "$name")
    [[ $value =~ $pattern ]] || fail "field $name is '$value', expected /$pattern/"
}

# The control fields.
check_metadata() {
    expect_field Package '^cometfall$'
    expect_field Version '^[0-9]+\.[0-9]+\.[0-9]+'
    expect_field Architecture "^${arch}\$"
    expect_field Section '^games$'
    expect_field Priority '^optional$'
    # A name, and an address only where the packager has one to give.
    expect_field Maintainer '^[^<>@]*[^<>@ ]( <[^@>]+@[^>]+>)?$'
    expect_field Description '^[a-z].+'
    # Debian 13 renamed Allegro's runtime libraries in its 64-bit time
    # transition: liballegro5.2t64 where Debian 12 has liballegro5.2.
    expect_field Depends '(^|, )liballegro5\.2(t64)?( |,|$)'
    expect_field Depends '(^|, )liballegro-image5\.2(t64)?( |,|$)'
    expect_field Depends '(^|, )libc6( |,|$)'
    expect_field Depends '(^|, )libx11-6( |,|$)' # the game's own handlers of a lost display
    expect_field Installed-Size '^[0-9]+$'
}

# Exactly these files, owned by root, with sane modes.
check_contents() {
    executables=(./usr/games/cometfall ./usr/lib/games/cometfall/cometfall)
    data=(
        ./usr/share/applications/cometfall.desktop
        "${game_images[@]/#/./usr/share/games/cometfall/}"
        ./usr/share/icons/hicolor/128x128/apps/cometfall.png
        ./usr/share/doc/cometfall/changelog.gz
        ./usr/share/doc/cometfall/copyright
        ./usr/share/man/man6/cometfall.6.gz
        ./usr/share/metainfo/cometfall.metainfo.xml
    )
    dpkg-deb -c "$deb" >"$scratch/contents"
    while read -r mode owner _size _date _time path rest; do
        [[ -z $rest ]] || fail "unexpected entry: $path $rest"
        [[ $owner == root/root ]] || fail "$path is owned by $owner"
        case $mode in
            d*) [[ $mode == drwxr-xr-x ]] || fail "folder $path has mode $mode" ;;
            -*)
                expected=-rw-r--r--
                for exe in "${executables[@]}"; do
                    [[ $path == "$exe" ]] && expected=-rwxr-xr-x
                done
                [[ $mode == "$expected" ]] || fail "$path has mode $mode, expected $expected"
                echo "$path" >>"$scratch/files"
                ;;
            *) fail "$path is neither a folder nor a plain file ($mode)" ;;
        esac
    done <"$scratch/contents"
    printf '%s\n' "${executables[@]}" "${data[@]}" | sort >"$scratch/expected-files"
    sort -o "$scratch/files" "$scratch/files"
    if ! diff -u "$scratch/expected-files" "$scratch/files" >&2; then
        fail "the package does not hold exactly the expected files"
    fi
}

# The command is a script, the game an executable; the images, the icon and
# the desktop entry are as the source has them.
check_installed_files() {
    [[ $(head -n 1 "$launcher") == "#!/bin/bash" ]] || fail "the command is not a bash script"
    bash -n "$launcher" || fail "the command script does not parse"
    file -b "$game" | grep -q '^ELF .*executable' || fail "the game is not an executable: $(file -b "$game")"
    for image in "${game_images[@]}"; do
        cmp -s "$assets_dir/$image" "$datadir/$image" || fail "$image differs from assets/$image"
    done
    cmp -s "$assets_dir/cometfall.png" "$root/usr/share/icons/hicolor/128x128/apps/cometfall.png" ||
        fail "the icon differs from assets/cometfall.png"
    file -b "$root/usr/share/icons/hicolor/128x128/apps/cometfall.png" | grep -q '^PNG image data, 128 x 128,' ||
        fail "the icon is not a 128x128 PNG"

    desktop=$root/usr/share/applications/cometfall.desktop
    for line in '\[Desktop Entry\]' 'Type=Application' 'Name=Cometfall' 'Icon=cometfall' \
        'Categories=Game;ArcadeGame;' 'Exec=.*\<cometfall\>.*'; do
        grep -qx "$line" "$desktop" || fail "the desktop entry has no line /$line/"
    done
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
}

# The manual page: valid, readable by man-db, rendered without warnings,
# with its sections.
check_manual() {
    page=$root/usr/share/man/man6/cometfall.6.gz
    gzip -t "$page" || fail "the manual page is not valid gzip"
    lexgrog "$page" >/dev/null || fail "the manual page has no NAME section that man-db can read"
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err" ||
        fail "man cannot render the page: $(cat "$scratch/man.err")"
    [[ ! -s $scratch/man.err ]] || fail "man warns about the page: $(cat "$scratch/man.err")"
    for text in NAME SYNOPSIS DESCRIPTION OPTIONS CONTROLS OUTPUT 'EXIT STATUS' FILES \
        --help --version WAYLAND_DISPLAY /usr/games/cometfall /usr/lib/games/cometfall/cometfall /usr/share/games/cometfall; do
        grep -qF -- "$text" "$scratch/man.txt" || fail "the rendered page does not mention '$text'"
    done
}

# The machine-readable copyright file.
check_copyright() {
    copyright=$root/usr/share/doc/cometfall/copyright
    [[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "the copyright file is not in the machine-readable format"
    # Every Files paragraph has its Copyright and License, and every licence it
    # names is spelled out in a stand-alone License paragraph.
    awk '
        function end_paragraph() {
            if (files && !(copyright && license)) { print "a Files paragraph without Copyright or License"; bad = 1 }
            if (!files && license && text) defined[license] = 1
            if (files && license) used[license] = 1
            files = copyright = license = text = 0
        }
        /^$/ { end_paragraph(); next }
        /^Files:/ { files = 1 }
        /^Copyright:/ { copyright = 1 }
        /^License:/ { license = $2 }
        /^ / && license { text = 1 }
        END {
            end_paragraph()
            for (name in used) if (!(name in defined)) { print "licence " name " is not spelled out"; bad = 1 }
            exit bad
        }' "$copyright" >"$scratch/copyright.check" || fail "copyright file: $(cat "$scratch/copyright.check")"
    for line in '^Files: \*$' '^Files: assets/\*$' '^Copyright: [0-9]{4}.* The Cometfall developers$' \
        'No licence has been granted for Cometfall yet'; do
        grep -Eq "$line" "$copyright" || fail "the copyright file has no line /$line/"
    done
}

# The changelog begins with this release; sets release_day, its date.
check_changelog() {
    changelog=$root/usr/share/doc/cometfall/changelog.gz
    gzip -t "$changelog" || fail "the changelog is not valid gzip"
    zcat "$changelog" >"$scratch/changelog"
    [[ $(head -n 1 "$scratch/changelog") =~ ^cometfall\ \(${version//./\\.}\)\ [a-z]+\;\ urgency= ]] ||
        fail "the changelog does not begin with this release: $(head -n 1 "$scratch/changelog")"
    release_date=$(sed -n '/^ -- /{s/^ -- .*>  \(.*\)$/\1/p;q}' "$scratch/changelog")
    [[ -n $release_date ]] || fail "the changelog's first entry has no trailer line with a date"
    release_day=$(date -u -d "$release_date" +%F) || fail "the changelog's date '$release_date' is not a date"
}

# The AppStream description; sets overrides, the tags it lowers.
check_appstream() {
    metainfo=$root/usr/share/metainfo/cometfall.metainfo.xml
    # The project has no domain, so the component ID is the plain name
    # "cometfall" rather than a reverse-DNS name; appstreamcli warns about exactly
    # that (cid-desktopapp-is-not-rdns), so that one tag is lowered to a note.
    # AppStream 1.0 (Debian 13) also warns that no homepage is named
    # (url-homepage-missing): the project has none. Debian 12's appstreamcli
    # refuses to lower a tag it does not know, so this one is lowered only where
    # it is raised.
    overrides=cid-desktopapp-is-not-rdns=info
    unlowered=$(appstreamcli validate --no-net "$metainfo" 2>&1 || true)
    [[ $unlowered != *url-homepage-missing* ]] || overrides+=,url-homepage-missing=info
    appstreamcli validate --no-net --pedantic --override="$overrides" "$metainfo" \
        >"$scratch/appstream.log" 2>&1 || fail "appstreamcli rejects the metainfo file: $(cat "$scratch/appstream.log")"
    for element in '<id>cometfall</id>' '<launchable type="desktop-id">cometfall.desktop</launchable>' \
        '<category>ArcadeGame</category>' '<content_rating type="oars-1.1">' '<summary>' '<description>' \
        "<release version=\"$version\" date=\"$release_day\">"; do
        grep -qF -- "$element" "$metainfo" || fail "the metainfo file has no $element"
    done
}

# Adds the lintian tag $1 to those lowered, where the installed lintian knows it.
lower_if_known() {
    if lintian-explain-tags "$1" >/dev/null 2>&1; then
        lowered+=("$1")
    else
        note "lintian does not know $1: not lowered"
    fi
}

check_lintian() {
    # The project has no address of its own: unless the packager gave one, the
    # Maintainer field names no address (lintian: malformed-contact), and the
    # changelog's trailer, whose format wants one, leaves it empty as "<>"
    # (lintian: bogus-mail-host-in-debian-changelog). Exactly these two tags are
    # lowered, only while that is so, and only where the installed lintian knows
    # the tag: it refuses to suppress one it does not know (Debian testing's
    # lintian no longer has malformed-contact).
    lowered=()
    [[ $(dpkg-deb -f "$deb" Maintainer) == *'<'* ]] || lower_if_known malformed-contact
    if grep -q '^ -- [^<]*<>  ' "$scratch/changelog"; then
        lower_if_known bogus-mail-host-in-debian-changelog
    fi
    # Debian 13's lintian runs appstreamcli validate-tree without the lowerings
    # above and reports any warning as appstream-metadata-validation-failed. The
    # description was validated above; lintian's tag is lowered only when the
    # tree fails solely on the tags lowered there (and where lintian knows it).
    if ! appstreamcli validate-tree --no-net "$root" >/dev/null 2>&1 &&
        appstreamcli validate-tree --no-net --override="$overrides" "$root" >/dev/null 2>&1; then
        lower_if_known appstream-metadata-validation-failed
    fi
    lintian_options=(--fail-on "error,warning" --display-info)
    if ((${#lowered[@]} > 0)); then
        lintian_options+=(--suppress-tags "$(IFS=,; echo "${lowered[*]}")")
    fi
    lintian "${lintian_options[@]}" "$deb" >"$scratch/lintian.log" 2>&1 ||
        fail "lintian finds errors or warnings: $(grep -v 'root privileges' "$scratch/lintian.log")"
    ! grep -q 'hardening-' "$scratch/lintian.log" ||
        fail "lintian finds the game unhardened: $(grep 'hardening-' "$scratch/lintian.log")"
}

# The hardening of the game (hardening_probe.sh, as the portable build's test
# runs it) and its compile command.
check_hardening() {
    "$(dirname "${BASH_SOURCE[0]}")/hardening_probe.sh" "$root/usr/lib/games/cometfall/cometfall" "$arch" \
        >"$scratch/hardening.log" 2>&1 || fail "hardening: $(cat "$scratch/hardening.log")"
    # Stack-clash protection only shows in functions with large frames, which
    # the game has none of: its compile commands must carry the flag.
    compile_command=$(awk '/"command":/ { command = $0 } /"file":.*\/src\/shell\/main\.cpp"/ { print command }' \
        "$build_dir/compile_commands.json")
    for flag in -fstack-clash-protection -fcf-protection -fstack-protector-strong -D_FORTIFY_SOURCE; do
        [[ $compile_command == *" $flag"* ]] || fail "the game is compiled without $flag"
    done
}
