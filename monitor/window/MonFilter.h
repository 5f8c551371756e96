#pragma once
// The filter pass: copies the packets of the open trace that pass the codecs'
// filters into a private temporary trace, with progress, a found counter and cancel.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class CBData;
class MDecoder;
class QTemporaryFile;
namespace Ui {
class FilterProgress;
}

class MonFilter : public QDialog {
    Q_OBJECT

public:
    // Where the filter's decoding front end loads its codecs from; empty paths mean
    // the program's own codec directory.
    struct Codecs {
        QString configurationFile;
        QString directory;
    };
    static constexpr std::uint64_t TraceOverhead = 560;
    static constexpr std::uint64_t RecordOverhead = 12;

    MonFilter(CBData* source, QWidget* parent, const char* name = nullptr, Codecs codecs = {});
    ~MonFilter() override;

    // Runs the dialog; the open result file (unlinked by the caller once mapped),
    // or null when nothing passed, the user cancelled or the pass failed.
    static std::unique_ptr<QTemporaryFile> run(CBData* source, QWidget* parent, Codecs codecs = {});

    bool prepareDecoder();
    // Builds the result; the open file or null.
    std::unique_ptr<QTemporaryFile> doFiltering();
    // 560 + the sum of 12 + body size over the source's packets; 0 after a failed walk.
    std::uint64_t calcBufferSize();
    std::uint64_t count() const { return m_count; }

    // Test hook, called after every progress change with the percent shown.
    std::function<void(int)> onProgress;

    Ui::FilterProgress* form() const { return m_ui.get(); }

public slots:
    void startFilter();
    void accept() override;
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<QTemporaryFile> fail(const QString& reason);

    std::unique_ptr<Ui::FilterProgress> m_ui;
    CBData* m_source;
    Codecs m_codecs;
    std::unique_ptr<MDecoder> m_decoder;
    std::unique_ptr<QTemporaryFile> m_result;
    std::uint64_t m_count = 0;
    bool m_stop = false;
    bool m_cancelled = false;
    bool m_failed = false;
};
