// The real program: ended by SIGTERM once its codecs are loaded, it exits 0,
// writes nothing of the configuration, and never loads code from its working
// directory or from the file it edits.

#include "Config.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run {
    int status = -1;
    QByteArray errors;
};

// Starts the program, waits for "codecs loaded:" on its stderr, sends SIGTERM and
// collects the rest.
Run terminateAfterLoad(const QStringList& args, const QString& workingDirectory)
{
    QProcess p;
    p.setWorkingDirectory(workingDirectory);
    p.start(QStringLiteral(ZR_BIN_DIR "/zrfilterconf"), args);
    Run run;
    if (!p.waitForStarted(10000))
        return run;
    while (!run.errors.contains("codecs loaded:") && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        run.errors += p.readAllStandardError();
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    if (!p.waitForFinished(30000))
        return run;
    run.errors += p.readAllStandardError();
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    return run;
}

} // namespace

class TestFilterConfProgram : public QObject {
    Q_OBJECT

private slots:
    void sigtermWritesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("filter.conf");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[group0]\nname=ISUP\nlinks=\"0\"\ncodec=SS7/ISUP\nopc=7\n");
        }
        const QByteArray before = readAll(file);
        const Run run = terminateAfterLoad({"-f", file, "-nofile"}, dir.path());
        QVERIFY2(run.status == 0, run.errors.constData());
        QCOMPARE(readAll(file), before);
        Config zr("zr", Config::User);
        QCOMPARE(zr.readEntry("Language"), QLocale::system().name());
    }

    void sigtermDuringAStartUpBox()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("filter.conf");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[group0\nname=X\n");
        }
        const QByteArray before = readAll(file);
        const Run run = terminateAfterLoad({"-f", file}, dir.path());
        QVERIFY2(run.status == 0, run.errors.constData());
        QCOMPARE(readAll(file), before);
    }

#ifdef ZR_DECOY_CWD
    void nothingLoadsFromTheWorkingDirectory()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("filter.conf");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[General]\ncodecs_path=codecs\nwidgets_path=widgets\ncodecs_conf=codecs.conf\n"
                    "[main]\ncodecs_path=" ZR_DECOY_CWD "/codecs\nwidgets_path=" ZR_DECOY_CWD "/widgets\n"
                    "[group0]\nname=G\ncodec=DECOY\n");
        }
        const QByteArray before = readAll(file);
        const Run run = terminateAfterLoad({"-f", file}, QStringLiteral(ZR_DECOY_CWD));
        QVERIFY2(run.status == 0, run.errors.constData());
        QVERIFY2(!run.errors.contains("decoy: loaded"), run.errors.constData());
        QCOMPARE(readAll(file), before);
    }
#endif
};

QTEST_GUILESS_MAIN(TestFilterConfProgram)
#include "tst_filterconf_program.moc"
