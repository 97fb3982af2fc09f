#!/usr/bin/env bash
# Rebuilds the images of the web-site skeleton (resources/site) from the
# Tango icon theme (public domain) and plain shapes. Run it by hand after a
# change; the GIF files it writes are kept in the repository.
#   apt-get install tango-icon-theme imagemagick
#   tests/publish/tools/make-site-images.sh
set -euo pipefail
cd "$(dirname "$0")/../../.."
SITE=resources/site
T=/usr/share/icons/Tango

# icon <size> <tango path> <out> : a transparent GIF from one Tango icon.
icon() {
    convert "$T/$1/$2.png" -channel A -threshold 40% +channel -background none "$3"
}
# grey <in> <out> : the greyed form of an image (a disabled button).
grey() {
    convert "$1" -channel RGB -colorspace Gray -fill white -colorize 45% +channel "$2"
}
# lit <in> <out> : the form under the mouse.
lit() {
    convert "$1" -channel RGB -modulate 118,135 +channel "$2"
}
# button <size> <tango path> <dir> <name> : name0.gif, name1.gif, name2.gif.
button() {
    icon "$1" "$2" "$3/${4}1.gif"
    grey "$3/${4}1.gif" "$3/${4}0.gif"
    lit "$3/${4}1.gif" "$3/${4}2.gif"
}
# bar <colour> <out> : a block of colour that the pages stretch into a bar.
bar() {
    convert -size 10x10 "xc:$1" "$2"
}

