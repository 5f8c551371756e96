// tracegen as a program: reproducible sample, argument and input errors, fixtures,
// linear images, bulk traces, and the sample's frames cross-checked with tshark.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

Run tracegen(const QStringList& args)
{
    return run(QStringLiteral(TRACEGEN_PATH), args);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> l = text.split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

QMap<QByteArray, QByteArray> infoOf(const QString& path)
{
    QMap<QByteArray, QByteArray> m;
    for (const QByteArray& line : lines(tracegen({"info", path}).out)) {
        const int sp = line.lastIndexOf(' ');
        m.insert(line.left(sp), line.mid(sp + 1));
    }
    return m;
}

// CRC-16/X.25 written here again, apart from tracegen's.
quint16 fcs(const QByteArray& b)
{
    quint16 crc = 0xffff;
    for (char c : b) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return quint16(~crc);
}

using Row = QList<QByteArray>;
enum Col { Number, Seconds, Micros, Link, Protocol, Message, Info, Opc, Dpc, Ref, Cgpn, Cdpn, Cause };

QList<Row> manifestRows(const QString& path, int link = -1)
{
    QList<Row> rows;
    const QList<QByteArray> l = lines(readAll(path));
    for (int i = 1; i < l.size(); ++i) {
        const Row r = l[i].split('\t');
        if (link < 0 || r.value(Link).toInt() == link)
            rows.append(r);
    }
    return rows;
}

} // namespace

class TstTracegen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleIsReproducible();
    void sampleMatchesItsManifest();
    void badArguments_data();
    void badArguments();
    void badInput_data();
    void badInput();
    void goodStates_data();
    void goodStates();
    void linearImage();
    void bulk_data();
    void bulk();
    void tsharkMtp2_data();
    void tsharkMtp2();
    void tsharkLapd();
    void tsharkV5();

private:
    QString tshark(const QString& hexdump, int dlt, const QStringList& fields,
                   const QStringList& extra, QList<QStringList>* rows,
                   const QProcessEnvironment& env = {});
    QTemporaryDir m_dir;
    QString m_sample;
    QString m_manifest;
    QString m_hexdump;
};

void TstTracegen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sample = m_dir.filePath("sample.dat");
    m_manifest = m_dir.filePath("manifest.tsv");
    m_hexdump = m_dir.filePath("hexdump");
    const Run r = tracegen({"sample", m_sample, "--manifest", m_manifest, "--hexdump", m_hexdump});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
}

void TstTracegen::sampleIsReproducible()
{
    const QString again = m_dir.filePath("again.dat");
    const QString manifest = m_dir.filePath("again.tsv");
    QCOMPARE(tracegen({"sample", again, "--manifest", manifest}).exitCode, 0);
    const QByteArray bytes = readAll(m_sample);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(readAll(again) == bytes);
    QVERIFY(readAll(manifest) == readAll(m_manifest));
    if (QFile::exists(QStringLiteral(SAMPLE_PATH)))
        QVERIFY2(readAll(QStringLiteral(SAMPLE_PATH)) == bytes, "the built sample differs");
}

void TstTracegen::sampleMatchesItsManifest()
{
    const QMap<QByteArray, QByteArray> info = infoOf(m_sample);
    QCOMPARE(info.value("overwrite"), QByteArray("1"));
    QCOMPARE(info.value("full"), QByteArray("0"));
    QVERIFY(info.value("tail").toUInt() > info.value("head").toUInt());

    const QList<QByteArray> dump = lines(tracegen({"dump", m_sample}).out);
    const QList<Row> rows = manifestRows(m_manifest);
    QCOMPARE(rows.size(), dump.size());
    QVERIFY2(dump.size() > 2700 && dump.size() < 3300, qPrintable(QString::number(dump.size())));
    QList<int> perLink(4, 0);
    for (int i = 0; i < dump.size(); ++i) {
        const QList<QByteArray> d = dump[i].split(' ');
        QCOMPARE(d.size(), 7);
        QCOMPARE(rows[i][Number], d[0]);
        QCOMPARE(rows[i][Seconds], d[2]);
        QCOMPARE(rows[i][Micros], d[3]);
        QCOMPARE(rows[i][Link], d[4]);
        ++perLink[d[4].toInt()];
        const QByteArray body = QByteArray::fromHex(d[6]);
        const QByteArray frame = body.left(body.size() - 2);
        const quint16 stored = quint16(quint8(body[body.size() - 2]) | quint8(body[body.size() - 1]) << 8);
        QCOMPARE(stored, fcs(frame));
    }
    for (int link = 0; link < 4; ++link)
        QVERIFY2(perLink[link] > 300, qPrintable(QString("link %1").arg(link)));
    const double span = dump.last().split(' ')[2].toDouble() - dump.first().split(' ')[2].toDouble();
    QVERIFY2(span > 540 && span < 660, qPrintable(QString::number(span)));
}

