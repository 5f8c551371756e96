// capture_cli PORT TRACE SIZE: connects to 127.0.0.1:PORT, logs in as "op" with the
// password read from the first line of standard input, and captures into TRACE
// until it is killed. Prints "CAPTURING" once the capture runs.

#include <RCLogin.h>
#include <process.h>
#include <tracewriter.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: capture_cli PORT TRACE SIZE\n");
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    QTcpSocket socket;
    RCLogin login(&socket);
    Remote::Process process(&socket);
    TraceWriter writer;
    if (!writer.open(args[2], args[3].toUInt())) {
        std::fprintf(stderr, "capture_cli: %s\n", qPrintable(writer.lastError()));
        return 1;
    }
    QObject::connect(&process, &Remote::Process::pushData, &writer, &TraceWriter::write);
    QObject::connect(&login, &RCLogin::error, [](const QString& text) {
        std::fprintf(stderr, "capture_cli: %s\n", qPrintable(text));
        QCoreApplication::exit(1);
    });
    QObject::connect(&login, &RCLogin::loggedIn, [&] {
        process.start();
        std::printf("CAPTURING\n");
        std::fflush(stdout);
    });
    QObject::connect(&socket, &QTcpSocket::connected, [&] { login.login(QStringLiteral("op"), password); });
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(args[1].toUInt()));
    return app.exec();
}
