#pragma once
// The questions and error boxes of the remote programs, behind one seam so that
// tests can answer them. The default asks with QMessageBox.

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace Remote {

class Prompt {
public:
    virtual ~Prompt() = default;
    // True for OK (the default button), false for Cancel (the escape button).
    virtual bool question(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A password typed in a masked field, or nothing for Cancel.
    virtual std::optional<QString> password(QWidget* parent, const QString& caption, const QString& text);

    // The prompt in use; never null.
    static Prompt& current();
    // Installs p; null restores the QMessageBox prompt.
    static void install(std::unique_ptr<Prompt> p);
};

} // namespace Remote