void TstTracegen::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("sample without file") << QStringList{"sample"};
    QTest::newRow("sample unknown option") << QStringList{"sample", "x.dat", "--colour", "red"};
    QTest::newRow("sample option without value") << QStringList{"sample", "x.dat", "--manifest"};
    QTest::newRow("state without file") << QStringList{"state", "empty"};
    QTest::newRow("state unknown name") << QStringList{"state", "half-full", "x.dat"};
    QTest::newRow("state bad count") << QStringList{"state", "n=ten", "x.dat"};
    QTest::newRow("bulk without size") << QStringList{"bulk", "x.dat"};
    QTest::newRow("bulk with both sizes") << QStringList{"bulk", "x.dat", "--records", "5", "--bytes", "9000"};
    QTest::newRow("bulk zero records") << QStringList{"bulk", "x.dat", "--records", "0"};
    QTest::newRow("bulk bytes below one record") << QStringList{"bulk", "x.dat", "--bytes", "559"};
    QTest::newRow("bulk body too big") << QStringList{"bulk", "x.dat", "--records", "5", "--avg-body", "289"};
    QTest::newRow("linear without output") << QStringList{"linear", "in.dat"};
    QTest::newRow("linear bad selection") << QStringList{"linear", "in.dat", "out.dat", "--select", "1,,2"};
    QTest::newRow("linear negative selection") << QStringList{"linear", "in.dat", "out.dat", "--select", "-1"};
    QTest::newRow("dump two files") << QStringList{"dump", "a.dat", "b.dat"};
    QTest::newRow("info without file") << QStringList{"info"};
}

void TstTracegen::badArguments()
{
    QFETCH(QStringList, args);
    QDir::setCurrent(m_dir.path());
    const Run r = tracegen(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains("usage: tracegen COMMAND ARGS..."));
    QCOMPARE(r.out, QByteArray());
    QVERIFY(!QFile::exists(m_dir.filePath("x.dat")));
}

void TstTracegen::badInput_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad-signature") << "bad-signature" << "CBInfo signature mismatch";
    QTest::newRow("short-file") << "short-file" << "file shorter than the 260-byte header";
    QTest::newRow("size-beyond-file") << "size-beyond-file"
                                      << "data area size 606 exceeds the file (605 bytes after the header)";
    QTest::newRow("head-out-of-range") << "head-out-of-range" << "head 605 is not below size 605";
    QTest::newRow("tail-out-of-range") << "tail-out-of-range" << "tail 3836 is not below size 3836";
    QTest::newRow("max-not-300") << "max-not-300" << "max_packet_size 256 is not 300";
    QTest::newRow("body-289") << "body-289" << "Integrity error: bad record at offset 66";
    QTest::newRow("body-65535") << "body-65535" << "Integrity error: bad record at offset 66";
    QTest::newRow("header-straddles-end") << "header-straddles-end"
                                          << "Integrity error: bad record at offset 3830";
}

void TstTracegen::badInput()
{
    QFETCH(QString, state);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(state + ".dat");
    QCOMPARE(tracegen({"state", state, path}).exitCode, 0);
    const QByteArray expected = ("tracegen: " + path + ": " + message + "\n").toUtf8();
    for (const QStringList& args : {QStringList{"dump", path}, QStringList{"info", path},
                                    QStringList{"linear", path, m_dir.filePath("out.dat")}}) {
        const Run r = tracegen(args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, expected);
        QCOMPARE(r.out, QByteArray());
    }
    QVERIFY(!QFile::exists(m_dir.filePath("out.dat")));

    const Run missing = tracegen({"dump", m_dir.filePath("missing.dat")});
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.err, ("tracegen: cannot open " + m_dir.filePath("missing.dat")
                           + ": No such file or directory\n").toUtf8());
    const Run dir = tracegen({"info", m_dir.path()});
    QCOMPARE(dir.exitCode, 1);
    QCOMPARE(dir.err, ("tracegen: cannot open " + m_dir.path() + ": not a regular file\n").toUtf8());
}

