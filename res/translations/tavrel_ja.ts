<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DatReading</name>
    <message>
        <source>a chip of no bytes</source>
        <translation>0 バイトのチップ</translation>
    </message>
    <message>
        <source>a chip past 1 TiB</source>
        <translation>1 TiB を越えるチップ</translation>
    </message>
    <message>
        <source>a chip of swapped words at an odd offset or of an odd size</source>
        <translation>奇数オフセットまたは奇数サイズの、ワードを入れ替えたチップ</translation>
    </message>
    <message>
        <source>an 8-bit chip without the chip beside it</source>
        <translation>隣のチップのない 8 ビットのチップ</translation>
    </message>
    <message>
        <source>chips that overlap</source>
        <translation>重なり合うチップ</translation>
    </message>
    <message>
        <source>bytes that no chip fills</source>
        <translation>どのチップも埋めないバイト</translation>
    </message>
    <message>
        <source>no chip</source>
        <translation>チップがない</translation>
    </message>
    <message>
        <source>unbalanced &quot;(&quot;: this block is not closed</source>
        <translation>対応しない &quot;(&quot;: このブロックが閉じていない</translation>
    </message>
    <message>
        <source>unterminated quoted text</source>
        <translation>引用符が閉じていない文字列</translation>
    </message>
    <message>
        <source>unbalanced &quot;)&quot;</source>
        <translation>対応しない &quot;)&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; where a name belongs</source>
        <translation>名前があるべき所に &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; without a value</source>
        <translation>値のない &quot;%1&quot;</translation>
    </message>
    <message>
        <source>blocks nested too deep</source>
        <translation>ブロックの入れ子が深すぎる</translation>
    </message>
    <message>
        <source>not read: out of memory</source>
        <translation>読み込めません: メモリ不足</translation>
    </message>
    <message>
        <source>1 game</source>
        <translation>1 件のゲーム</translation>
    </message>
    <message>
        <source>%1 games</source>
        <translation>%1 件のゲーム</translation>
    </message>
    <message>
        <source>no game in this DAT</source>
        <translation>この DAT にはゲームがない</translation>
    </message>
    <message>
        <source>no game has a size and a checksum (%1 read)</source>
        <translation>サイズとチェックサムのあるゲームがない（%1 を読んだ）</translation>
    </message>
    <message>
        <source>no game has a size and a checksum (%1 read; %2 of them chips that cannot be matched)</source>
        <translation>サイズとチェックサムのあるゲームがない（%1 を読んだ。うち %2 件は照合できないチップ）</translation>
    </message>
    <message>
        <source>%1, and 1 more game left out for the same reason</source>
        <translation>%1、ほか 1 件のゲームも同じ理由で除外</translation>
    </message>
    <message>
        <source>%1, and %2 more games left out for the same reason</source>
        <translation>%1、ほか %2 件のゲームも同じ理由で除外</translation>
    </message>
    <message>
        <source>no .dat or .xml file in this archive</source>
        <translation>このアーカイブには .dat も .xml ファイルもない</translation>
    </message>
    <message>
        <source>larger than 256 MiB</source>
        <translation>256 MiB を越える</translation>
    </message>
    <message>
        <source>read error</source>
        <translation>読み込みエラー</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではない</translation>
    </message>
    <message>
        <source>rom without a size</source>
        <translation>サイズのない ROM</translation>
    </message>
    <message>
        <source>bad size &quot;%1&quot;</source>
        <translation>不正なサイズ &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad crc &quot;%1&quot;</source>
        <translation>不正な crc &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad sha1 &quot;%1&quot;</source>
        <translation>不正な sha1 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>not a line of an SMDB list (&quot;sha256&lt;TAB&gt;path&lt;TAB&gt;sha1&lt;TAB&gt;md5&lt;TAB&gt;crc32[&lt;TAB&gt;size]&quot;; left out)</source>
        <translation>SMDB リストの行ではない（&quot;sha256&lt;TAB&gt;path&lt;TAB&gt;sha1&lt;TAB&gt;md5&lt;TAB&gt;crc32[&lt;TAB&gt;size]&quot;。除外）</translation>
    </message>
    <message>
        <source>the declared encoding &quot;%1&quot; is not supported</source>
        <translation>宣言された文字コード &quot;%1&quot; には対応していない</translation>
    </message>
    <message>
        <source>not %1 text: the byte at offset %2 begins no character of it</source>
        <translation>%1 の文字列ではない: オフセット %2 のバイトはその文字の始まりではない</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>メモリ不足</translation>
    </message>
    <message>
        <source>the document type declares the entity &quot;%1&quot;; DATs with entities are not read</source>
        <translation>文書型がエンティティ &quot;%1&quot; を宣言している。エンティティのある DAT は読み込まない</translation>
    </message>
    <message>
        <source>the text ends inside &lt;%1&gt;, which is not closed (not well-formed XML)</source>
        <translation>閉じていない &lt;%1&gt; の中で文書が終わる（整形式の XML ではない）</translation>
    </message>
    <message>
        <source>%1 (no entity is read from outside a DAT)</source>
        <translation>%1（DAT の外からエンティティは読み込まない）</translation>
    </message>
    <message>
        <source>%1 (not well-formed XML)</source>
        <translation>%1（整形式の XML ではない）</translation>
    </message>
    <message>
        <source>not a DAT file: &lt;%1&gt; is none of &lt;datafile&gt;, &lt;mame&gt;, &lt;softwarelist&gt; and &lt;softwarelists&gt;</source>
        <translation>DAT ファイルではない: &lt;%1&gt; は &lt;datafile&gt;、&lt;mame&gt;、&lt;softwarelist&gt;、&lt;softwarelists&gt; のどれでもない</translation>
    </message>
    <message>
        <source>more than one ROM area</source>
        <translation>ROM 領域が 2 つ以上ある</translation>
    </message>
    <message>
        <source>a chip loaded with &quot;%1&quot;</source>
        <translation>&quot;%1&quot; で読み込まれるチップ</translation>
    </message>
    <message>
        <source>a chip loaded with &quot;%1&quot; in an area not of big-endian 16-bit words</source>
        <translation>ビッグエンディアンの 16 ビットワードでない領域に &quot;%1&quot; で読み込まれるチップ</translation>
    </message>
    <message>
        <source>a chip never dumped</source>
        <translation>ダンプされていないチップ</translation>
    </message>
    <message>
        <source>software &quot;%1&quot; (%2) cannot be matched: %3 (game left out)</source>
        <translation>ソフトウェア &quot;%1&quot;（%2）は照合できない: %3（ゲームを除外）</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>not a DAT file</source>
        <translation>DAT ファイルではない</translation>
    </message>
    <message>
        <source>%1%2 (game &quot;%3&quot; left out)</source>
        <translation>%1%2（ゲーム &quot;%3&quot; を除外）</translation>
    </message>
    <message>
        <source>more than %1 roms</source>
        <translation>%1 個を越える ROM</translation>
    </message>
    <message>
        <source>bad md5 &quot;%1&quot;</source>
        <translation>不正な md5 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1; the first left out: %2</source>
        <translation>%1。最初に除外されたゲーム: %2</translation>
    </message>
    <message>
        <source>the document type gives the attribute &quot;%1&quot; a default of %2 bytes; DATs with defaults of more than %3 bytes, or %4 in all, are not read</source>
        <translation>文書型が属性 &quot;%1&quot; に %2 バイトの既定値を与えている。既定値が %3 バイトを超える、または合計 %4 バイトを超える DAT は読み込まない</translation>
    </message>
    <message>
        <source>elements nested more than %1 deep</source>
        <translation>要素の入れ子が %1 段を超える</translation>
    </message>
    <message>
        <source>a chip at the offset &quot;%1&quot;, which is no number</source>
        <translation>オフセット &quot;%1&quot; が数値でないチップ</translation>
    </message>
    <message>
        <source>a chip without a size</source>
        <translation>サイズのないチップ</translation>
    </message>
    <message>
        <source>%1, and %2 more games left out for other reasons</source>
        <translation>%1、ほか %2 件のゲームもほかの理由で除外</translation>
    </message>
