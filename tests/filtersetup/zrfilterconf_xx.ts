<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name>FilterConf</name>
    <message>
        <source>Apply</source>
        <translation>Xapply</translation>
    </message>
</context>
<context>
    <name>zrfilterconf::FilterConfImpl</name>
    <message>
        <source>Groups</source>
        <translation>Xgroups</translation>
    </message>
</context>
<context>
    <name>IsupWidget</name>
    <message>
        <source>Advanced</source>
        <translation>Xadvanced</translation>
    </message>
</context>
</TS>