void TstTracegen::goodStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("records");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("wrapped");
    QTest::newRow("empty") << "empty" << 0 << QByteArray("0") << QByteArray("no");
    QTest::newRow("n=0") << "n=0" << 0 << QByteArray("0") << QByteArray("no");
    QTest::newRow("n=10") << "n=10" << 10 << QByteArray("0") << QByteArray("no");
    QTest::newRow("wrapped") << "wrapped" << 101 << QByteArray("0") << QByteArray("yes");
    QTest::newRow("full") << "full" << 3 << QByteArray("1") << QByteArray("yes");
    QTest::newRow("one-300-in-560") << "one-300-in-560" << 1 << QByteArray("1") << QByteArray("no");
    QTest::newRow("wrap-at-end") << "wrap-at-end" << 8 << QByteArray("0") << QByteArray("yes");
    QTest::newRow("truncated-image") << "truncated-image" << 10 << QByteArray("1") << QByteArray("no");
    // Well-formed records whose content a decoder must cope with.
    QTest::newRow("body-1 walks") << "body-1" << 10 << QByteArray("0") << QByteArray("no");
    QTest::newRow("link-4 walks") << "link-4" << 10 << QByteArray("0") << QByteArray("no");
}

void TstTracegen::goodStates()
{
    QFETCH(QString, state);
    QFETCH(int, records);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, wrapped);
    const QString path = m_dir.filePath(state + ".dat");
    QCOMPARE(tracegen({"state", state, path}).exitCode, 0);
    const QFile::Permissions groupOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & groupOther, QFile::Permissions());
    QVERIFY(QFile::permissions(path) & QFile::WriteOwner);
    const QMap<QByteArray, QByteArray> info = infoOf(path);
    QCOMPARE(info.value("records").toInt(), records);
    QCOMPARE(info.value("full"), full);
    QCOMPARE(info.value("wrapped"), wrapped);
    const Run dump = tracegen({"dump", path});
    QCOMPARE(dump.exitCode, 0);
    QCOMPARE(lines(dump.out).size(), records);
}

void TstTracegen::linearImage()
{
    const QString wrapped = m_dir.filePath("lin-src.dat");
    QCOMPARE(tracegen({"state", "wrapped", wrapped}).exitCode, 0);
    const QList<QByteArray> all = lines(tracegen({"dump", wrapped}).out);

    // All records: same records in the same order, from offset 0, 299 zero bytes after.
    const QString image = m_dir.filePath("lin-all.dat");
    QCOMPARE(tracegen({"linear", wrapped, image}).exitCode, 0);
    const QList<QByteArray> linear = lines(tracegen({"dump", image}).out);
    QCOMPARE(linear.size(), all.size());
    quint64 offset = 0;
    for (int i = 0; i < all.size(); ++i) {
        QList<QByteArray> a = all[i].split(' ');
        const QList<QByteArray> b = linear[i].split(' ');
        QCOMPARE(b[1].toULongLong(), offset);
        offset += 12 + a[5].toULongLong();
        a[1] = b[1];
        QCOMPARE(b, a);
    }
    const QByteArray bytes = readAll(image);
    QCOMPARE(quint64(bytes.size()), 260 + offset + 299);
    QCOMPARE(bytes.right(299), QByteArray(299, '\0'));
    const QMap<QByteArray, QByteArray> info = infoOf(image);
    QCOMPARE(info.value("size").toULongLong(), offset + 299);
    QCOMPARE(info.value("head"), QByteArray("0"));
    QCOMPARE(info.value("tail"), QByteArray("0"));
    QCOMPARE(info.value("full"), QByteArray("1"));
    QCOMPARE(info.value("overwrite"), QByteArray("0"));
    // Reserved bytes and flags other than full are zero.
    QCOMPARE(bytes.mid(22, 238), QByteArray(238, '\0'));

    // A selection: sorted, duplicates once, numbers past the end ignored.
    const QString some = m_dir.filePath("lin-some.dat");
    QCOMPARE(tracegen({"linear", wrapped, some, "--select", "7,3,7,100000"}).exitCode, 0);
    const QList<QByteArray> sel = lines(tracegen({"dump", some}).out);
    QCOMPARE(sel.size(), 2);
    QCOMPARE(sel[0].split(' ').mid(2), all[3].split(' ').mid(2));
    QCOMPARE(sel[1].split(' ').mid(2), all[7].split(' ').mid(2));

    // An empty trace: header with size 299 and full 0, then 299 zero bytes.
    const QString empty = m_dir.filePath("lin-empty-src.dat");
    QCOMPARE(tracegen({"state", "empty", empty}).exitCode, 0);
    const QString emptyImage = m_dir.filePath("lin-empty.dat");
    QCOMPARE(tracegen({"linear", empty, emptyImage}).exitCode, 0);
    const QByteArray e = readAll(emptyImage);
    QCOMPARE(e.size(), 559);
    QByteArray header(260, '\0');
    header.replace(0, 4, "wz4k");
    header[12] = char(299 & 0xff);
    header[13] = char(299 >> 8);
    header[16] = char(300 & 0xff);
    header[17] = char(300 >> 8);
    QCOMPARE(e.left(260), header);
    QCOMPARE(e.mid(260), QByteArray(299, '\0'));
}

