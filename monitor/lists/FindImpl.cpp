#include "FindImpl.h"

#include "ui_FindDialog.h"

#include <QCloseEvent>

FindImpl::FindImpl(QWidget* parent, const char* name, bool modal)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::FindDialog>())
{
    m_ui->setupUi(this);
    setObjectName(QString::fromLatin1(name ? name : "FindDialog"));
    setModal(modal);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(minimumSizeHint().expandedTo(QSize(152, 108)));
    connect(m_ui->findNextButton, &QPushButton::toggled, this, &FindImpl::startSearch);
}

FindImpl::~FindImpl() = default;

QProgressBar* FindImpl::progressBar() const
{
    return m_ui->findProgressBar;
}

QPushButton* FindImpl::findNextButton() const
{
    return m_ui->findNextButton;
}

QLineEdit* FindImpl::stringEdit() const
{
    return m_ui->string;
}

void FindImpl::startSearch(bool on)
{
    if (on) {
        m_ui->findNextButton->setText(tr("Stop"));
        m_ui->string->setEnabled(false);
        emit findString(m_ui->string->text());
        return;
    }
    m_ui->findNextButton->setText(tr("Find next"));
    m_ui->string->setEnabled(true);
    emit cancel();
}

void FindImpl::stopSearch()
{
    if (m_ui->findNextButton->isChecked()) {
        m_ui->findNextButton->setChecked(false);
        return;
    }
    m_ui->findNextButton->setText(tr("Find next"));
    m_ui->string->setEnabled(true);
    emit cancel();
}

void FindImpl::release()
{
    m_ui->findNextButton->setChecked(false);
}

void FindImpl::resetProgress()
{
    m_ui->findProgressBar->reset();
    m_ui->findProgressBar->setValue(0);
}

void FindImpl::closeEvent(QCloseEvent* event)
{
    // A shown dialog closes through reject(), which stops the search.
    if (!isVisible())
        stopSearch();
    QDialog::closeEvent(event);
}

void FindImpl::reject()
{
    stopSearch();
    QDialog::reject();
}

void FindImpl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
