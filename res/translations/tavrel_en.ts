<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>tavrel::DatSession</name>
    <message numerus="yes">
        <source>Read; %Ln games left out: %1</source>
        <translation>
            <numerusform>Read; %Ln game left out: %1</numerusform>
            <numerusform>Read; %Ln games left out: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrel::HeaderDetailsDialog</name>
    <message numerus="yes">
        <source>%1 (%n fault(s))</source>
        <translation>
            <numerusform>%1 (%n fault)</numerusform>
            <numerusform>%1 (%n faults)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrel::ListStatusBar</name>
    <message numerus="yes">
        <source>%1 of %Ln rows</source>
        <translation>
            <numerusform>%1 of %Ln row</numerusform>
            <numerusform>%1 of %Ln rows</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln images</source>
        <translation>
            <numerusform>%Ln image</numerusform>
            <numerusform>%Ln images</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln games of %2 in this folder and below</source>
        <translation>
            <numerusform>%1 of %Ln game of %2 in this folder and below</numerusform>
            <numerusform>%1 of %Ln games of %2 in this folder and below</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln games of %2 here</source>
        <translation>
            <numerusform>%1 of %Ln game of %2 here</numerusform>
            <numerusform>%1 of %Ln games of %2 here</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln DATs</source>
        <translation>
            <numerusform>%Ln DAT</numerusform>
            <numerusform>%Ln DATs</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln games left out</source>
        <translation>
            <numerusform>%Ln game left out</numerusform>
            <numerusform>%Ln games left out</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrel::MainDialog</name>
    <message numerus="yes">
        <source>Listing stopped after %Ln entries (F5 lists again)</source>
        <translation>
            <numerusform>Listing stopped after %Ln entry (F5 lists again)</numerusform>
            <numerusform>Listing stopped after %Ln entries (F5 lists again)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Listing stopped after %1 of %Ln entries (F5 lists again)</source>
        <translation>
            <numerusform>Listing stopped after %1 of %Ln entry (F5 lists again)</numerusform>
            <numerusform>Listing stopped after %1 of %Ln entries (F5 lists again)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrel::MissingGamesDialog</name>
    <message numerus="yes">
        <source>%1 of %Ln games missing</source>
        <translation>
            <numerusform>%1 of %Ln game missing</numerusform>
            <numerusform>%1 of %Ln games missing</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln roms shown</source>
        <translation>
            <numerusform>%1 of %Ln rom shown</numerusform>
            <numerusform>%1 of %Ln roms shown</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) of this save are there already. Replace them?</source>
        <translation>
            <numerusform>%n file of this save is there already. Replace it?</numerusform>
            <numerusform>%n files of this save are there already. Replace them?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Writing %n fixdat(s)…</source>
        <translation>
            <numerusform>Writing %n fixdat…</numerusform>
            <numerusform>Writing %n fixdats…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrel::ProgressDialog</name>
    <message numerus="yes">
        <source>%1 of %Ln entries</source>
        <translation>
            <numerusform>%1 of %Ln entry</numerusform>
            <numerusform>%1 of %Ln entries</numerusform>
        </translation>
    </message>
</context>
</TS>