void TstTracegen::bulk_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("1000 records") << QStringList{"--records", "1000"} << false;
    QTest::newRow("1000 records wrapped") << QStringList{"--records", "1000", "--wrap"} << true;
    QTest::newRow("bytes, big bodies, wrapped") << QStringList{"--bytes", "200000", "--avg-body", "250", "--wrap"} << true;
    QTest::newRow("bytes") << QStringList{"--bytes", "65536"} << false;
}

void TstTracegen::bulk()
{
    QFETCH(QStringList, args);
    QFETCH(bool, wrapped);
    const QString path = m_dir.filePath("bulk.dat");
    QCOMPARE(tracegen(QStringList{"bulk", path} + args).exitCode, 0);
    const QMap<QByteArray, QByteArray> info = infoOf(path);
    QCOMPARE(info.value("wrapped"), QByteArray(wrapped ? "yes" : "no"));
    QCOMPARE(info.value("overwrite"), QByteArray("1"));
    if (args.contains("--bytes"))
        QCOMPARE(QFileInfo(path).size(), args[args.indexOf("--bytes") + 1].toLongLong());
    if (args.contains("--records") && !wrapped)
        QCOMPARE(info.value("records"), QByteArray("1000"));
    if (wrapped)
        QVERIFY(info.value("tail").toUInt() > info.value("head").toUInt());
    QCOMPARE(tracegen({"dump", path}).exitCode, 0);
}

QString TstTracegen::tshark(const QString& hexdump, int dlt, const QStringList& fields,
                            const QStringList& extra, QList<QStringList>* rows,
                            const QProcessEnvironment& env)
{
    const QString text2pcap = QStandardPaths::findExecutable("text2pcap");
    const QString tsharkExe = QStandardPaths::findExecutable("tshark");
    if (text2pcap.isEmpty() || tsharkExe.isEmpty())
        return "tshark or text2pcap is not installed";
    const QString pcap = m_dir.filePath(QFileInfo(hexdump).baseName() + ".pcap");
    const Run conv = run(text2pcap, {"-q", "-l", QString::number(dlt), hexdump, pcap});
    if (conv.exitCode != 0)
        return "text2pcap failed: " + QString::fromUtf8(conv.err);
    QStringList args = extra + QStringList{"-r", pcap, "-T", "fields", "-E", "separator=/t",
                                           "-E", "occurrence=a", "-E", "aggregator=,"};
    for (const QString& f : fields)
        args << "-e" << f;
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    const Run r = run(tsharkExe, args, e);
    if (r.exitCode != 0)
        return "tshark failed: " + QString::fromUtf8(r.err);
    for (const QByteArray& line : lines(r.out))
        rows->append(QString::fromUtf8(line).split('\t'));
    return {};
}

void TstTracegen::tsharkMtp2_data()
{
    QTest::addColumn<int>("link");
    QTest::newRow("link 0 ISUP") << 0;
    QTest::newRow("link 1 SCCP/TCAP") << 1;
}