scheme() { # scheme <name> <band colour> <line colour>
    local s=$SITE/css/$1 band=$2 ink=$3
    mkdir -p "$s/toolbar" "$s/main" "$s/chart" "$s/fchart" "$s/bullets"

    # Toolbar, navigation and icon buttons (0 greyed, 1 normal, 2 under the mouse).
    button 22x22 actions/go-previous "$s/toolbar" back
    button 22x22 actions/go-home "$s/toolbar" main
    button 22x22 actions/view-fullscreen "$s/toolbar" fullscr
    button 22x22 actions/window-new "$s/toolbar" pop
    button 22x22 actions/format-justify-left "$s/toolbar" sortaz
    button 22x22 apps/accessories-calculator "$s/toolbar" sort19
    button 22x22 mimetypes/x-office-document-template "$s/toolbar" sortqs
    button 22x22 places/folder "$s/toolbar" sorttr
    button 22x22 mimetypes/x-office-drawing-template "$s/toolbar" fclist
    button 22x22 mimetypes/x-office-spreadsheet "$s/toolbar" chlist
    button 22x22 mimetypes/x-office-drawing "$s/toolbar" fc
    button 22x22 apps/utilities-system-monitor "$s/toolbar" ch
    button 22x22 mimetypes/x-office-calendar "$s/toolbar" hist
    button 22x22 apps/accessories-text-editor "$s/toolbar" chk
    button 22x22 status/dialog-information "$s/toolbar" info
    button 22x22 apps/help-browser "$s/toolbar" question
    button 22x22 actions/document-print "$s/toolbar" print
    icon 16x16 places/folder "$s/toolbar/folder.gif"
    icon 16x16 actions/go-down "$s/toolbar/droparrow.gif"

    # Status icons, revision views and mail envelopes.
    icon 16x16 mimetypes/application-certificate "$s/main/approved.gif"
    icon 16x16 emblems/emblem-important "$s/main/revised.gif"
    icon 16x16 apps/accessories-text-editor "$s/main/draft.gif"
    icon 22x22 mimetypes/x-office-document "$s/main/origon.gif"
    grey "$s/main/origon.gif" "$s/main/origoff.gif"
    icon 22x22 actions/edit-find-replace "$s/main/revon.gif"
    grey "$s/main/revon.gif" "$s/main/revoff.gif"
    icon 22x22 actions/document-new "$s/main/newon.gif"
    grey "$s/main/newon.gif" "$s/main/newoff.gif"
    icon 16x16 apps/internet-mail "$s/main/envelope.gif"
    convert "$s/main/envelope.gif" -channel RGB -fill '#d01010' -colorize 55% +channel "$s/main/envelopered.gif"

    # The rounded corners and the mark of the dashboard's bands.
    # White outside the curve: the page's background shows round corners on the band.
    convert -size 10x40 xc:white -fill "$band" -draw 'roundrectangle 0,0 29,59 9,9' "$s/main/corner_top_l.gif"
    convert "$s/main/corner_top_l.gif" -flop "$s/main/corner_top_r.gif"
    convert "$s/main/corner_top_l.gif" -flip "$s/main/corner_bot_l.gif"
    convert "$s/main/corner_top_l.gif" -flip -flop "$s/main/corner_bot_r.gif"
    convert -size 10x10 xc:none -fill white -draw 'circle 4.5,4.5 4.5,1' "$s/main/head.gif"

    # Bar colours of the charts: 1 within the critical level, 2 breached.
    local i=1
    for c in '#3c9a3c' '#c83232' '#2e6da4' '#e0a020' '#7a4fa0' '#20a0a0' '#a0522d' '#808080' '#d060a0'; do
        bar "$c" "$s/chart/cht$i.gif"
        i=$((i + 1))
    done

    # Flow-chart connectors, arrows and loop corners.
    local f=$s/fchart
    convert -size 30x30 xc:none -stroke "$ink" -strokewidth 2 -draw 'line 15,0 15,22' \
        -fill "$ink" -draw 'polygon 9,20 21,20 15,29' "$f/darrow.gif"
    convert "$f/darrow.gif" -flip "$f/uarrow.gif"
    convert "$f/darrow.gif" -rotate -90 "$f/rarrow.gif"
    convert "$f/rarrow.gif" -flop "$f/larrow.gif"
    convert -size 30x30 xc:none -stroke "$ink" -strokewidth 2 -draw 'line 15,0 15,29' "$f/dlink.gif"
    cp "$f/dlink.gif" "$f/ulink.gif"
    convert -size 30x30 xc:none -stroke "$ink" -strokewidth 2 -draw 'line 0,15 29,15' "$f/rlink.gif"
    cp "$f/rlink.gif" "$f/llink.gif"
    convert -size 30x30 xc:none -stroke "$ink" -strokewidth 2 -draw 'line 0,15 15,15' -draw 'line 15,15 15,29' "$f/topright.gif"
    convert -size 30x30 xc:none -stroke "$ink" -strokewidth 2 -draw 'line 15,0 15,15' -draw 'line 15,15 0,15' "$f/btmright.gif"
    icon 22x22 mimetypes/x-office-drawing "$f/flowchart.gif"
    icon 22x22 mimetypes/text-x-generic "$f/instruct.gif"
    icon 22x22 mimetypes/x-office-presentation "$f/slides.gif"
    local pair
    for pair in startslide:actions/go-first bkslide:actions/go-previous fwslide:actions/go-next \
                noslide:actions/list-remove yesslide:actions/list-add; do
        icon 22x22 "${pair#*:}" "$f/${pair%%:*}.gif"
        grey "$f/${pair%%:*}.gif" "$f/${pair%%:*}_off.gif"
    done
    icon 22x22 actions/go-down "$f/snext1.gif"
    grey "$f/snext1.gif" "$f/snext0.gif"
    icon 22x22 actions/list-remove "$f/sno1.gif"
    icon 22x22 actions/list-add "$f/syes1.gif"

    convert -size 9x9 xc:none -fill "$band" -draw 'circle 4,4 4,1' "$s/bullets/bullet.gif"
}

scheme corporate '#1f3a5f' '#1f3a5f'
scheme classic '#3c5a3c' '#333333'

# Pictures for the lookup lists (audit states, issue and action types).
mkdir -p "$SITE/grafix"
icon 16x16 status/dialog-information "$SITE/grafix/information.gif"
icon 16x16 status/dialog-warning "$SITE/grafix/warning.gif"
icon 16x16 status/dialog-error "$SITE/grafix/error.gif"
icon 16x16 emblems/emblem-important "$SITE/grafix/important.gif"
icon 16x16 mimetypes/x-office-calendar "$SITE/grafix/calendar.gif"
icon 16x16 apps/system-users "$SITE/grafix/people.gif"
