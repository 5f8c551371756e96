<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>InfoWidget</name>
    <message><source>Device info</source><translation>Geräteinformation</translation></message>
    <message><source>Name</source><translation>Name</translation></message>
    <message><source>Value</source><translation>Wert</translation></message>
    <message><source>&amp;Apply</source><translation>&amp;Anwenden</translation></message>
    <message><source>Alt+A</source><translation>Alt+A</translation></message>
</context>
<context>
    <name>InfoWidgetImpl</name>
    <message><source>Sleeve ver.</source><translation>Sleeve-Version</translation></message>
    <message><source>FPGA ver.</source><translation>FPGA-Version</translation></message>
    <message><source>FPGA type.</source><translation>FPGA-Typ</translation></message>
    <message><source>Driver ver.</source><translation>Treiberversion</translation></message>
    <message><source>LIU firmware ver.</source><translation>LIU-Firmwareversion</translation></message>
    <message><source>HDLC</source><translation>HDLC</translation></message>
    <message><source>BER test</source><translation>BER-Test</translation></message>
    <message><source>Jitter</source><translation>Jitter</translation></message>
    <message><source>Invalid configuration</source><translation>Ungültige Konfiguration</translation></message>
</context>
</TS>
