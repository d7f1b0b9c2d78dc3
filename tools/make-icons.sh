#!/usr/bin/env bash
# Draws the program's icon from its own title picture: the headless program replays the title,
# the circles are cut out round and scaled to each hicolor size. Thin rings fade when scaled
# down, so the smaller sizes are brightened in step.
#   tools/make-icons.sh BINARY [OUTDIR]     (default docs/icons; needs ImageMagick)
# Writes OUTDIR/NxN/apps/valounari.png for N in 16 32 48 64 128 256.
set -euo pipefail
binary=${1:?usage: tools/make-icons.sh BINARY [OUTDIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/docs/icons}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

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
done
