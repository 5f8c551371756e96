#include "MonImpl.h"
#include "MonTranslation.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::unique_ptr<QTranslator> translator
        = loadMonitorTranslation(QCoreApplication::applicationDirPath(), QLocale::system().name());
    if (translator)
        QCoreApplication::installTranslator(translator.get());
    int result = 0;
    {
        MonImpl window;
        window.show();
        result = QApplication::exec();
    }
    return result;
}
