#include "attribute.h"
#include "error.h"
#include "field.h"
#include "fieldline.h"
#include "support/leveldump.h"
#include "listing.h"
#include "protocol.h"
#include "strcond.h"
#include "tree.h"
#include "support/qtcheck.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace engine;

namespace {

FieldSpec spec(int format, int32_t width, const char* text, int id = 300)
{
    FieldSpec s;
    s.format = format;
    s.width = width;
    s.text = text;
    s.name = text;
    s.id = id;
    return s;
}

std::unique_ptr<TAttribute> multiple(const char* sep, bool single, int32_t count)
{
    return TAttribute::multiple(sep, single, 0, std::make_unique<TConstExpr>(count));
}

// One field decoded from a frame that holds values at pos, exactly as long as needed.
struct Run {
    TProtocol protocol{"P", 1, "P", nullptr, nullptr};
    TSummaryRow row;
    LevelMessage level{&row};
    CTree tree{&protocol};
    Field* field = nullptr;
    std::vector<uint8_t> frame;
    int32_t position = 0;
    int32_t result = 0;

    Run(int order, FieldSpec s, std::unique_ptr<StrCond> table = nullptr)
    {
        protocol.setBitOrder(order);
        auto f = std::make_unique<Field>(&protocol, std::move(s));
        field = f.get();
        if (table)
            field->setValueTable(std::move(table));
        protocol.AddComponent(std::move(f));
    }
    void fill(int32_t pos, const std::vector<uint32_t>& values, int32_t extraBits = 0)
    {
        const int32_t bits = pos + field->width() * int32_t(values.size()) + extraBits;
        frame.assign(std::size_t((bits + 7) / 8), 0);
        int32_t p = pos;
        for (uint32_t v : values) {
            protocol.writeBits(frame.data(), int32_t(frame.size()), p, field->width(), v);
            p += field->width();
        }
        position = pos;
    }
    void decode(const TAttribute* attributes = nullptr, bool withLevel = true)
    {
        // An exact-size copy, so the sanitizer sees reads past the end.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
        std::copy(frame.begin(), frame.end(), exact.get());
        result = field->decode(exact.get(), int32_t(frame.size()), &position,
                               withLevel ? &level : nullptr, &tree, attributes);
    }
    QStringList full() const { return toList(enginetest::levelLines(&level, 0)); }
    QStringList shortList() const { return toList(enginetest::levelLines(&level, 1)); }
};

std::unique_ptr<StrCond> table(uint32_t v, const char* text, int error = 0)
{
    return std::make_unique<StrCond>(StrCond::Equal, v, text, nullptr, error);
}

} // namespace

class TstField : public QObject {
    Q_OBJECT

private slots:
    void goldens_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<uint>>("values");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("mode"); // 0 plain, 1 single string, 2 repeated lines
        QTest::addColumn<QStringList>("lines");

