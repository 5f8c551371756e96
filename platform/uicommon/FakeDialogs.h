#pragma once
// Scripted dialogs for tests: answers from queues, and a record of what was asked.

#include "UiDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace win {

struct Asked {
    QString kind; // "open", "save" or "box"
    QString caption;
    QString text;
    QStringList buttons;
};

// File dialogs answer the next name (a cancel when the queue is empty), boxes the
// next index (the escape button when empty). Installed while it lives.
class FakeDialogs : public UiDialogs {
public:
    FakeDialogs() { install(this); }
    ~FakeDialogs() override { install(nullptr); }

    QString openFileName(QWidget*, const QString& caption, const QString& directory, const QString&) override
    {
        asked.append({QStringLiteral("open"), caption, directory, {}});
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& proposed, const QString&) override
    {
        asked.append({QStringLiteral("save"), caption, proposed, {}});
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    int message(QWidget*, QMessageBox::Icon, const QString& caption, const QString& text, const QStringList& b,
                int, int escapeButton) override
    {
        asked.append({QStringLiteral("box"), caption, text, b});
        if (onBox)
            onBox();
        return answers.isEmpty() ? escapeButton : answers.takeFirst();
    }

    // "caption|text|button,button" per box asked.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Asked& a : asked)
            if (a.kind == QLatin1String("box"))
                texts << a.caption + QLatin1Char('|') + a.text + QLatin1Char('|') + a.buttons.join(QLatin1Char(','));
        return texts;
    }

    QStringList files;
    QList<int> answers;
    QList<Asked> asked;
    std::function<void()> onBox;
};

} // namespace win
