#pragma once
// A Remote::Prompt that records every question, password prompt and error box, and
// answers from scripts: questions OK and passwords Cancel when their script is empty.

#include <Prompt.h>

#include <QList>
#include <optional>
#include <QStringList>

class ScriptedPrompt : public Remote::Prompt {
public:
    // Installs a prompt that writes to calls and reads answers; both outlive it.
    static void install(QStringList* calls, QList<bool>* answers,
                        QList<std::optional<QString>>* passwords = nullptr)
    {
        Remote::Prompt::install(std::make_unique<ScriptedPrompt>(calls, answers, passwords));
    }

    ScriptedPrompt(QStringList* calls, QList<bool>* answers, QList<std::optional<QString>>* passwords = nullptr)
        : m_calls(calls)
        , m_answers(answers)
        , m_passwords(passwords)
    {
    }

    bool question(QWidget*, const QString& caption, const QString& text) override
    {
        m_calls->append(QStringLiteral("question ") + caption + QLatin1Char('|') + text);
        return m_answers->isEmpty() ? true : m_answers->takeFirst();
    }
    void error(QWidget*, const QString& caption, const QString& text) override
    {
        m_calls->append(QStringLiteral("error ") + caption + QLatin1Char('|') + text);
    }

    std::optional<QString> password(QWidget*, const QString& caption, const QString& text) override
    {
        m_calls->append(QStringLiteral("password ") + caption + QLatin1Char('|') + text);
        if (!m_passwords || m_passwords->isEmpty())
            return std::nullopt;
        return m_passwords->takeFirst();
    }

private:
    QStringList* m_calls;
    QList<bool>* m_answers;
    QList<std::optional<QString>>* m_passwords;
};
