<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name>FileMenu</name>
    <message>
        <source>Open</source>
        <translation>Xopen</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>Start data gathering</source>
        <translation>Xgather</translation>
    </message>
</context>
<context>
    <name>MonImpl</name>
    <message>
        <source>Protocol analysis</source>
        <translation>Xanalysis</translation>
    </message>
</context>
<context>
    <name>viewDecodedForm</name>
    <message>
        <source>Expand/Collapse</source>
        <translation>Xexpand</translation>
    </message>
</context>
</TS>
