#include "filechoose.h"

#include <QHBoxLayout>

namespace {

QString realDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                   QFileDialog::Options options, bool save)
{
    return save ? QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, options)
                : QFileDialog::getOpenFileName(parent, caption, start, filter, nullptr, options);
}

FileChoose::DialogFunction& dialogFunction()
{
    static FileChoose::DialogFunction f = realDialog;
    return f;
}

} // namespace

FileChoose::FileChoose(QWidget* parent, const char* name, Qt::WindowFlags f)
    : QWidget(parent, f)
    , m_line(new QLineEdit(this))
    , m_button(new QPushButton(QStringLiteral("..."), this))
    , m_title(tr("Choose a filename to save under"))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &FileChoose::buttonClicked);
}

void FileChoose::setDialogFunction(DialogFunction f)
{
    dialogFunction() = f ? std::move(f) : DialogFunction(realDialog);
}

void FileChoose::buttonClicked()
{
    // "*" rather than "*.*", which would hide names without a dot.
    const QFileDialog::Options options = m_save ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
    const QString answer = dialogFunction()(this, m_title, m_line->text(), tr("any (*)"), options, m_save);
    if (!answer.isEmpty())
        m_line->setText(answer);
}
