#pragma once
// A Remote::Prompt that records every question and error box and answers the
// questions from a script (OK when the script is empty).

#include <Prompt.h>

#include <QList>
#include <QStringList>

class ScriptedPrompt : public Remote::Prompt {
public:
    // Installs a prompt that writes to calls and reads answers; both outlive it.
    static void install(QStringList* calls, QList<bool>* answers)
    {
        Remote::Prompt::install(std::make_unique<ScriptedPrompt>(calls, answers));
    }

    ScriptedPrompt(QStringList* calls, QList<bool>* answers)
        : m_calls(calls)
        , m_answers(answers)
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

private:
    QStringList* m_calls;
    QList<bool>* m_answers;
};
