#include "Prompt.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace Remote {

namespace {

class BoxPrompt : public Prompt {
public:
    bool question(QWidget* parent, const QString& caption, const QString& text) override
    {
        return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Ok)
            == QMessageBox::Ok;
    }
    void error(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox::information(parent, caption, text);
    }
};

std::unique_ptr<Prompt>& slot()
{
    static std::unique_ptr<Prompt> p = std::make_unique<BoxPrompt>();
    return p;
}

} // namespace

std::optional<QString> Prompt::password(QWidget* parent, const QString& caption, const QString& text)
{
    bool ok = false;
    const QString given = QInputDialog::getText(parent, caption, text, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return given;
}

Prompt& Prompt::current()
{
    return *slot();
}

void Prompt::install(std::unique_ptr<Prompt> p)
{
    slot() = p ? std::move(p) : std::make_unique<BoxPrompt>();
}

} // namespace Remote
