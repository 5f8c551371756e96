#pragma once
// A spin box bound to one "__basename" key, where -1 means any. A stored text that the
// box cannot show exactly (a pattern list, a value out of range) is given back as it
// was until the user changes the box; meanwhile the tool tip shows it.

#include <QMap>
#include <QObject>
#include <QString>

class QSpinBox;

class SpinKey : public QObject {
    Q_OBJECT

public:
    SpinKey(QSpinBox* box, const QString& key, QObject* parent);

    const QString& key() const { return m_key; }
    // Absent or blank: -1. Otherwise the trimmed text as a decimal (0 when it does not
    // read), clamped by the box.
    void read(const QMap<QString, QString>& basename);
    void write(QMap<QString, QString>& basename) const;
    // "%1" stands for the kept text.
    void setTipFormat(const QString& format);

private:
    void changed();
    void showTip();

    QSpinBox* m_box;
    QString m_key;
    QString m_tipFormat = QStringLiteral("%1");
    QString m_kept;
    bool m_keeping = false;
};