</context>
<context>
    <name>HeaderExplanation</name>
    <message>
        <source>%1, %2</source>
        <translation>%1、%2</translation>
    </message>
    <message>
        <source>file offset %1</source>
        <translation>ファイルオフセット %1</translation>
    </message>
    <message>
        <source>file offsets %1 (its bytes at even ROM offsets) and %2 (odd)</source>
        <translation>ファイルオフセット %1（偶数 ROM オフセットのバイト）と %2（奇数）</translation>
    </message>
    <message>
        <source>write %1 at ROM offset %2</source>
        <translation>ROM オフセット %2 に %1 を書き込む</translation>
    </message>
    <message>
        <source>write %1 (%2) at ROM offset %3</source>
        <translation>ROM オフセット %3 に %1（%2）を書き込む</translation>
    </message>
    <message>
        <source>%1 (file offset %2 in this layout)</source>
        <translation>%1（この形式ではファイルオフセット %2）</translation>
    </message>
    <message>
        <source>%1 at file offset %2</source>
        <translation>ファイルオフセット %2 に %1</translation>
    </message>
    <message>
        <source>%1; this layout splits them: %2</source>
        <translation>%1。この形式ではバイトが分かれる: %2</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 バイト</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 バイト</translation>
    </message>
    <message>
        <source>the program is followed by %1 bytes of %2 from ROM offset %3 to the end</source>
        <translation>プログラムの後、ROM オフセット %3 から末尾まで %2 が %1 バイト続く</translation>
    </message>
    <message>
        <source>byte %1 at ROM offset %2 is not code page 932 text</source>
        <translation>ROM オフセット %2 のバイト %1 はコードページ 932 の文字ではない</translation>
    </message>
    <message>
        <source>write ASCII or Shift-JIS text there, padded with spaces (20) to the field&apos;s end</source>
        <translation>そこに ASCII か Shift-JIS の文字を書き、フィールドの終わりまでスペース (20) で埋める</translation>
    </message>
    <message>
        <source>%1; a 32X image: its second header, &quot;MARS CHECK MODE&quot; at ROM offset 0x3C0, follows</source>
        <translation>%1。32X のイメージ: ROM オフセット 0x3C0 の &quot;MARS CHECK MODE&quot; から 2 つ目のヘッダーが続く</translation>
    </message>
    <message>
        <source>32X module</source>
        <translation>32X モジュール</translation>
    </message>
    <message>
        <source>the 32X module name is not &quot;MARS CHECK MODE &quot;, which the 32X&apos;s security code compares</source>
        <translation>32X のモジュール名が、32X のセキュリティコードが照合する &quot;MARS CHECK MODE &quot; ではない</translation>
    </message>
    <message>
        <source>32X program</source>
        <translation>32X プログラム</translation>
    </message>
    <message>
        <source>ROM offset %1, to SDRAM offset %2 (address %3), %4</source>
        <translation>ROM オフセット %1 から SDRAM オフセット %2（アドレス %3）へ、%4</translation>
    </message>
    <message>
        <source>write the program&apos;s ROM offset, SDRAM offset and size at ROM offset 0x3D4 as the linker places them</source>
        <translation>リンカが配置したとおりに、プログラムの ROM オフセット、SDRAM オフセット、サイズを ROM オフセット 0x3D4 に書き込む</translation>
    </message>
    <message>
        <source>the SH-2 program&apos;s size is 0: nothing is copied to SDRAM</source>
        <translation>SH-2 プログラムのサイズが 0: SDRAM に何もコピーされない</translation>
    </message>
    <message>
        <source>the SH-2 program, %1 from ROM offset %2, runs past the image&apos;s end (its last byte is at %3)</source>
        <translation>ROM オフセット %2 からの SH-2 プログラム（%1）がイメージの終わりを越える（イメージの最後のバイトは %3）</translation>
    </message>
    <message>
        <source>the SH-2 program, %1 copied to SDRAM offset %2, does not fit the 256 KiB SDRAM</source>
        <translation>SDRAM オフセット %2 にコピーされる SH-2 プログラム（%1）が 256 KiB の SDRAM に収まらない</translation>
    </message>
    <message>
        <source>32X entry points</source>
        <translation>32X エントリポイント</translation>
    </message>
    <message>
        <source>the master SH-2&apos;s entry point</source>
        <translation>マスター SH-2 のエントリポイント</translation>
    </message>
    <message>
        <source>the slave SH-2&apos;s entry point</source>
        <translation>スレーブ SH-2 のエントリポイント</translation>
    </message>
    <message>
        <source>32X vector bases</source>
        <translation>32X ベクタベース</translation>
    </message>
    <message>
        <source>the master SH-2&apos;s vector base</source>
        <translation>マスター SH-2 のベクタベース</translation>
    </message>
    <message>
        <source>the slave SH-2&apos;s vector base</source>
        <translation>スレーブ SH-2 のベクタベース</translation>
    </message>
    <message>
        <source>master %1, slave %2</source>
        <translation>マスター %1、スレーブ %2</translation>
    </message>
    <message>
        <source>%1, %2, is outside the SDRAM (0x06000000 to 0x0603FFFF, or 0x26000000 to 0x2603FFFF through the cache)</source>
        <translation>%1 %2 が SDRAM（0x06000000～0x0603FFFF、キャッシュを通さない場合は 0x26000000～0x2603FFFF）の外にある</translation>
    </message>
    <message>
        <source>write an address in the SDRAM the program is copied to, as the linker places it</source>
        <translation>リンカが配置したとおりに、プログラムのコピー先の SDRAM 内のアドレスを書き込む</translation>
    </message>
    <message>
        <source>the file&apos;s last %1 are not a whole 16 KiB SMD block and are not part of the image</source>
        <translation>ファイルの最後の %1 は 16 KiB の SMD ブロックに満たず、イメージに含まれない</translation>
    </message>
    <message>
        <source>the file&apos;s last byte lies outside both MD halves and is not part of the image</source>
        <translation>ファイルの最後のバイトは MD の両半分の外にあり、イメージに含まれない</translation>
    </message>
    <message>
        <source>&quot;SEGA&quot; in the system text at file offset 0x100: a plain image</source>
        <translation>ファイルオフセット 0x100 のシステム名に &quot;SEGA&quot;: プレーンなイメージ</translation>
    </message>
    <message>
        <source>&quot;SEGA&quot; in the system text at file offset 0x300: a plain image after a 512-byte copier header</source>
        <translation>ファイルオフセット 0x300 のシステム名に &quot;SEGA&quot;: 512 バイトのコピー機ヘッダーの後のプレーンなイメージ</translation>
    </message>
    <message>
        <source>&quot;SEGA&quot; in the system text rebuilt from the first 16 KiB SMD block at file offset 0x0 (ROM offset 0x100 from file offsets %1 and %2)</source>
        <translation>ファイルオフセット 0x0 の最初の 16 KiB SMD ブロックから組み立てたシステム名に &quot;SEGA&quot;（ROM オフセット 0x100 はファイルオフセット %1 と %2 から）</translation>
    </message>
    <message>
        <source>&quot;SEGA&quot; in the system text rebuilt from the first 16 KiB SMD block at file offset 0x200 (ROM offset 0x100 from file offsets %1 and %2), after a 512-byte copier header</source>
        <translation>ファイルオフセット 0x200 の最初の 16 KiB SMD ブロックから組み立てたシステム名に &quot;SEGA&quot;（ROM オフセット 0x100 はファイルオフセット %1 と %2 から）、512 バイトのコピー機ヘッダーの後</translation>
    </message>
    <message>
        <source>&quot;SEGA&quot; in the system text rebuilt from the two MD halves (ROM offset 0x100 from file offsets %1 and %2)</source>
        <translation>MD の 2 つの半分から組み立てたシステム名に &quot;SEGA&quot;（ROM オフセット 0x100 はファイルオフセット %1 と %2 から）</translation>
    </message>
    <message>
        <source>&quot;SEGA&quot; in the system text rebuilt from the two MD halves (ROM offset 0x100 from file offsets %1 and %2), after a 512-byte copier header</source>
        <translation>MD の 2 つの半分から組み立てたシステム名に &quot;SEGA&quot;（ROM オフセット 0x100 はファイルオフセット %1 と %2 から）、512 バイトのコピー機ヘッダーの後</translation>
    </message>
    <message>
        <source>the console&apos;s boot ROM looks for &quot;SEGA&quot; at ROM offset 0x100 (or &quot; SEGA&quot; at 0x101) and finds %1: a console with that check does not start the game</source>
        <translation>本体のブート ROM は ROM オフセット 0x100 に &quot;SEGA&quot;（または 0x101 に &quot; SEGA&quot;）を探すが、そこにあるのは %1: この検査をする本体ではゲームが起動しない</translation>
    </message>
    <message>
        <source>the system name %1 is none of the machines&apos; own (&quot;SEGA MEGA DRIVE&quot;, &quot;SEGA GENESIS&quot;, &quot;SEGA 32X&quot;, &quot;SEGA SSF&quot;); the console checks only &quot;SEGA&quot;, so the game starts</source>
        <translation>システム名 %1 は本体自身の名前（&quot;SEGA MEGA DRIVE&quot;、&quot;SEGA GENESIS&quot;、&quot;SEGA 32X&quot;、&quot;SEGA SSF&quot;）のどれでもない。本体が調べるのは &quot;SEGA&quot; だけなので、ゲームは起動する</translation>
    </message>
    <message>
        <source>the product type is none that the list knows</source>
        <translation>製品種別が一覧にない</translation>
    </message>
    <message>
        <source>&quot;GM&quot;, a game</source>
        <translation>&quot;GM&quot;、ゲーム</translation>
    </message>
    <message>
        <source>the serial %1 is a placeholder: DATs and tools cannot tell the game by it</source>
        <translation>シリアル %1 は仮の値: DAT やツールはこれでゲームを見分けられない</translation>
    </message>
    <message>
        <source>write a serial of your own there (letters and digits, then &quot;-&quot; and a two-digit revision)</source>
        <translation>そこに独自のシリアルを書き込む（英数字、続けて &quot;-&quot; と 2 桁の版数）</translation>
    </message>
    <message>
        <source>in this layout sums only whole 16 KiB stretches</source>
        <translation>この形式では 16 KiB 単位の部分だけを合計する</translation>
    </message>
    <message>
        <source>leaves a lone last byte out</source>
        <translation>最後の半端な 1 バイトを除いて合計する</translation>
    </message>
    <message>
        <source>stored %1, computed %2 (the sum of the 16-bit words from ROM offset 0x200 to the end of the image as it runs)</source>
        <translation>格納値 %1、計算値 %2（ROM オフセット 0x200 から実行時のイメージの終わりまでの 16 ビットワードの合計）</translation>
    </message>
    <message>
        <source>%1; the CheckSum column, which %2, computes %3: the fix follows the image as the console and the game sum it</source>
        <translation>%1。CheckSum 列（%2）の計算値は %3 だが、修正は本体とゲームが合計するとおりのイメージに従う</translation>
    </message>
    <message>
        <source>the stored checksum is the console&apos;s (the image as it runs sums to %1); the CheckSum column, which %2, computes %3 and reads Bad</source>
        <translation>格納されたチェックサムは本体のもの（実行時のイメージの合計は %1）。CheckSum 列（%2）の計算値は %3 で、Bad と表示される</translation>
    </message>
    <message>
        <source>the image is an odd size: its last byte, at ROM offset %1, is summed as the high byte of a word whose low byte is 0x00, as once padded with one 0x00 byte</source>
        <translation>イメージが奇数サイズ: ROM オフセット %1 の最後のバイトは、0x00 を 1 バイト補ったものとして、下位バイトが 0x00 のワードの上位バイトとして合計される</translation>
    </message>
    <message>
        <source>this header is SGDK&apos;s default (&quot;JD&quot; devices, a placeholder serial or its sample titles): SGDK writes it from src/boot/rom_head.c on every build, so a lasting fix goes there; its &quot;D&quot; device is not counted as a fault</source>
        <translation>このヘッダーは SGDK の既定のもの（&quot;JD&quot; デバイス、仮のシリアルまたはサンプルのタイトル）: SGDK はビルドのたびに src/boot/rom_head.c から書き込むので、残る修正はそちらで行う。その &quot;D&quot; デバイスは誤りとして数えない</translation>
    </message>
    <message>
        <source>a device letter is none that the list knows</source>
        <translation>一覧にないデバイス文字がある</translation>
    </message>
    <message>
        <source>write known letters, padded with spaces: %1</source>
        <translation>既知の文字を書き、スペースで埋める: %1</translation>
    </message>
    <message>
        <source>start %1, end %2</source>
        <translation>開始 %1、終了 %2</translation>
    </message>
    <message>
        <source>the ROM start is %1; a cartridge&apos;s ROM starts at 0</source>
        <translation>ROM の開始が %1。カートリッジの ROM は 0 から始まる</translation>
    </message>
    <message>
        <source>the image is %1, an odd size: a cartridge holds whole 16-bit words, and the console reads a word at its last address</source>
        <translation>イメージが %1 の奇数サイズ: カートリッジは 16 ビットワード単位で保持し、本体は最後のアドレスでワードを読む</translation>
    </message>
    <message>
        <source>append one byte 00 at file offset %1, which makes the image %2</source>
        <translation>ファイルオフセット %1 に 1 バイトの 00 を追加する（イメージは %2 になる）</translation>
    </message>
    <message>
        <source>the image is %1: without a mapper the console addresses only 4 MiB of ROM (0x000000 to 0x3FFFFF), and the system name does not ask for one</source>
        <translation>イメージが %1: マッパーなしで本体が扱える ROM は 4 MiB（0x000000～0x3FFFFF）だけだが、システム名はマッパーを求めていない</translation>
    </message>
    <message>
        <source>keep the program within 4 MiB, or, if the game switches banks with the SSF mapper, write &quot;SEGA SSF&quot; at the start of the system name (ROM offset 0x100)</source>
        <translation>プログラムを 4 MiB 以内に収める。ゲームが SSF マッパーでバンクを切り替えるなら、システム名の先頭（ROM オフセット 0x100）に &quot;SEGA SSF&quot; を書き込む</translation>
    </message>
    <message>
        <source>the ROM end 0x003FFFFF is the 4 MiB window the console sees; the SSF mapper switches the rest of the image into it</source>
        <translation>ROM の終了 0x003FFFFF は本体から見える 4 MiB の窓。SSF マッパーがイメージの残りをそこへ切り替える</translation>
    </message>
    <message>
        <source>the header declares %1 more than the image holds</source>
        <translation>ヘッダーはイメージより %1 多く宣言している</translation>
    </message>
    <message>
        <source>the header leaves the last %1 out</source>
        <translation>ヘッダーは最後の %1 を含めていない</translation>
    </message>
    <message>
        <source>the ROM end is %1; the image&apos;s last byte is at %2 once it is padded to an even size (%3)</source>
        <translation>ROM の終了が %1。偶数サイズに補うとイメージの最後のバイトは %2（%3）</translation>
    </message>
    <message>
        <source>the ROM end is %1; the image&apos;s last byte is at %2 (%3)</source>
        <translation>ROM の終了が %1。イメージの最後のバイトは %2（%3）</translation>
    </message>
    <message>
        <source>%1, the image&apos;s last byte</source>
        <translation>%1、イメージの最後のバイト</translation>
    </message>
    <message>
        <source>the RAM range %1 to %2 is not within the console&apos;s work RAM, 0x00FF0000 to 0x00FFFFFF</source>
        <translation>RAM の範囲 %1～%2 が本体のワーク RAM（0x00FF0000～0x00FFFFFF）の中にない</translation>
    </message>
    <message>
        <source>%1 to %2 is the work RAM, %3 to %4, as the console&apos;s 24-bit address bus sees it (the top byte is not decoded)</source>
        <translation>%1～%2 は、本体の 24 ビットアドレスバスから見るとワーク RAM の %3～%4（最上位バイトはデコードされない）</translation>
    </message>
    <message>
        <source>the SRAM block starts with %1 (%2), not &quot;RA&quot;</source>
        <translation>SRAM ブロックが &quot;RA&quot; ではなく %1（%2）で始まる</translation>
    </message>
    <message>
        <source>%1 for a cartridge with SRAM, or 12 spaces (20) there for none</source>
        <translation>SRAM のあるカートリッジなら %1。ないならそこにスペース (20) を 12 個書き込む</translation>
    </message>
    <message>
        <source>&quot;RA&quot;, battery-backed SRAM on odd addresses, 8 KiB from 0x200001</source>
        <translation>&quot;RA&quot;、奇数アドレスのバッテリーバックアップ SRAM、0x200001 から 8 KiB</translation>
    </message>
    <message>
        <source>&quot;RA&quot;, type %1, %2, start %3, end %4</source>
        <translation>&quot;RA&quot;、種別 %1、%2、開始 %3、終了 %4</translation>
    </message>
    <message>
        <source>the SRAM type byte %1 is none of F8, F0, E0 (backed up) or B8, B0, A0</source>
        <translation>SRAM の種別バイト %1 が F8、F0、E0（バックアップあり）、B8、B0、A0 のどれでもない</translation>
    </message>
    <message>
        <source>%1 for battery-backed SRAM on odd addresses, as most games have</source>
        <translation>多くのゲームと同じ奇数アドレスのバッテリーバックアップ SRAM なら %1</translation>
    </message>
    <message>
        <source>backed up (kept when the console is off)</source>
        <translation>バックアップあり（電源を切っても残る）</translation>
    </message>
    <message>
        <source>not backed up (lost when the console is off)</source>
        <translation>バックアップなし（電源を切ると消える）</translation>
    </message>
    <message>
        <source>odd addresses only</source>
        <translation>奇数アドレスのみ</translation>
    </message>
    <message>
        <source>even addresses only</source>
        <translation>偶数アドレスのみ</translation>
    </message>
    <message>
        <source>both bytes of each word</source>
        <translation>各ワードの両バイト</translation>
    </message>
    <message>
        <source>type %1: %2, on %3; %4 to %5 holds %6</source>
        <translation>種別 %1: %2、%3。%4～%5 は %6 を保持する</translation>
    </message>
    <message>
        <source>the byte after the SRAM type is %1, not 0x20</source>
        <translation>SRAM 種別の次のバイトが 0x20 ではなく %1</translation>
    </message>
    <message>
        <source>the SRAM range %1 to %2 is not within 0x00200000 to 0x003FFFFF, start first</source>
        <translation>SRAM の範囲 %1～%2 が、開始を先にして 0x00200000～0x003FFFFF の中に収まっていない</translation>
    </message>
    <message>
        <source>%1 (8 KiB on odd addresses)</source>
        <translation>%1（奇数アドレスに 8 KiB）</translation>
    </message>
    <message>
        <source>the modem field is neither spaces nor &quot;MO&quot; followed by the maker and version</source>
        <translation>モデムのフィールドがスペースでも、&quot;MO&quot; に続くメーカーと版でもない</translation>
    </message>
    <message>
        <source>unless the game uses the modem, %1</source>
        <translation>ゲームがモデムを使わないなら、%1</translation>
    </message>
    <message>
        <source>12 spaces</source>
        <translation>スペース 12 個</translation>
    </message>
    <message>
        <source>Japan</source>
        <translation>日本</translation>
    </message>
    <message>
        <source>Asia (PAL)</source>
        <translation>アジア (PAL)</translation>
    </message>
    <message>
        <source>the Americas</source>
        <translation>南北アメリカ</translation>
    </message>
    <message>
        <source>Europe</source>
        <translation>ヨーロッパ</translation>
    </message>
    <message>
        <source>as the single hex digit later games write, %1 is a bit mask (1 Japan, 2 Asia (PAL), 4 the Americas, 8 Europe): %2; the Country column reads the letters</source>
        <translation>後期のゲームが書く 1 桁の 16 進数として、%1 はビットマスク（1 日本、2 アジア (PAL)、4 南北アメリカ、8 ヨーロッパ）: %2。Country 列は文字として読む</translation>
    </message>
    <message>
        <source>no region</source>
        <translation>地域なし</translation>
    </message>
    <message>
        <source>a region letter is none that the list knows</source>
        <translation>一覧にない地域文字がある</translation>
    </message>
    <message>
        <source>the header&apos;s fields start one byte late: &quot;SEGA&quot; and the work RAM range stand at ROM offsets 0x101 and 0x1A9, not 0x100 and 0x1A8 (a byte lost before the header, or one inserted at its start), so every field is misread</source>
        <translation>ヘッダーのフィールドが 1 バイト遅れて始まる: &quot;SEGA&quot; とワーク RAM の範囲が ROM オフセット 0x100 と 0x1A8 ではなく 0x101 と 0x1A9 にある（ヘッダーの前で 1 バイト失われたか、先頭に 1 バイト挿入された）ため、すべてのフィールドが読み違えられる</translation>
    </message>
    <message>
        <source>move the 255 bytes from ROM offset 0x101 one byte earlier, to 0x100, with a space (20) at 0x1FF (--fix-to writes them); then read the page again, for the fields&apos; own faults</source>
        <translation>ROM オフセット 0x101 からの 255 バイトを 1 バイト前の 0x100 へ移し、0x1FF にスペース (20) を書く（--fix-to が書き込む）。その後、各フィールド自身の誤りについてページを読み直す</translation>
    </message>
    <message>
        <source>%1; a CD&apos;s boot header (%2), not a cartridge&apos;s: its fields past the system text are the disc&apos;s, so no cartridge checksum, ROM range or other cartridge fault applies, and the fields below are only what the list reads there</source>
        <translation>%1。カートリッジではなく CD のブートヘッダー（%2）: システム名より後のフィールドはディスクのものなので、カートリッジのチェックサムや ROM 範囲などの誤りは当てはまらず、以下のフィールドは一覧がそこから読むものにすぎない</translation>
    </message>
    <message>
        <source>no cartridge header</source>
        <translation>カートリッジのヘッダーがありません</translation>
    </message>
    <message>
        <source>the last %1, past the ROM end, are zeros that fill the SMD layout&apos;s last 16 KiB block: the layout&apos;s padding, not the image&apos;s</source>
        <translation>ROM 終端より後の最後の %1 は、SMD 形式の最後の 16 KiB ブロックを埋める 0 であり、イメージではなく形式の詰め物である</translation>
    </message>
    <message>
        <source>&quot;D&quot; is no device the list knows; SGDK&apos;s default header writes it (&quot;JD&quot;), so it is not counted as a fault</source>
        <translation>&quot;D&quot; は一覧にないデバイスだが、SGDK の既定のヘッダーが書き込む（&quot;JD&quot;）ため、誤りとして数えない</translation>
    </message>
    <message>
        <source>%1 to %2 is the work RAM as it repeats below 0x00FF0000: its 64 KiB appear again every 64 KiB from 0x00E00000 on</source>
        <translation>%1～%2 は 0x00FF0000 より下に繰り返し現れるワーク RAM: その 64 KiB は 0x00E00000 から 64 KiB ごとに現れる</translation>
    </message>
    <message>
        <source>append %1 of 00 at file offset %2, which makes the image end where the program does (%3)</source>
        <translation>ファイルオフセット %2 に 00 を %1 追加する（イメージはプログラムの終わりで終わり、%3 になる）</translation>
    </message>
    <message>
        <source>the ROM end is %1; the image&apos;s last byte is at %2 once it is padded to its 32X program&apos;s end (%3)</source>
        <translation>ROM の終了が %1。32X プログラムの終わりまで補うとイメージの最後のバイトは %2（%3）</translation>
    </message>
