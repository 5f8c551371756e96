#pragma once
// Packets decoded layer by layer as a three-level tree: the packet's summary, its
// layers, and each layer's listing lines. A layer menu chooses, per layer name,
// which layers open expanded; the shown text can be saved to a file.

#include "MDecoder.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;
class QAction;
class QTreeWidgetItem;
namespace Ui {
class viewDecodedForm;
}

// The decoded layers, then one entry "_SHORT_" holding the summary line.
using DecodedMessage = QList<DecodedLayer>;

class FullDecodeWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* ShortLayer = "_SHORT_";

    FullDecodeWidget(MDecoder* decoder, QWidget* parent = nullptr, const char* name = nullptr,
                     Qt::WindowFlags f = {});
    ~FullDecodeWidget() override;

    void showMessage(const DecodedMessage& message);
    void appendMessage(const DecodedMessage& message);
    void buildLayerMenu();
    // False (after the box) when the file cannot be written.
    bool writeText(const QString& path);

    QMenu* layerMenu() const { return m_layerMenu; }
    class QTreeWidget* tree() const;
    class QToolButton* expandButton() const;
    class QToolButton* saveButton() const;
    class QToolButton* layersButton() const;

public slots:
    void expand(bool on);
    void popup();
    void ssCheck(QAction* item);
    void save();
    void decoderUpdate(MDecoder* decoder);

signals:
    void closeDecodeWnd();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool layerChecked(const QString& name) const;
    void writeLayerSettings();

    std::unique_ptr<Ui::viewDecodedForm> m_ui;
    QTreeWidgetItem* m_lastMessage = nullptr;
    QMenu* m_layerMenu = nullptr;
    MDecoder* m_decoder;
    // One item per codec that offers the layer name; items of one name check together.
    QMap<QString, QList<QAction*>> m_layerItems;
    bool m_expanded = false;
    QPointer<QWidget> m_owner;
};
