<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Remote::MonWidgetImpl</name>
    <message>
        <source>Data analyzer</source>
        <translation>Datenanalysator</translation>
    </message>
    <message>
        <source>packets</source>
        <translation>Pakete</translation>
    </message>
</context>
</TS>
