#pragma once
// A protocol-description variant of one subsystem, and the file it names.

#include <QFile>
#include <QString>

#include <memory>

namespace Codec {

// A QFile on one description file; fileName() is the absolute path to load.
class SpecFile : public QFile {
public:
    explicit SpecFile(const QString& path);
    ~SpecFile() override;
};

class Spec {
public:
    Spec(const QString& title, const QString& text, const QString& display, const QString& path);

    // The variant name; every decoded level of its subsystem starts with it.
    const QString& title() const { return m_title; }
    // The text the filter setup lists beside the title.
    const QString& text() const { return m_text; }
    // The text for "Error loading subsystem '%1'".
    const QString& display() const { return m_display; }
    // Absolute path of the description.
    const QString& path() const { return m_path; }

    std::unique_ptr<const SpecFile> createFile() const;

private:
    QString m_title;
    QString m_text;
    QString m_display;
    QString m_path;
};

} // namespace Codec