</context>
<context>
    <name>ListCommands</name>
    <message>
        <source>Save list as</source>
        <translation>一覧を名前を付けて保存</translation>
    </message>
    <message>
        <source>Tab-separated values (*.tsv)</source>
        <translation>タブ区切り (*.tsv)</translation>
    </message>
    <message>
        <source>Comma-separated values (*.csv)</source>
        <translation>カンマ区切り (*.csv)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 に書き込めませんでした: %2</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>格納フォルダを開く</translation>
    </message>
    <message>
        <source>No file manager could open the folder. Its path:</source>
        <translation>フォルダを開けるファイルマネージャがありません。フォルダのパス:</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>%1 を読み込めません: %2</translation>
    </message>
</context>
<context>
    <name>MissingGames</name>
    <message>
        <source>DAT</source>
        <translation>DAT</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>ゲーム</translation>
    </message>
    <message>
        <source>ROM</source>
        <translation>ROM</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>CRC32</source>
        <translation>CRC32</translation>
    </message>
    <message>
        <source>SHA1</source>
        <translation>SHA1</translation>
    </message>
</context>
<context>
    <name>tavrel::AboutDialog</name>
    <message>
        <source>About Tavrel</source>
        <translation>Tavrelのﾊﾞｰｼﾞｮﾝ情報</translation>
    </message>
    <message>
        <source>Tavrel Version %1</source>
        <translation>Tavrel Version %1</translation>
    </message>