void TstTracegen::tsharkMtp2()
{
    QFETCH(int, link);
    const QMap<QString, QString> isupType = {
        {"IAM", "1"}, {"ACM", "6"}, {"ANM", "9"}, {"REL", "12"}, {"RLC", "16"},
        {"GRS", "23"}, {"GRA", "41"}, {"CPG", "44"}, {"unknown", "229"},
    };
    QList<QStringList> frames;
    const QString problem = tshark(
        m_hexdump + QString("/link%1.txt").arg(link), 140,
        {"mtp2.fcs_16.status", "mtp3.opc", "mtp3.dpc", "isup.cic", "isup.message_type",
         "sccp.message_type", "_ws.expert.message"},
        {"-o", "mtp2.capture_contains_frame_check_sequence:TRUE"}, &frames);
    if (problem.startsWith("tshark or"))
        QSKIP(qPrintable(problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QList<Row> rows = manifestRows(m_manifest, link);
    QCOMPARE(frames.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row& m = rows[i];
        const QStringList& f = frames[i];
        const QString where = QString("record %1").arg(QString(m[Number]));
        QVERIFY2(f.size() == 7, qPrintable(where));
        QVERIFY2(f[0] == "1", qPrintable(where + ": FCS status " + f[0]));
        // The truncated IAM is the one frame meant to be malformed.
        const bool damaged = m[Info] == "truncated";
        QVERIFY2(f[6].contains("Malformed") == damaged, qPrintable(where + ": " + f[6]));
        QCOMPARE(f[1], QString(m[Opc]));
        QCOMPARE(f[2], QString(m[Dpc]));
        if (m[Protocol] == "ISUP") {
            QCOMPARE(f[3], QString(m[Ref]));
            QCOMPARE(f[4], isupType.value(QString(m[Message]), "?"));
        }
        if (m[Protocol].startsWith("TCAP/"))
            QCOMPARE(f[5], QString("0x09")); // every TCAP message travels in a UDT
    }
}

void TstTracegen::tsharkLapd()
{
    const QMap<QString, QString> q931Type = {
        {"ALERTING", "0x01"}, {"CALL PROCEEDING", "0x02"}, {"SETUP", "0x05"}, {"CONNECT", "0x07"},
        {"CONNECT ACKNOWLEDGE", "0x0f"}, {"DISCONNECT", "0x45"}, {"RELEASE", "0x4d"},
        {"RELEASE COMPLETE", "0x5a"},
    };
    QList<QStringList> frames;
    const QString problem = tshark(m_hexdump + "/link2.txt", 203,
                                   {"lapd.sapi", "lapd.tei", "q931.message_type", "q931.call_ref",
                                    "_ws.expert.message"},
                                   {}, &frames);
    if (problem.startsWith("tshark or"))
        QSKIP(qPrintable(problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QList<Row> rows = manifestRows(m_manifest, 2);
    QCOMPARE(frames.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row& m = rows[i];
        const QStringList& f = frames[i];
        QCOMPARE(f.size(), 5);
        QCOMPARE(f[0], QString("0"));
        QCOMPARE(f[1], QString("0"));
        QVERIFY2(f[4].isEmpty(), qPrintable(QString(m[Number]) + ": " + f[4]));
        if (m[Protocol] == "Q.931") {
            QCOMPARE(f[2], q931Type.value(QString(m[Message]), "?"));
            QCOMPARE(f[3].toUInt(nullptr, 16), m[Ref].toUInt());
        } else {
            QCOMPARE(f[2], QString());
        }
    }
}

void TstTracegen::tsharkV5()
{
    // tshark reaches the V5 data link dissector only through a user DLT; the envelope
    // address is stripped in the hexdump because that dissector starts at the data
    // link address. No frame departs from EN 300 324-1 in a way tshark flags.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QFile dlts(config.filePath("user_dlts"));
    QVERIFY(dlts.open(QIODevice::WriteOnly));
    dlts.write("\"User 0 (DLT=147)\",\"v5dl\",\"0\",\"\",\"0\",\"\"\n");
    dlts.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WIRESHARK_CONFIG_DIR", config.path());
    QList<QStringList> frames;
    const QString problem = tshark(m_hexdump + "/link3.txt", 147,
                                   {"_ws.col.Protocol", "v52.msg_type", "_ws.expert.message"},
                                   {}, &frames, env);
    if (problem.startsWith("tshark or"))
        QSKIP(qPrintable(problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QList<Row> rows = manifestRows(m_manifest, 3);
    QCOMPARE(frames.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row& m = rows[i];
        const QStringList& f = frames[i];
        QCOMPARE(f.size(), 3);
        QVERIFY2(!f[2].contains("Malformed"), qPrintable(QString(m[Number]) + ": " + f[2]));
        // Layer 3 messages reach the V5.2 dissector; RR, SABME and UA stay in the data link.
        QCOMPARE(f[0], QString(m[Protocol] == "LAPV5" ? "V5DL" : "V52"));
        QCOMPARE(f[1].isEmpty(), m[Protocol] == "LAPV5");
    }
}

QTEST_GUILESS_MAIN(TstTracegen)
#include "tst_tracegen.moc"
