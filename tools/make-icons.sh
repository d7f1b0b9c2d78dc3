#!/usr/bin/env bash
# Draws the program's icon from its own title picture: the headless program replays the title,
# the circles are cut out round and scaled to each hicolor size. Thin rings fade when scaled
# down, so the smaller sizes are brightened in step. The scalable icon is the title's circles and
# caption as vectors (tools/make_svg_icon.py), and the 512 x 512 one is drawn from it.
#   tools/make-icons.sh BINARY [OUTDIR]     (default docs/icons; needs ImageMagick, rsvg-convert,
#                                            zopflipng)
# Writes OUTDIR/NxN/apps/valounari.png for N in 16 32 48 64 128 256 512, and
# OUTDIR/scalable/apps/valounari.svg.
set -euo pipefail
binary=${1:?usage: tools/make-icons.sh BINARY [OUTDIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/docs/icons}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
command -v zopflipng >/dev/null || { echo "make-icons.sh: needs zopflipng (Debian: zopfli)" >&2; exit 1; }

# The PNG packed tighter, the same pixels: the page loads the larger sizes.
shrink() {
  zopflipng -q -y -m "$1" "$1" >/dev/null
}

printf 'idle\nsnap %s\n' "$scratch/title.png" >"$scratch/title.keys"
"$binary" --headless --keys "$scratch/title.keys"

# The circles trimmed of the black around them, a little margin, and everything outside the
# outer circle transparent.
convert "$scratch/title.png" -trim +repage -bordercolor black -border 3 "$scratch/square.png"
side=$(identify -format '%w' "$scratch/square.png")
centre=$(awk -v s="$side" 'BEGIN { print (s - 1) / 2 }')
convert "$scratch/square.png" \
  \( -size ${side}x${side} xc:black -fill white -draw "circle $centre,$centre $centre,1" \) \
  -alpha off -compose CopyOpacity -composite "$scratch/round.png"

for size in 16 32 48 64 128 256; do
  gain=$(awk -v s=$size -v side=$side 'BEGIN { g = side / s / 2.2; print (g < 1 ? 1 : g > 4 ? 4 : g) }')
  mkdir -p "$out/${size}x${size}/apps"
  convert "$scratch/round.png" -filter Lanczos -resize ${size}x${size} \
    -channel RGB -evaluate multiply "$gain" +channel -strip "PNG32:$out/${size}x${size}/apps/valounari.png"
  shrink "$out/${size}x${size}/apps/valounari.png"
done

mkdir -p "$out/scalable/apps" "$out/512x512/apps"
convert "$scratch/title.png" -depth 8 "rgb:$scratch/title.rgb"
# shellcheck disable=SC2046  # the width and the height
/usr/bin/python3 "$root/tools/make_svg_icon.py" "$scratch/title.rgb" \
  $(identify -format '%w %h' "$scratch/title.png") "$out/scalable/apps/valounari.svg"
rsvg-convert -w 512 -h 512 "$out/scalable/apps/valounari.svg" -o "$scratch/512.png"
convert "$scratch/512.png" -strip "PNG32:$out/512x512/apps/valounari.png"
shrink "$out/512x512/apps/valounari.png"