</context>
<context>
    <name>tavrel::ColumnHelp</name>
    <message>
        <source>The file&apos;s name; an archive&apos;s member as archive#member, and with Include subfolders its path below the listed folder. This column&apos;s width is fixed.</source>
        <translation>ファイル名。アーカイブ内のファイルは アーカイブ#ファイル、サブフォルダを含めるときは一覧のフォルダからのパス。この列の幅は固定です。</translation>
    </message>
    <message>
        <source>File (an image with a cartridge header) or Folder.</source>
        <translation>File (カートリッジヘッダのあるイメージ) または Folder。</translation>
    </message>
    <message>
        <source>The file&apos;s size in bytes, a copier header included.</source>
        <translation>ファイルのバイト数 (コピー機ヘッダを含む)。</translation>
    </message>
    <message>
        <source>How the file holds the ROM: BIN (as it runs), SMD (16 KiB blocks, odd bytes first) or MD (two halves), with or without a 512-byte copier header in front.</source>
        <translation>ROM の格納形式: BIN (そのまま)、SMD (16 KiB ブロック、奇数バイトが先)、MD (前後半に分割)。先頭に 512 バイトのコピー機ヘッダがあるかどうか。</translation>
    </message>
    <message>
        <source>The system name at ROM offset 0x100, such as SEGA MEGA DRIVE, SEGA GENESIS or SEGA 32X.</source>
        <translation>ROM オフセット 0x100 のシステム名 (SEGA MEGA DRIVE、SEGA GENESIS、SEGA 32X など)。</translation>
    </message>
    <message>
        <source>The domestic (Japanese) title at 0x120, read as Shift-JIS.</source>
        <translation>0x120 の国内 (日本語) タイトル。Shift-JIS として読みます。</translation>
    </message>
    <message>
        <source>The overseas title at 0x150.</source>
        <translation>0x150 の海外タイトル。</translation>
    </message>
    <message>
        <source>The copyright line at 0x110: (C), the maker&apos;s code, year and month; a T- code is followed by (code=maker), Unknown when the code is not known.</source>
        <translation>0x110 の著作権表示: (C)、メーカーコード、年と月。T- コードのあとに (コード=メーカー)、不明なコードは Unknown。</translation>
    </message>
    <message>
        <source>The product type at 0x180: GM(Game), AI(Education); any other type shows as (Unkonw).</source>
        <translation>0x180 の製品種別: GM(Game)、AI(Education)。それ以外は (Unkonw) と表示します。</translation>
    </message>
    <message>
        <source>The product code and revision at 0x183, such as T-48073 -00; DATs know many games by it.</source>
        <translation>0x183 の製品コードと版 (T-48073 -00 など)。多くのゲームは DAT でもこのコードで分かります。</translation>
    </message>
    <message>
        <source>The devices the game supports, from the letters at 0x190 (J Joypad, 6 6-button Joypad, M Mega Mouse, C CD-ROM...); No Information when there are none.</source>
        <translation>0x190 の文字から分かる対応デバイス (J Joypad、6 6-button Joypad、M Mega Mouse、C CD-ROM など)。ないときは No Information。</translation>
    </message>
    <message>
        <source>The ROM&apos;s size by its start and end at 0x1A0; (Size Mismatch) when the file&apos;s size, without a copier header, differs.</source>
        <translation>0x1A0 の開始・終了アドレスによる ROM サイズ。ファイルサイズ (コピー機ヘッダを除く) と違うときは (Size Mismatch)。</translation>
    </message>
    <message>
        <source>The work RAM&apos;s size by its start and end at 0x1A8.</source>
        <translation>0x1A8 の開始・終了アドレスによるワーク RAM のサイズ。</translation>
    </message>
    <message>
        <source>The backup RAM at 0x1B0: RA and its two type bytes in hex; No Information without.</source>
        <translation>0x1B0 のバックアップ RAM: RA と 2 つの種別バイト (16 進)。ないときは No Information。</translation>
    </message>
    <message>
        <source>The backup RAM&apos;s size by its start and end at 0x1B4.</source>
        <translation>0x1B4 の開始・終了アドレスによるバックアップ RAM のサイズ。</translation>
    </message>
    <message>
        <source>The modem field at 0x1BC; No Support when it is blank.</source>
        <translation>0x1BC のモデム欄。空白なら No Support。</translation>
    </message>
    <message>
        <source>The memo at 0x1C8.</source>
        <translation>0x1C8 のメモ。</translation>
    </message>
    <message>
        <source>The regions at 0x1F0, by letter (J Japan, U USA, E Europe, A Asia...) or by name; No Information when blank.</source>
        <translation>0x1F0 の地域。文字 (J Japan、U USA、E Europe、A Asia など) または名前で。空白なら No Information。</translation>
    </message>
    <message>
        <source>The checksum at 0x18E against the 16-bit sum of the ROM from 0x200: Ok(sum), or Bad(stored,CALC = computed(difference)). Details (Alt+Return) says what to write.</source>
        <translation>0x18E のチェックサムと、0x200 からの ROM の 16 ビット和の比較: Ok(和)、または Bad(記録値,CALC = 計算値(差))。書き込むべき値は詳細 (Alt+Return) に。</translation>
    </message>
    <message>
        <source>The CRC-16 of the whole file, as it is stored.</source>
        <translation>ファイル全体 (格納されたまま) の CRC-16。</translation>
    </message>
    <message>
        <source>The CRC-32 of the whole file, as it is stored (DATs give the CRC-32 of the ROM as it runs, which the DAT column compares).</source>
        <translation>ファイル全体 (格納されたまま) の CRC-32。DAT が示すのは実行時の形の ROM の CRC-32 で、DAT 列はそれを比べます。</translation>
    </message>
    <message>
        <source>What the DATs say of the ROM as it runs: Ok(game), Baddump(game), Overdump(game) (a good dump with padding or a mirror after it), Unknown(starts with game), Unknown(serial ...: game) when only the product code matches, or Unknown.</source>
        <translation>実行時の形の ROM について DAT が示すこと: Ok(ゲーム)、Baddump(ゲーム)、Overdump(ゲーム) (正しいダンプのあとに埋め草かミラー)、Unknown(starts with ゲーム)、製品コードだけが合うときは Unknown(serial ...: ゲーム)、または Unknown。</translation>
    </message>
