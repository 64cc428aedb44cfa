#!/usr/bin/env bash
# The Windows host writes the same viewer page as the native one, byte for byte.
# usage: same_page.sh NATIVE_VIZMORA WINE_RUNNER VIZMORA_COM CORPUS_DIR SCRATCH_DIR
set -euo pipefail
native=$1 runner=$2 exe=$3 corpus=$4 scratch=$5
mkdir -p "$scratch"
movies=(
  npm/mediaelement@4.2.16/build/mediaelement-flash-video-mdash.swf
  ruffle/swf/tests/swfs/lzma.swf
  edge/edge_nested_sprites_depth3_v6.swf
  freehep/fh_shapes_v7_550x400.swf
  freehep/fh_fonts_v6.swf
  ruffle/tests/tests/swfs/from_gnash/actionscript.all/Number-v6/test.swf
)
failed=0
for movie in "${movies[@]}"; do
  name=$(echo "$movie" | tr '/@' '__')
  "$native" --html "$corpus/$movie" -o "$scratch/$name.linux.html"
  "$runner" "$exe" --html "Z:$corpus/$movie" -o "Z:$scratch/$name.windows.html"
  if cmp "$scratch/$name.linux.html" "$scratch/$name.windows.html"; then
    echo "same page: $movie"
  else
    echo "DIFFERENT page: $movie"
    failed=1
  fi
done
# Standard output carries the same bytes: no line ends are translated.
"$runner" "$exe" --html "Z:$corpus/${movies[1]}" >"$scratch/stdout.windows.html"
if cmp "$scratch/$(echo "${movies[1]}" | tr '/@' '__').linux.html" "$scratch/stdout.windows.html"; then
  echo "same page on standard output"
else
  echo "DIFFERENT page on standard output"
  failed=1
fi
exit $failed
