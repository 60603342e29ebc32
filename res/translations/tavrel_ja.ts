<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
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
        <translation>埋め草</translation>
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