</context>
<context>
    <name>tavrel::ColumnMenu</name>
    <message>
        <source>Reset columns</source>
        <translation>列を元に戻す</translation>
    </message>
</context>
<context>
    <name>tavrel::DatSession</name>
    <message>
        <source>%1 of %2</source>
        <translation>%2 中 %1</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>読み込み済み</translation>
    </message>
    <message numerus="yes">
        <source>Read; %Ln games left out: %1</source>
        <translation>
            <numerusform>読み込み済み。%Ln ゲームを除外: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Left out: the same DAT as %1</source>
        <translation>除外: %1 と同じ DAT</translation>
    </message>
    <message>
        <source>Not read: %1</source>
        <translation>読み込めません: %1</translation>
    </message>
    <message>
        <source>File gone</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>Reading…</source>
        <translation>読み込み中…</translation>
    </message>
</context>
<context>
    <name>tavrel::DatsDialog</name>
    <message>
        <source>&amp;Add…</source>
        <translation>追加(&amp;A)…</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>削除(&amp;R)</translation>
    </message>
    <message>
        <source>DAT files</source>
        <translation>DAT ファイル</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>Games found</source>
        <translation>見つかったゲーム</translation>
    </message>
    <message>
        <source>Roms found</source>
        <translation>見つかった ROM</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Added and removed DATs are remembered at once. DATs given with --dat or kept in ~/.local/share/tavrel/dats are loaded again at the next start.</source>
        <translation>追加・削除した DAT はすぐに記憶されます。--dat で指定した DAT と ~/.local/share/tavrel/dats にある DAT は、次の起動時にまた読み込まれます。</translation>
    </message>
    <message>
        <source>Add DAT files</source>
        <translation>DAT ファイルを追加</translation>
    </message>
    <message>
        <source>DAT files (*.dat *.xml *.zip)</source>
        <translation>DAT ファイル (*.dat *.xml *.zip)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