        auto row = [](const char* name, int order, int depth, int pos, int width, int format,
                      int display, QString label, QList<uint> values, QString sep, int mode,
                      QStringList lines) {
            QTest::newRow(name) << order << depth << pos << width << format << display << label
                                << values << sep << mode << lines;
        };
        row("message type", 1, 0, 0, 4, 1, 0, "Message type", {9}, "", 0,
            {"      0 ....1001 Message type.................. 9 Dec"});
        row("spare lsb", 1, 0, 10, 3, 1, 0, "Spare", {5}, "", 0,
            {"        ...101.. Spare......................... 5 Dec"});
        row("spare msb", 2, 0, 10, 3, 1, 0, "Spare", {5}, "", 0,
            {"        ..101... Spare......................... 5 Dec"});
        row("octet 123", 1, 0, 984, 8, 1, 0, "Octet", {66}, "", 0,
            {"    123 01000010 Octet......................... 66 Dec"});
        row("depth 2", 1, 2, 0, 4, 1, 0, "Message type", {9}, "", 0,
            {"        0 ....1001 Message type.................. 9 Dec"});
        row("b16", 1, 0, 0, 16, 2, 0, "Sixteen", {0x1234}, "", 0,
            {"      0 ***b16** Sixteen....................... 1234 Hex"});
        row("B4 hex", 1, 0, 0, 32, 2, 0, "Word", {0xF8765432u}, "", 0,
            {"      0 ***B4*** Word.......................... F8765432 Hex"});
        row("B4 dec", 1, 0, 0, 32, 1, 0, "Big", {0xFFFFFFFFu}, "", 0,
            {"      0 ***B4*** Big........................... 4294967295 Dec"});
        row("b12", 1, 0, 0, 12, 1, 0, "CIC", {5}, "", 0,
            {"      0 ***b12** CIC........................... 5 Dec"});
        row("straddle", 1, 0, 6, 4, 1, 0, "Straddle", {9}, "", 0,
            {"        ******** Straddle...................... 9 Dec"});
        row("unknown hex", 1, 0, 0, 8, 3, 1, "Cause", {10}, "", 0,
            {"      0 00001010 Cause......................... 0A Hex: Unknown value"});
        row("table dec", 1, 0, 0, 8, 3, 2, "Cause", {16}, "", 0,
            {"      0 00010000 Cause......................... 16: Normal clearing"});
        row("single 3", 1, 0, 0, 8, 1, 0, "Digits", {1, 2, 3}, ",", 1,
            {"      0 ***b24** Digits........................ 1,2,3"});
        row("repeated 3", 1, 0, 0, 8, 1, 0, "Digits", {1, 2, 3}, ",", 2,
            {"      0 00000001 Digits........................ 1 Dec",
             "      1 00000010 Digits........................ 2 Dec",
             "      2 00000011 Digits........................ 3 Dec"});
        QList<uint> twenty;
        for (uint v = 100; v < 120; ++v)
            twenty << v;
        row("wrapped 20", 1, 0, 0, 8, 1, 0, "Digits", twenty, ",", 1,
            {"      0 ***B20** Digits........................ 100,101,102,103,104,105,106,107,",
             "                                                108,109,110,111,112,113,114,115,",
             "                                                116,117,118,119"});
        row("single hex", 2, 0, 0, 4, 2, 0, "Nibbles", {0xA, 0x1}, "", 1,
            {"      0 1010.... Nibbles....................... 0A01"});
    }
    void goldens()
    {
        QFETCH(int, order);
        QFETCH(int, depth);
        QFETCH(int, pos);
        QFETCH(int, width);
        QFETCH(int, format);
        QFETCH(int, display);
        QFETCH(QString, label);
        QFETCH(QList<uint>, values);
        QFETCH(QString, separator);
        QFETCH(int, mode);
        QFETCH(QStringList, lines);

        FieldSpec s = spec(format, width, label.toUtf8().constData());
        s.tableDisplay = display;
        Run run(order, s, format == 3 ? table(16, "Normal clearing") : nullptr);
        run.protocol.context()->depth = depth;
        run.fill(pos, std::vector<uint32_t>(values.begin(), values.end()));
        std::unique_ptr<TAttribute> attrs;
        if (mode != 0)
            attrs = multiple(separator.toUtf8().constData(), mode == 1, int32_t(values.size()));
        run.decode(attrs.get());
        QCOMPARE(run.full(), lines);
        QCOMPARE(run.result, int32_t(values.last()));
        QCOMPARE(run.position, pos + width * int(values.size()));
        QCOMPARE(run.tree.count(), int(values.size()));
        for (const QString& l : lines)
            QVERIFY(l.size() <= 80);
    }

    void lineBuilder()
    {
        QCOMPARE(QString::fromStdString(fieldLabel("A label much longer than thirty characters")),
                 QString("A label much longer than thirt"));
        QCOMPARE(QString::fromStdString(bitColumn(1, 0, 8, 8, 0x1FF)), QString("********"));
        QCOMPARE(QString::fromStdString(bitColumn(1, 0, 8, 8LL * 1000000000, 0)),
                 QString("B1000000"));
        std::string line = fieldIndent(0);
        appendOctetColumn(line, line.size(), 8 * 12345678);
        QCOMPARE(QString::fromStdString(line), QString("12345678 "));
        line = fieldIndent(0);
        appendOctetColumn(line, line.size(), 8 * 12345);
        QCOMPARE(QString::fromStdString(line), QString("  12345 "));
    }

    void columns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("append") << 3 << 0 << "" << "-5";
        QTest::newRow("append text") << 3 << 0 << " / " << "- / 5";
        QTest::newRow("append empty column") << 10 << 0 << " / " << "/ 5";
        QTest::newRow("replace") << 3 << 1 << " / " << " / 5";
        QTest::newRow("replace empty column") << 10 << 1 << " / " << "/ 5";
    }
    void columns()
    {
        QFETCH(int, column);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        FieldSpec s = spec(1, 8, "Value");
        s.column = column;
        s.columnMode = mode;
        s.columnText = text.toStdString();
        Run run(1, s);
        run.fill(0, {5});
        run.decode();
        QCOMPARE(QString(run.row.getColumn(column)), expected);
    }

    void tooShort()
    {
        Run run(1, spec(1, 8, "Value"));
        run.level.setTitle("T");
        run.fill(4, {}, 4);
        run.decode();
        QCOMPARE(run.full(), QStringList({"T", "!Error: Message too short"}));
        QCOMPARE(run.shortList(), QStringList({"T", "     ", "!Error: Message too short"}));
        QCOMPARE(run.position, 4);
        QCOMPARE(run.result, 0);
        QCOMPARE(run.tree.count(), 0);
        // Repeated values stop at the first one that does not fit.
        Run many(1, spec(1, 8, "Value"));
        many.fill(0, {1, 2});
        auto attrs = multiple(",", false, 5);
        many.decode(attrs.get());
        QCOMPARE(many.full(), QStringList({"      0 00000001 Value......................... 1 Dec",
                                           "      1 00000010 Value......................... 2 Dec",
                                           "!Error: Message too short"}));
        QCOMPARE(many.position, 16);
    }

    void errorMarks()
    {
        // ERROR holds when the value is 9.
        auto cond = std::make_unique<TExpression>(TExpression::Equal,
                                                  std::make_unique<TComponentRef>(300, 0, false),
                                                  std::make_unique<TConstExpr>(9));
        auto attrs = TAttribute::withExpression(TAttribute::Error, std::move(cond));
        Run run(1, spec(1, 8, "Value"));
        run.fill(0, {9, 8});
        attrs->append(multiple("", false, 2));
        run.decode(attrs.get());
        // The reference names the first entry, so it holds for both values.
        QCOMPARE(run.full(), QStringList({"!      0 00001001 Value......................... 9 Dec",
                                          "!      1 00001000 Value......................... 8 Dec"}));
        QVERIFY(run.level.isMarked());
        Run clean(1, spec(1, 8, "Value"));
        clean.fill(0, {8, 9});
        clean.decode(attrs.get());
        QVERIFY(!clean.level.isMarked());
    }

    void tableErrorMarksLastLine()
    {
        auto t = table(1, "Bad", 1);
        t->append(table(2, "Good"));
        Run run(1, spec(3, 8, "Cause"), std::move(t));
        run.fill(0, {2, 1});
        auto attrs = multiple("", false, 2);
        run.decode(attrs.get());
        QCOMPARE(run.full(), QStringList({"      0 00000010 Cause......................... Good",
                                          "!      1 00000001 Cause......................... Bad"}));
        QCOMPARE(run.row.fieldError(), 0);
        // The last value decides.
        auto t2 = table(1, "Bad", 1);
        t2->append(table(2, "Good"));
        Run good(1, spec(3, 8, "Cause"), std::move(t2));
        good.fill(0, {1, 2});
        good.decode(attrs.get());
        QVERIFY(!good.level.isMarked());
    }

    void tableTextOutlivesField()
    {
        TSummaryRow row;
        LevelMessage level(&row);
        {
            TProtocol protocol("P", 1, "P", nullptr, nullptr);
            auto f = std::make_unique<Field>(&protocol, spec(3, 8, "Cause"));
            f->setValueTable(table(2, "Normal clearing"));
            Field* field = f.get();
            protocol.AddComponent(std::move(f));
            const uint8_t frame[] = {2};
            int32_t position = 0;
            CTree tree(&protocol);
            field->decode(frame, 1, &position, &level, &tree, nullptr);
        }
        QCOMPARE(toList(enginetest::levelLines(&level, 0)),
                 QStringList{"      0 00000010 Cause......................... Normal clearing"});
    }

    void wrappedLineMarked()
    {
        auto attrs = TAttribute::withExpression(TAttribute::Error, std::make_unique<TConstExpr>(1));
        std::vector<uint32_t> values;
        for (uint32_t v = 100; v < 120; ++v)
            values.push_back(v);
        attrs->append(multiple(",", true, 20));
        Run run(1, spec(1, 8, "Digits"));
        run.fill(0, values);
        run.decode(attrs.get());
        const QStringList lines = run.full();
        QCOMPARE(lines.size(), 3);
        QVERIFY(!lines[0].startsWith('!'));
        QVERIFY(!lines[1].startsWith('!'));
        QCOMPARE(lines[2], QString("!") + QString(48, ' ') + "116,117,118,119");
        // A value too long for the head goes on the head's line through the last wrap step,
        // and that line is marked too.
        const std::string longText(40, 'x');
        auto attrs2 = TAttribute::withExpression(TAttribute::Error, std::make_unique<TConstExpr>(1));
        attrs2->append(multiple(",", true, 1));
        Run wide(1, spec(3, 8, "Cause"), table(3, longText.c_str()));
        wide.fill(0, {3});
        wide.decode(attrs2.get());
        QCOMPARE(wide.full(), QStringList({"!      0 00000011 Cause......................... " +
                                           QString::fromStdString(longText)}));
        QVERIFY(wide.level.isMarked());
    }

    void optionalFalse()
    {
        auto attrs = TAttribute::withExpression(TAttribute::Optional, std::make_unique<TConstExpr>(0));
        FieldSpec s = spec(1, 8, "Value");
        s.column = 3;
        Run run(1, s);
        run.fill(0, {7});
        run.decode(attrs.get());
        QCOMPARE(run.full(), QStringList());
        QCOMPARE(run.tree.count(), 0);
        QCOMPARE(run.position, 0);
        QCOMPARE(run.result, 0);
        QCOMPARE(QString(run.row.getColumn(3)), QString("-"));
    }

    void countZeroOrAbsent_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("zero") << 0;
        QTest::newRow("absent") << -1;
    }
    void countZeroOrAbsent()
    {
        QFETCH(int, count);
        FieldSpec s = spec(1, 8, "Value");
        s.column = 10;
        s.columnMode = 1;
        s.columnText = "x=";
        Run run(1, s);
        run.fill(0, {42});
        run.decode();
        QCOMPARE(run.result, 42);
        run.position = 0;
        run.row.setColumn(10, "old");
        auto attrs = multiple(",", true, count);
        run.decode(attrs.get());
        QCOMPARE(run.result, 42);
        QCOMPARE(run.position, 0);
        QCOMPARE(run.full().size(), 1);
        QCOMPARE(QString(run.row.getColumn(10)), QString("x="));
    }

    void shortForm()
    {
        FieldSpec s = spec(1, 8, "Value");
        s.shortForm = true;
        s.name = "val";
        Run run(1, s);
        run.level.setTitle("T");
        run.fill(0, {0xAB, 0x0C});
        auto attrs = multiple("", false, 2);
        run.decode(attrs.get());
        QCOMPARE(run.shortList(), QStringList({"T", "     |val = AB Hex||val = C Hex|"}));
    }

    void results()
    {
        Run dec(1, spec(1, 32, "D"));
        QCOMPARE(QString::fromStdString(dec.field->getResult(0xFFFFFFFFu)), QString("4294967295 Dec"));
        Run hex(1, spec(2, 8, "H"));
        QCOMPARE(QString::fromStdString(hex.field->getResult(0xAB)), QString("AB Hex"));
        Run str(1, spec(3, 8, "S"), table(5, "Five"));
        str.fill(0, {7});
        str.decode();
        // The argument decides, not the last decoded value.
        QCOMPARE(QString::fromStdString(str.field->getResult(5)), QString("Five"));
        QCOMPARE(QString::fromStdString(str.field->getResult(7)), QString("Unknown value"));
        Run none(1, spec(3, 8, "S"));
        QCOMPARE(thrown([&] { none.field->getResult(1); }),
                 QString("Field :: getResult / Condition == NULL"));
        none.fill(0, {1});
        QCOMPARE(thrown([&] { none.decode(); }), QString("Codec internal error / StrCond NULL"));
    }

    void tables()
    {
        Run dec(1, spec(1, 8, "D"));
        QVERIFY(!dec.field->setValueTable(table(1, "x")));
        QVERIFY(!dec.field->valueTable());
        Run str(1, spec(3, 8, "S"));
        QVERIFY(str.field->setValueTable(table(1, "x")));
    }

    void encode()
    {
        Run run(2, spec(1, 12, "Twelve"));
        uint8_t buffer[3] = {0, 0, 0};
        int32_t pos = 4;
        QCOMPARE(run.field->encodeValue(buffer, 3, &pos, 0xABC), 0);
        QCOMPARE(pos, 16);
        QCOMPARE(int(buffer[0]), 0x0A);
        QCOMPARE(int(buffer[1]), 0xBC);
        pos = 13;
        QCOMPARE(thrown([&] { run.field->encodeValue(buffer, 3, &pos, 1); }),
                 QString("Twelve........................ / Encoding:Out of stream space"));
        QCOMPARE(pos, 13);
        const int i = run.tree.AddComponent(run.field, 0x123);
        pos = 0;
        QCOMPARE(run.field->encode(buffer, 3, &pos, &run.tree, i), 1);
        QCOMPARE(readBitsMsb(buffer, 3, 0, 12), 0x123u);
        // A missing entry encodes -1.
        pos = 0;
        run.field->encode(buffer, 3, &pos, &run.tree, 5);
        QCOMPARE(readBitsMsb(buffer, 3, 0, 12), 0xFFFu);
    }

    void constructorErrors_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("width 0") << 0 << "a";
        QTest::newRow("width 33") << 33 << "a";
        QTest::newRow("no name") << 8 << "";
    }
    void constructorErrors()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        TProtocol p("P", 1, "P", nullptr, nullptr);
        FieldSpec s = spec(1, width, "Text");
        s.name = name.toStdString();
        QCOMPARE(thrown([&] { Field f(&p, s); }),
                 QString("Field constructor / DB line 0: Invalid arguments in field constructor"));
        QCOMPARE(thrown([&] { Field f(nullptr, spec(1, 8, "x")); }),
                 QString("Component constructor / Invalid arguments"));
    }
};

QTEST_APPLESS_MAIN(TstField)
#include "tst_field.moc"
