#include "FullDecodeWidget.h"

#include "CodecGroup.h"
#include "Config.h"
#include "MonDialogs.h"
#include "ui_viewDecodedForm.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QTextStream>
#include <QTreeWidget>

namespace {
const QString SettingsGroup = QStringLiteral("SubsystemsShow");
constexpr int RuleLength = 70;

QString lastDirOrHome()
{
    Config zr(QStringLiteral("zr"), Config::User);
    const QString last = zr.readEntry(QStringLiteral("MonLastDir"));
    return last.isEmpty() ? QDir::homePath() + QStringLiteral("/ZR/") : last;
}
} // namespace

FullDecodeWidget::FullDecodeWidget(MDecoder* decoder, QWidget* parent, const char* name, Qt::WindowFlags f)
    : QWidget(parent, f)
    , m_ui(std::make_unique<Ui::viewDecodedForm>())
    , m_decoder(decoder)
    , m_owner(parent)
{
    m_ui->setupUi(this);
    setObjectName(name && *name ? QString::fromLatin1(name) : QStringLiteral("viewDecodedForm"));
    resize(minimumSizeHint().expandedTo(QSize(291, 374)));
    QFont font = m_ui->lv->font();
    font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    m_ui->lv->setFont(font);
    m_ui->lv->setSortingEnabled(false);
    m_ui->lv->setColumnCount(1);
    m_ui->lv->setHeaderLabels({tr("Messages")});
    m_ui->lv->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    buildLayerMenu();
    connect(m_ui->button, &QToolButton::clicked, this, &FullDecodeWidget::popup);
    connect(m_ui->expandButton, &QToolButton::toggled, this, &FullDecodeWidget::expand);
    if (!parent) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &QWidget::close);
    }
    m_ui->saveButton->setIcon(QIcon(QStringLiteral(":/pics/mon_file.png")));
    connect(m_ui->saveButton, &QToolButton::clicked, this, &FullDecodeWidget::save);
}

FullDecodeWidget::~FullDecodeWidget()
{
    writeLayerSettings();
}

QTreeWidget* FullDecodeWidget::tree() const
{
    return m_ui->lv;
}
QToolButton* FullDecodeWidget::expandButton() const
{
    return m_ui->expandButton;
}
QToolButton* FullDecodeWidget::saveButton() const
{
    return m_ui->saveButton;
}
QToolButton* FullDecodeWidget::layersButton() const
{
    return m_ui->button;
}

void FullDecodeWidget::writeLayerSettings()
{
    Config store(QStringLiteral("zrmon"), Config::User);
    store.setGroup(SettingsGroup);
    for (auto it = m_layerItems.cbegin(); it != m_layerItems.cend(); ++it)
        store.writeEntry(it.key(), !it.value().isEmpty() && it.value().first()->isChecked());
    store.sync();
}

void FullDecodeWidget::buildLayerMenu()
{
    delete m_layerMenu;
    m_layerItems.clear();
    m_layerMenu = new QMenu(this);
    Config store(QStringLiteral("zrmon"), Config::User);
    store.setGroup(SettingsGroup);
    QStringList seen;
    const CodecGroup* group = m_decoder ? m_decoder->codecGroup() : nullptr;
    for (unsigned link = 0; group && link < CodecGroup::LinkCount; ++link) {
        const Codec::Decoder* decoder = group->decoder(link);
        if (!decoder || !decoder->codecInfo())
            continue;
        const Codec::CodecInfo* info = decoder->codecInfo();
        if (seen.contains(info->getName()))
            continue;
        if (!seen.isEmpty())
            m_layerMenu->addSeparator();
        seen << info->getName();
        for (const QString& layer : info->getSubsystems()) {
            QAction* item = m_layerMenu->addAction(layer);
            item->setCheckable(true);
            item->setChecked(store.readBoolEntry(layer, false));
            m_layerItems[layer] << item;
        }
    }
    connect(m_layerMenu, &QMenu::triggered, this, &FullDecodeWidget::ssCheck);
}

void FullDecodeWidget::popup()
{
    m_layerMenu->popup(QCursor::pos());
}