</context>
<context>
    <name>tavrel::HeaderDetailsDialog</name>
    <message>
        <source>Layout</source>
        <translation>形式</translation>
    </message>
    <message>
        <source>Sizes</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Padding</source>
        <translation>詰め物</translation>
    </message>
    <message>
        <source>ROM offset 0x%1, %2 bytes; </source>
        <translation>ROMオフセット 0x%1、%2 バイト、</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>バイト列</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文字列</translation>
    </message>
    <message>
        <source>column</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>fault</source>
        <translation>誤り</translation>
    </message>
    <message>
        <source>fix</source>
        <translation>直し方</translation>
    </message>
    <message>
        <source>No faults.</source>
        <translation>誤りはありません。</translation>
    </message>
    <message>
        <source>Faults: %1</source>
        <translation>誤り: %1 件</translation>
    </message>
    <message>
        <source>Header of %1</source>
        <translation>%1 のヘッダ</translation>
    </message>
    <message>
        <source>file %1 bytes; ROM image %2 bytes as it runs</source>
        <translation>ファイル %1 バイト、実行時のROMイメージ %2 バイト</translation>
    </message>
    <message>
        <source>note</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注記</translation>
    </message>
    <message numerus="yes">
        <source>%1 (%n fault(s))</source>
        <translation>
            <numerusform>%1 (誤り %n 件)</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Fields</source>
        <translation>フィールド(&amp;F)</translation>
    </message>
    <message>
        <source>Header &amp;bytes (ROM offsets)</source>
        <translation>ヘッダのバイト列(&amp;B)(ROMオフセット)</translation>
    </message>
    <message>
        <source>fault: %1</source>
        <translation>誤り: %1</translation>
    </message>
    <message>
        <source>fix: %1</source>
        <translation>修正: %1</translation>
    </message>
    <message>
        <source>%1: no fault.</source>
        <translation>%1: 誤りはありません。</translation>
    </message>
