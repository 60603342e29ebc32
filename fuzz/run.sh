#!/usr/bin/env bash
# Builds the five fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for SECONDS.
#   fuzz/run.sh SECONDS [BUILD_FOLDER]
# Seeds: synthetic images in all six layouts and, where they are present, the
# real images beside the project (cut to 64 KiB), and small images in every
# kind of archive, and DAT files in both formats. Findings are left in the build folder as crash-* files.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
out=${2:-build-fuzz}
mkdir -p "$out"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. -DTAVREL_SOURCE_DIR=\"$PWD\""
analysis="analysis/checksum.cpp analysis/code_tables.cpp analysis/diagnostics.cpp analysis/digests.cpp analysis/image_pass.cpp analysis/info_row.cpp analysis/phrase.cpp analysis/read_only_file.cpp analysis/rom_layout.cpp analysis/utf8.cpp"
report="common/report_writer.cpp common/code_page_932.cpp listing/result_row.cpp"
# shellcheck disable=SC2086
build() {  # two compilers at a time
  clang++ $flags -o "$out/analysis_fuzz" fuzz/analysis_fuzz.cpp $analysis -lisal &
  local a=$!
  clang++ $flags -o "$out/header_fuzz" fuzz/header_fuzz.cpp $analysis $report -lisal &
  local b=$!
  wait $a && wait $b || return 1
  clang++ $flags -o "$out/archive_fuzz" fuzz/archive_fuzz.cpp collections/archive_budget.cpp collections/archive_reader.cpp \
    collections/gzip_stream.cpp collections/zip_members.cpp $analysis -lisal -larchive -ldeflate &
  a=$!
  clang++ $flags -o "$out/dat_fuzz" fuzz/dat_fuzz.cpp collections/chip_layout.cpp collections/dat_clrmamepro.cpp collections/dat_index.cpp \
    collections/dat_reading.cpp collections/dat_smdb.cpp collections/dat_tally.cpp collections/dat_text.cpp collections/dat_xml.cpp \
    collections/archive_budget.cpp collections/archive_reader.cpp collections/gzip_stream.cpp collections/zip_members.cpp \
    $analysis $(pkg-config --cflags --libs libxml-2.0) -lisal -lpugixml -larchive -ldeflate || return 1
  wait $a || return 1
  clang++ $flags -o "$out/zip_fuzz" fuzz/zip_fuzz.cpp collections/archive_budget.cpp collections/zip_members.cpp \
    analysis/read_only_file.cpp analysis/utf8.cpp -lisal -larchive -ldeflate &
  a=$!
  clang++ -std=c++20 -O1 -I. -DTAVREL_SOURCE_DIR=\"$PWD\" -o "$out/make_fixture" tests/make_fixture.cpp \
    tests/rom_fixture.cpp tests/archive_fixture.cpp -larchive -lz &
  b=$!
  wait $a && wait $b
}
# shellcheck disable=SC2086
build || exit 1

seeds=$out/seeds
rm -rf "$seeds" && mkdir -p "$seeds/analysis" "$seeds/header" "$seeds/archive" "$seeds/dat" "$seeds/zip"
printf '<?xml version="1.0"?>\n<datafile>\n<game name="A"><rom name="a.md" size="131072" crc="0a1b2c3d" sha1="00112233445566778899aabbccddeeff00112233"/></game>\n</datafile>\n' > "$seeds/dat/logiqx.xml"
printf '<?xml version="1.0"?>\n<!-- </game> --><mame build="1"><machine name="m"><rom name="r" size="4" crc="12345678" status="nodump"/><rom name="s" size="4" crc="0x1234ABCD"/></machine></mame>\n' > "$seeds/dat/mame.xml"
printf '<?xml version="1.0"?>\n<softwarelist name="md" description="MD">\n<software name="s"><description>S</description><info name="serial" value="T-1"/><part name="cart"><dataarea name="rom" width="16" endianness="big" size="4"><rom name="a" size="2" crc="12345678" offset="0" loadflag="load16_byte"/><rom name="b" size="2" crc="12345679" offset="1" loadflag="load16_byte"/></dataarea></part></software>\n<software name="c"><part name="cart"><dataarea name="rom" size="8"><rom name="c" size="0x4" crc="12345670" offset="0"/><rom size="4" offset="4" loadflag="continue"/></dataarea></part></software>\n</softwarelist>\n' > "$seeds/dat/softwarelist.xml"
printf 'clrmamepro ( name "set" )\ngame (\n\tname "A"\n\trom ( name a.md size 131072 crc 0A1B2C3D sha1 00112233445566778899AABBCCDDEEFF00112233 )\n)\n' > "$seeds/dat/clrmamepro.dat"
"$out/make_fixture" seeds "$seeds/analysis"
"$out/make_fixture" archive-seeds "$seeds/archive.tmp"
# The first byte chooses the name: even for an archive of members, odd for a plain .gz.
for archive in "$seeds"/archive.tmp/*; do
  case $archive in *.gz) first='\001' ;; *) first='\000' ;; esac
  { printf "$first"; cat "$archive"; } > "$seeds/archive/$(basename "$archive")"
done
cp "$seeds"/archive.tmp/*.zip "$seeds/zip/"
rm -rf "$seeds/archive.tmp"
if [ -d ../shared/roms ]; then
  for rom in ../shared/roms/*.bin; do head -c 65536 "$rom" > "$seeds/analysis/real-$(basename "$rom")"; done
fi
for image in "$seeds"/analysis/*; do
  dd if="$image" of="$seeds/header/$(basename "$image")" bs=1 skip=256 count=257 status=none
done

mkdir -p "$out/corpus/analysis" "$out/corpus/header" "$out/corpus/archive" "$out/corpus/dat" "$out/corpus/zip"
run() {
  local target=$1
  (cd "$out" && "./${target}_fuzz" -max_total_time="$seconds" -max_len=70000 -rss_limit_mb=2048 -print_final_stats=1 \
      "corpus/$target" "seeds/$target" 2>&1) | tee "$out/$target.log" | grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY)' || true
}
status=0
for target in analysis header archive dat zip; do
  run "$target" &
done
wait
for target in analysis header archive dat zip; do
  if grep -qE '==[0-9]+==ERROR|deadly signal|SUMMARY: libFuzzer' "$out/$target.log"; then
    echo "FAIL: $target fuzzing found a fault (see $out/$target.log)"
    status=1
  fi
  execs=$(grep -E '^stat::number_of_executed_units' "$out/$target.log" | awk '{print $2}')
  echo "$target: ${execs:-0} executions in ${seconds}s"
done
exit $status
