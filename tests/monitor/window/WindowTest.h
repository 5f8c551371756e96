#pragma once
// Shared set-up of the main-window tests: answers for the dialogs, the expected
// linear image of a saved trace, and a window over the test codec.

#include "FakeDialogs.h"
#include "FileMenu.h"
#include "GuiTest.h"
#include "MonDialogs.h"
#include "MonImpl.h"
#include "TraceFixture.h"
#include "../../support/FileSizeLimit.h"

#include <QByteArray>
#include <QList>
#include <QToolButton>
#include <QStringList>

#include <csignal>
#include <functional>
#include <memory>
#include "../../support/WhenModal.h"

namespace win {

inline QToolButton* button(const QWidget& w, const char* name)
{
    auto* b = w.findChild<QToolButton*>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

inline QByteArray word(std::uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// The linear image of the given packets of content, written field by field.
inline QByteArray expectedImage(const QList<unsigned>& packets, const fixture::Content& content = fixture::standard)
{
    QByteArray records;
    for (unsigned k : packets) {
        const auto bytes = fixture::recordBytes(k, content(k));
        records.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    QByteArray header(260, 0);
    header.replace(0, 4, "wz4k");
    header.replace(12, 4, word(static_cast<std::uint32_t>(records.size() + 299)));
    header.replace(16, 4, word(300));
    header[21] = packets.isEmpty() ? 0 : 1;
    return header + records + QByteArray(299, 0);
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::unique_ptr<MonImpl> makeWindow()
{
    fixture::writeCodecStore(QStringLiteral("zr"));
    auto w = std::make_unique<MonImpl>(gui::CodecDir + "/codecs.conf", gui::CodecDir);
    w->setViewDelay(0);
    w->show();
    return w;
}

// Opens path through the Open item and waits for the view or the boxes.
// TEST/A on links 0 and 1, TEST/B on link 2, with the filters on or off.
inline void writeFilterStore(bool useFilter)
{
    fixture::writeCodecStore(QStringLiteral("zr"));
    Config zr(QStringLiteral("zr"), Config::User);
    for (const char* group : {"group0", "group1"}) {
        zr.setGroup(QString::fromLatin1(group));
        zr.writeEntry(QStringLiteral("use_filter"), useFilter ? "1" : "0");
    }
    zr.sync();
}

inline QStringList leftovers()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("zrflt.*")}, QDir::Files | QDir::Hidden);
}

inline void openThroughMenu(MonImpl& w, FakeDialogs& d, const QString& path)
{
    d.files << path;
    w.fileMenu()->openAction()->trigger();
}

// The base of a window test class: the application once, and a private home and the
// dialogs' answers around each test function. QtTest runs these slots for the derived
// class; one that declares its own cleanup() does that part itself.
class WindowTestCase : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<gui::PrivateHome> home;
    std::unique_ptr<FakeDialogs> dialogs;

private slots:
    void initTestCase() { gui::setUpApplication(); }
    void init()
    {
        home = std::make_unique<gui::PrivateHome>();
        dialogs = std::make_unique<FakeDialogs>();
    }
    void cleanup()
    {
        dialogs.reset();
        home.reset();
    }
};

} // namespace win