</context>
<context>
    <name>tavrel::ImageStrip</name>
    <message>
        <source>0x%1 to %2</source>
        <translation>0x%1 から %2</translation>
    </message>
    <message>
        <source>program: %1</source>
        <translation>プログラム: %1</translation>
    </message>
    <message>
        <source>second half repeats the first: %1</source>
        <translation>後半は前半の繰り返し: %1</translation>
    </message>
    <message>
        <source>padding of %1: %2</source>
        <translation>%1 の詰め物: %2</translation>
    </message>
    <message>
        <source>header: %1</source>
        <translation>ヘッダ: %1</translation>
    </message>
    <message>
        <source>checksum sums the words of %1</source>
        <translation>チェックサムの対象ワード: %1</translation>
    </message>
    <message>
        <source>Image as it runs: %1 bytes</source>
        <translation>実行時のイメージ: %1 バイト</translation>
    </message>
</context>
<context>
    <name>tavrel::ListStatusBar</name>
    <message>
        <source>checksum Ok %1, Bad %2</source>
        <translation>チェックサム Ok %1、Bad %2</translation>
    </message>
    <message>
        <source>DAT Ok %1, Overdump %2, Unknown %3</source>
        <translation>DAT Ok %1、Overdump %2、Unknown %3</translation>
    </message>
    <message>
        <source>, Baddump %1</source>
        <translation>、Baddump %1</translation>
    </message>
    <message>
        <source>Loading DATs (%1 of %2)…</source>
        <translation>DAT を読み込み中 (%2 件中 %1 件目)…</translation>
    </message>
    <message>
        <source>DAT not read: %1</source>
        <translation>DAT を読めません: %1</translation>
    </message>
    <message>
        <source>%1: left out, the same DAT as %2</source>
        <translation>%1: %2 と同じDATのため読み込みません</translation>
    </message>
    <message>
        <source>files without a cartridge header: %1</source>
        <translation>カートリッジヘッダのないファイル: %1</translation>
    </message>
    <message>
        <source>Click for the DATs (Ctrl+D).</source>
        <translation>クリックで DAT 一覧 (Ctrl+D)。</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln rows</source>
        <translation>
            <numerusform>%Ln 行中 %1 行</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln images</source>
        <translation>
            <numerusform>イメージ %Ln</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln games of %2 in this folder and below</source>
        <translation>
            <numerusform>%2 の %Ln ゲーム中 %1 ゲームあり (このフォルダ以下)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln games of %2 here</source>
        <translation>
            <numerusform>%2 の %Ln ゲーム中 %1 ゲームあり</numerusform>
        </translation>
    </message>
    <message>
        <source>Listing…</source>
        <translation>一覧を作成中…</translation>
    </message>
    <message numerus="yes">
        <source>%Ln DATs</source>
        <translation>
            <numerusform>DAT %Ln 件</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln games left out</source>
        <translation>
            <numerusform>%Ln ゲームを除外</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrel::MainDialog</name>
    <message>
        <source>Rename (Japanese)</source>
        <translation>ﾘﾈｰﾑ(日本語)</translation>
    </message>
    <message>
        <source>Rename (English)</source>
        <translation>ﾘﾈｰﾑ(英語)</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>分割</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>結合</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Filter (Ctrl+F)</source>
        <translation>フィルタ (Ctrl+F)</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>パスをコピー</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>格納フォルダを開く</translation>
    </message>
    <message>
        <source>Save list as…</source>
        <translation>一覧を名前を付けて保存…</translation>
    </message>
    <message>
        <source>Missing games…</source>
        <translation>見つからないゲーム…</translation>
    </message>
    <message>
        <source>Context menu</source>
        <translation>右ﾒﾆｭｰ</translation>
    </message>
    <message>
        <source>Details…</source>
        <translation>詳細…</translation>
    </message>
    <message>
        <source>List again</source>
        <translation>再表示</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>No such folder: %1</source>
        <translation>フォルダがありません: %1</translation>
    </message>
    <message>
        <source>Not a folder: %1</source>
        <translation>フォルダではありません: %1</translation>
    </message>
    <message>
        <source>DATs…</source>
        <translation>DAT 一覧…</translation>
    </message>
    <message numerus="yes">
        <source>Listing stopped after %Ln entries (F5 lists again)</source>
        <translation>
            <numerusform>%Ln 件で一覧を中止しました (F5 で再表示)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Listing stopped after %1 of %Ln entries (F5 lists again)</source>
        <translation>
            <numerusform>%Ln 件中 %1 件で一覧を中止しました (F5 で再表示)</numerusform>
        </translation>
    </message>
    <message>
        <source>the list shows %1</source>
        <translation>一覧は %1 のまま</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 を開けません: %2</translation>
    </message>
    <message>
        <source>Already loaded, not read again: %1</source>
        <translation>読み込み済みのため読み直しません: %1</translation>
    </message>
