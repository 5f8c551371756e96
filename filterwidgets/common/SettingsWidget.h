#pragma once
// The base of every filter settings widget: it keeps the list parts and the
// "__basename" keys it was given, overwrites its own keys from its controls, and opens
// the Advanced dialog over the list parts.

#include "filterwidgetinterface.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QLineEdit;
class QSpinBox;
class SpinKey;

class SettingsWidget : public QWidget {
    Q_OBJECT

public:
    ~SettingsWidget() override;

    // The list parts become map without "__basename", the basename its "__basename";
    // the controls then read their keys.
    virtual void setFields(const FilterFieldMap& map);
    // The list parts plus "__basename" with the widget's own keys taken from the controls.
    virtual FilterFieldMap fields() const;

    static const QString BaseName;

public slots:
    // Orders the own list parts, runs the Advanced dialog over all list parts and,
    // when it is accepted, takes its result. Cancel changes nothing.
    void advancedDialog();

protected:
    struct OwnPart {
        QString key;
        QString name; // translated
        int order;
    };

    // ownMissingParts: whether advancedDialog creates own parts that are absent, and
    // whether setFields turns an absent or null "show_unknown" of an own part into "0".
    SettingsWidget(QWidget* parent, bool ownMissingParts);

    // The widget's list parts with their names, in tab order.
    virtual QList<OwnPart> ownParts() const = 0;
    // Reads and writes the own keys that are not spin boxes or number lines.
    virtual void readOtherKeys(QMap<QString, QString>& basename);
    virtual void writeOtherKeys(QMap<QString, QString>& basename) const;
    // Sets the form's texts again; the base then renames the own parts.
    virtual void retranslate() = 0;

    // Bindings made once by the derived constructor.
    void addSpinKey(QSpinBox* box, const QString& key);
    void addNumberLine(QLineEdit* line, const QString& key);
    // The tool tip of a spin box that keeps a stored text; "%1" is the text.
    void setStoredValueTip(const QString& format);
    // The default parts and the empty-basename state of the controls; the derived
    // constructor calls it last.
    void initialise();

    void changeEvent(QEvent* event) override;

private:
    QMap<QString, QString> defaultPart(const OwnPart& own) const;

    bool m_ownMissingParts;
    QList<SpinKey*> m_spins;
    QList<QPair<QLineEdit*, QString>> m_lines;
    FilterFieldMap m_parts;
    QMap<QString, QString> m_basename;
};
