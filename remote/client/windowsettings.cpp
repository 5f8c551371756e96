#include "windowsettings.h"

#include <Settings.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

const QString KeyX = QStringLiteral("x");
const QString KeyY = QStringLiteral("y");
const QString KeyWidth = QStringLiteral("width");
const QString KeyHeight = QStringLiteral("height");

} // namespace

WindowSettings::WindowSettings(QWidget* window, Remote::Settings* settings, const QString& key, const char* name)
    : QObject(window)
    , m_window(window)
    , m_settings(settings)
    , m_key(key)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    restore();
}

WindowSettings::~WindowSettings()
{
    save();
}

QString WindowSettings::group() const
{
    return QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1Char('/') + m_key
        + QLatin1String("/Geometry");
}

QPoint WindowSettings::onScreen(const QPoint& pos, int width)
{
    const QRect title(pos, QSize(qMax(width, 1), TitleBarHeight));
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* s : screens) {
        if (s->availableGeometry().intersects(title))
            return pos;
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return pos;
    const QRect a = primary->availableGeometry();
    const int x = qBound(a.left(), pos.x(), qMax(a.left(), a.right() + 1 - width));
    const int y = qBound(a.top(), pos.y(), qMax(a.top(), a.bottom() + 1 - TitleBarHeight));
    return QPoint(x, y);
}

void WindowSettings::restore()
{
    if (!m_window || !m_settings)
        return;
    m_size = m_window->size();
    m_pos = m_window->pos();
    m_settings->beginGroup(group());
    const int x = m_settings->readNumEntry(KeyX, m_pos.x());
    const int y = m_settings->readNumEntry(KeyY, m_pos.y());
    const int w = m_settings->readNumEntry(KeyWidth, m_size.width());
    const int h = m_settings->readNumEntry(KeyHeight, m_size.height());
    m_settings->endGroup();
    m_window->move(onScreen(QPoint(x, y), w));
    m_window->resize(w, h);
}

void WindowSettings::save()
{
    if (!m_window || !m_settings)
        return;
    m_pos = m_window->pos();
    m_size = m_window->size();
    m_settings->beginGroup(group());
    m_settings->writeEntry(KeyX, m_pos.x());
    m_settings->writeEntry(KeyY, m_pos.y());
    m_settings->writeEntry(KeyWidth, m_size.width());
    m_settings->writeEntry(KeyHeight, m_size.height());
    m_settings->endGroup();
}