</context>
<context>
    <name>tavrel::MissingGamesDialog</name>
    <message>
        <source>Save as fixdat…</source>
        <translation>fixdat として保存…</translation>
    </message>
    <message>
        <source>Missing games</source>
        <translation>見つからないゲーム</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>フィルタ</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Save as fixdat</source>
        <translation>fixdat として保存</translation>
    </message>
    <message>
        <source>Logiqx XML DAT (*.xml *.dat)</source>
        <translation>Logiqx XML DAT (*.xml *.dat)</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 に書き込めませんでした: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln games missing</source>
        <translation>
            <numerusform>%Ln ゲーム中 %1 ゲームが見つかりません</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln roms shown</source>
        <translation>
            <numerusform>%Ln ROM中 %1 ROMを表示</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) of this save are there already. Replace them?</source>
        <translation>
            <numerusform>保存先のファイル %n 個がすでにあります。置き換えますか?</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing written.</source>
        <translation>何も書き込んでいません。</translation>
    </message>
    <message numerus="yes">
        <source>Writing %n fixdat(s)…</source>
        <translation>
            <numerusform>fixdat %n 個を書き込み中…</numerusform>
        </translation>
    </message>
    <message>
        <source>Wrote %1</source>
        <translation>書き込みました: %1</translation>
    </message>
</context>
<context>
    <name>tavrel::ProgressDialog</name>
    <message>
        <source>Working</source>
        <translation>処理中</translation>
    </message>
    <message>
        <source>Stopping after the file being read</source>
        <translation>現在のファイルを読み終えたら停止します</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ｷｬﾝｾﾙ</translation>
    </message>
    <message>
        <source>%1 done</source>
        <translation>%1 件処理しました</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln entries</source>
        <translation>
            <numerusform>%Ln 件中 %1 件</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrel::SubfoldersCheckBox</name>
    <message>
        <source>&amp;Include subfolders</source>
        <translation>サブフォルダも含める(&amp;I)</translation>
    </message>
    <message>
        <source>List every folder below this one too, each image named by its path below it</source>
        <translation>このフォルダの下のフォルダもすべて一覧にします (イメージはこのフォルダからのパスで表示)</translation>
    </message>
</context>
</TS>
