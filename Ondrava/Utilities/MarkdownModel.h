#pragma once

#include "AppWindows.h"
#include "MarkdownPreviewBlocks.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class AddressOpener;

// The Markdown tool's one text, shared by its screen and its floating panel for the life of
// the process (never written to disk), with its HTML and the preview built from it.
class MarkdownModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Read by the view instead of the text: a megabyte handed to script on every keystroke
    // costs the GUI thread its garbage collections.
    Q_PROPERTY(bool textEmpty READ textEmpty NOTIFY textChanged)
    // The fragment cmark-gfm renders, raw HTML passed through: what "复制 HTML" copies.
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
    // The preview in blocks of safe rich text (role "html").
    Q_PROPERTY(QAbstractItemModel *previewBlocks READ previewBlocks CONSTANT)

public:
    // Texts from this many UTF-16 units on render on a worker thread, a moment after the last
    // edit; a rendering older than the latest edit is dropped.
    static constexpr qsizetype workerThreshold = 64 * 1024;
    static constexpr int debounceMs = 120;
    // A preview block ends after at least `minBlock` characters where its content allows,
    // and after `maxBlock` in any case.
    static constexpr qsizetype minBlock = 2000;
    static constexpr qsizetype maxBlock = 8000;

    struct Rendering
    {
        QString html;        // the whole fragment
        QStringList blocks;  // the safe preview, block by block
    };

    // Null opens nothing.
    // `windows`: the main window's chat that a text is polished in.
    explicit MarkdownModel(std::shared_ptr<AddressOpener> opener, AppWindows &windows = AppWindows::none(),
                           QObject *parent = nullptr);
    ~MarkdownModel() override;

    // Makes fragments safe for the rich-text preview, in document order: nothing that loads or
    // runs survives, task boxes become ☐ and ☑. An element dropped with its content may go on
    // into the next fragment.
    class PreviewRewriter
    {
    public:
        QString rewrite(const QString &fragment);

    private:
        // The element being dropped with its content, and how deep it nests in itself.
        QString m_dropping;
        int m_dropDepth = 0;
        // How many quotes are open.
        int m_quoteDepth = 0;
    };

    // The sample of the interface language ("en" or any other).
    static QString sample(const QString &language);
    static Rendering render(const QString &markdown);
    Q_INVOKABLE static QString styleSheet(bool dark);

    QString text() const { return m_text; }
    bool textEmpty() const { return m_text.isEmpty(); }
    void setText(const QString &value);
    QString html() const
    {
        renderSample();
        return m_html;
    }
    MarkdownPreviewBlocks *previewBlocks() const
    {
        renderSample();
        return m_blocks;
    }

    Q_INVOKABLE void copyHtml() const;
    Q_INVOKABLE QString polishPrompt() const;
    Q_INVOKABLE void askAssistant();
    // Opens web and mail links with the desktop; anything else does nothing.
    Q_INVOKABLE bool openLink(const QString &link);
    // The split of editor and preview, kept per place ("page" or "panel").
    Q_INVOKABLE double split(const QString &place) const;
    Q_INVOKABLE void setSplit(const QString &place, double fraction);


signals:
    void textChanged();
    // The fragment and the preview blocks now follow the text.
    void htmlChanged();

private:
    void renderOnWorker();
    void apply(const Rendering &rendering);
    // The sample is rendered when its fragment or preview is first read: the model is made at
    // start, its screen much later if ever.
    void renderSample() const;

    std::shared_ptr<AddressOpener> m_opener;
    AppWindows &m_windows;
    QString m_text;
    mutable QString m_html;
    MarkdownPreviewBlocks *m_blocks;
    QTimer m_debounce;
    quint64 m_generation = 0;
    mutable bool m_rendered = false;
};
