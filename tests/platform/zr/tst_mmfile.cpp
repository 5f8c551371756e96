#include "MMFile.h"
#include "velmo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString thrown(const QString& name, int mode, unsigned size = MMFile::NoResize)
{
    try {
        MMFile f(QFile::encodeName(name).constData(), mode, MMFile::Private, size);
        return QString();
    } catch (const velmo::runtime_error& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestMMFile : public QObject {
    Q_OBJECT
private slots:
    void readFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing file") << "missing" << "MMFile: open %1: No such file or directory";
        QTest::newRow("directory") << "dir" << "MMFile: stat %1: Is a directory";
        QTest::newRow("empty file") << "empty" << "MMFile: map %1: No data available";
    }
    void readFailures()
    {
        QFETCH(QString, what);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(what);
        if (what == "dir")
            QVERIFY(QDir().mkdir(name));
        if (what == "empty")
            QVERIFY(writeFile(name, QByteArray()));
        QCOMPARE(thrown(name, MMFile::ReadOnly), expected.arg(name));
    }

    void writeModeCreatesExactSize0600()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("trace.dat");
        {
            MMFile f(QFile::encodeName(name).constData(), MMFile::ReadWrite, MMFile::Shared, 8192);
            QVERIFY(f.address() != nullptr);
            QCOMPARE(f.length(), std::size_t(8192));
            static_cast<char*>(f.address())[8191] = 'z';
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(static_cast<long long>(st.st_size), 8192LL);
        // Blocks are allocated, not a sparse hole.
        QVERIFY(static_cast<long long>(st.st_blocks) * 512 >= 8192);
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().at(8191), 'z');
    }

    void writeModeCutsALongerFileToSize()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("trace.dat");
        QVERIFY(writeFile(name, QByteArray(10000, 'x')));
        {
            MMFile f(QFile::encodeName(name).constData(), MMFile::ReadWrite, MMFile::Shared, 4096);
            QCOMPARE(f.length(), std::size_t(4096));
        }
        QCOMPARE(QFileInfo(name).size(), 4096);
    }

    void writeUnderAFileFails()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath("plain");
        QVERIFY(writeFile(plain, "x"));
        // A parent that is a regular file: even root cannot create beneath it.
        const QString name = plain + "/trace.dat";
        QCOMPARE(thrown(name, MMFile::ReadWrite, 4096), QString("MMFile: open %1: Not a directory").arg(name));
    }

    void fileSizeLimitThrowsWithoutSigbus()
    {
        QTemporaryDir dir;
        const QByteArray name = QFile::encodeName(dir.filePath("big.dat"));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            int code = 3;
            try {
                MMFile f(name.constData(), MMFile::ReadWrite, MMFile::Shared, 1 << 20);
                static_cast<char*>(f.address())[(1 << 20) - 1] = 1; // would be SIGBUS if sparse
                code = 1;
            } catch (const velmo::runtime_error& e) {
                code = std::strncmp(e.what(), "MMFile: truncate ", 17) == 0 ? 0 : 2;
            }
            ::_exit(code);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the child died from a signal");
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(name)));
    }

    void readMappingSeesLaterWrites_data()
    {
        QTest::addColumn<int>("sharing");
        QTest::newRow("Private") << int(MMFile::Private);
        QTest::newRow("Shared") << int(MMFile::Shared);
    }
    void readMappingSeesLaterWrites()
    {
        QFETCH(int, sharing);
        QTemporaryDir dir;
        const QByteArray name = QFile::encodeName(dir.filePath("live.dat"));
        MMFile writer(name.constData(), MMFile::ReadWrite, MMFile::Shared, 4096);
        MMFile reader(name.constData(), MMFile::ReadOnly, MMFile::Sharing(sharing));
        QCOMPARE(reader.length(), std::size_t(4096));
        const auto* seen = static_cast<const volatile char*>(reader.address());
        QCOMPARE(int(seen[100]), 0);
        static_cast<char*>(writer.address())[100] = 'w';
        QCOMPARE(int(seen[100]), int('w'));
    }

    void descriptorFormLeavesTheDescriptorOpen()
    {
        QTemporaryDir dir;
        const QByteArray name = QFile::encodeName(dir.filePath("fd.dat"));
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        {
            MMFile f(fd, MMFile::ReadWrite, MMFile::Shared, 1024);
            QCOMPARE(f.length(), std::size_t(1024));
            static_cast<char*>(f.address())[0] = 'd';
        }
        char c = 0;
        QCOMPARE(::pread(fd, &c, 1, 0), ssize_t(1));
        QCOMPARE(c, 'd');
        QCOMPARE(::close(fd), 0);
    }

    void moveTransfersTheMapping()
    {
        QTemporaryDir dir;
        const QByteArray name = QFile::encodeName(dir.filePath("m.dat"));
        MMFile a(name.constData(), MMFile::ReadWrite, MMFile::Shared, 512);
        void* address = a.address();
        MMFile b(std::move(a));
        QCOMPARE(b.address(), address);
        QCOMPARE(b.length(), std::size_t(512));
        QCOMPARE(a.address(), nullptr);
    }
};

QTEST_APPLESS_MAIN(TestMMFile)
#include "tst_mmfile.moc"
