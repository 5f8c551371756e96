/*
 * Sets up stores on disk, opens a FilterConfImpl on them and drives its controls the way a user
 * would. A test calls writeStores first, because the window reads its paths and groups from there,
 * then builds a Window and works through its helpers. Results are read from the window's section
 * maps with base and part, or from the store with stored; both report a missing key as "<absent>",
 * which keeps it apart from an empty value.
 */
#pragma once
// The filter setup window over the fake codecs and the fixture widgets, with stores
// of the test's own and scripted dialogs.

#include "Config.h"
#include "FakeDialogs.h"
#include "FilterConfImpl.h"
#include "GroupWidgetImpl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace fx {

using Sections = QMap<QString, QMap<QString, QString>>;
using namespace zrfilterconf;

inline QString zrFile()
{
    return Config(QStringLiteral("zr"), Config::User).fileName();
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Empties the stores, then writes the paths of the fixture and the sections into
// "zr" (or into file).
inline void writeStores(const Sections& sections, const QString& file = QString())
{
    // Only the two user stores are removed; a named file is opened as it stands.
    QFile::remove(zrFile());
    QFile::remove(Config(QStringLiteral("zrfilterconf"), Config::User).fileName());
    {
        // The paths are synced and this object is gone before a second Config opens the same store
        // below.
        Config zr(QStringLiteral("zr"), Config::User);
        zr.writeEntry(QStringLiteral("codecs_path"), QStringLiteral(ZR_FS_CODECS));
        zr.writeEntry(QStringLiteral("widgets_path"), QStringLiteral(ZR_FS_WIDGETS));
        zr.writeEntry(QStringLiteral("codecs_conf"), QStringLiteral("codecs.conf"));
        QVERIFY(zr.sync());
    }
    Config c(file.isEmpty() ? QStringLiteral("zr") : file, file.isEmpty() ? Config::User : Config::File);
    for (auto s = sections.constBegin(); s != sections.constEnd(); ++s) {
        c.setGroup(s.key());
        for (auto k = s->constBegin(); k != s->constEnd(); ++k)
            c.writeEntry(k.key(), k.value());
    }
    QVERIFY(c.sync());
}

inline QString stored(const QString& section, const QString& key, const QString& file = QString())
{
    Config c(file.isEmpty() ? QStringLiteral("zr") : file, file.isEmpty() ? Config::User : Config::File);
    c.setGroup(section);
    return c.readEntry(key, QStringLiteral("<absent>"));
}

struct Window {
    explicit Window(const Arguments& args = Arguments())
    {
        w = std::make_unique<FilterConfImpl>(args);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    template <class T>
    T* child(const char* name) const
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    QStringList items(const char* name) const
    {
        QStringList out;
        for (int i = 0; i < combo(name)->count(); ++i)
            out << combo(name)->itemText(i);
        return out;
    }
    void pickCodec(const QString& codec)
    {
        QComboBox* c = combo("protocolList");
        c->setCurrentIndex(c->findText(codec));
        // setCurrentIndex does not emit the activated signals, which Qt keeps for choices by the
        // user, so they are emitted by hand here and in pickGroup.
        emit c->textActivated(codec);
    }
    void pickGroup(int row)
    {
        QComboBox* c = combo("linksList");
        c->setCurrentIndex(row);
        emit c->activated(row);
    }
    void showTab(int index) { child<QTabWidget>("TabWidget")->setCurrentIndex(index); }
    QString base(int section, const QString& key) const
    {
        return w->sectionMap(section).value(QStringLiteral("__basename")).value(key, QStringLiteral("<absent>"));
    }
    QString part(int section, const QString& part, const QString& key) const
    {
        return w->sectionMap(section).value(part).value(key, QStringLiteral("<absent>"));
    }
    QString note() const
    {
        // A hidden label counts as no note, whatever text it still holds.
        QLabel* l = child<QLabel>("noWidgetLabel");
        return l->isVisible() ? l->text() : QString();
    }
    QSpinBox* spin(const char* name) const
    {
        if (!w->currentWidget())
            qFatal("no widget shown");
        QSpinBox* s = w->currentWidget()->findChild<QSpinBox*>(QString::fromLatin1(name));
        if (!s)
            qFatal("no spin box %s", name);
        return s;
    }

    // Declared before w, so the scripted dialogs exist before the window is built and outlive it.
    win::FakeDialogs dialogs;
    std::unique_ptr<FilterConfImpl> w;
};

// Runs act on the next modal widget that shows up.
inline void whenModal(const std::function<void(QWidget*)>& act)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping first keeps act from running twice if it spins the event loop. The timer is
            // deleted later because its own slot is still running.
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

const QString Choose = QStringLiteral("Choose the protocol of this group.");

inline QString cannotEdit(const QString& codec)
{
    return QStringLiteral("Protocol %1 cannot be edited here; its settings are kept as stored.").arg(codec);
}

} // namespace fx