void FullDecodeWidget::ssCheck(QAction* item)
{
    // A checkable action has already turned its mark over; its namesakes follow it.
    const QString name = item->text();
    const bool on = item->isChecked();
    for (QAction* other : m_layerItems.value(name))
        other->setChecked(on);
    for (int i = 0; i < m_ui->lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_ui->lv->topLevelItem(i);
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->text(0) == name)
                top->child(c)->setExpanded(on);
    }
}

bool FullDecodeWidget::layerChecked(const QString& name) const
{
    const QList<QAction*> items = m_layerItems.value(name);
    return !items.isEmpty() && items.first()->isChecked();
}

void FullDecodeWidget::appendMessage(const DecodedMessage& message)
{
    if (message.isEmpty())
        return;
    QString summary;
    for (const DecodedLayer& layer : message)
        if (layer.name == QLatin1String(ShortLayer))
            summary = layer.lines.join(QString());
    auto* top = new QTreeWidgetItem(QStringList{summary});
    m_ui->lv->addTopLevelItem(top);
    for (const DecodedLayer& layer : message) {
        if (layer.name == QLatin1String(ShortLayer))
            continue;
        auto* item = new QTreeWidgetItem(top, QStringList{layer.name});
        for (const QString& line : layer.lines)
            new QTreeWidgetItem(item, QStringList{line});
        item->setExpanded(layerChecked(layer.name));
    }
    top->setExpanded(false);
    m_lastMessage = top;
}

void FullDecodeWidget::showMessage(const DecodedMessage& message)
{
    m_ui->lv->clear();
    m_lastMessage = nullptr;
    appendMessage(message);
    expand(m_expanded);
    const QSignalBlocker block(m_ui->expandButton);
    m_ui->expandButton->setChecked(m_expanded);
}

void FullDecodeWidget::expand(bool on)
{
    for (int i = 0; i < m_ui->lv->topLevelItemCount(); ++i)
        m_ui->lv->topLevelItem(i)->setExpanded(on);
    m_expanded = on;
}

void FullDecodeWidget::decoderUpdate(MDecoder* decoder)
{
    m_decoder = decoder;
    buildLayerMenu();
}

void FullDecodeWidget::save()
{
    const QString dir = lastDirOrHome();
    QDir().mkdir(dir);
    const QString proposed = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")) + ".txt";
    QString start = dir;
    if (!start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    const QString path = MonDialogs::instance().saveFileName(this, tr("Save decoded messages as..."), start + proposed,
                                                            tr("zr files (*.txt);;All files (*.*)"));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.exists() && info.isReadable() && info.isWritable()) {
        const int answer = MonDialogs::instance().message(
            this, QMessageBox::Warning, tr("Warning"), tr("File\n%1\nalready exists.\n\nOverwrite?").arg(path),
            {tr("Yes"), tr("No")}, 0, 1);
        if (answer != 0)
            return;
    }
    writeText(path);
}

bool FullDecodeWidget::writeText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        MonDialogs::instance().message(this, QMessageBox::Warning, tr("Error"),
                                       tr("cannot open file %1 for writing").arg(path), {tr("Dismiss")}, 0, 0);
        return false;
    }
    QTextStream out(&file);
    const QString rule(RuleLength, QLatin1Char('-'));
    for (int i = 0; i < m_ui->lv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = m_ui->lv->topLevelItem(i);
        out << top->text(0) << "\n\n";
        for (int c = 0; c < top->childCount(); ++c) {
            const QTreeWidgetItem* layer = top->child(c);
            for (int l = 0; l < layer->childCount(); ++l)
                out << layer->child(l)->text(0) << '\n';
        }
        out << '\n' << rule << "\n\n";
    }
    out.flush();
    return true;
}

void FullDecodeWidget::closeEvent(QCloseEvent* event)
{
    if (m_owner)
        m_owner->close();
    emit closeDecodeWnd();
    event->ignore();
}

void FullDecodeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        m_ui->lv->setHeaderLabels({tr("Messages")});
    }
    QWidget::changeEvent(event);
}
