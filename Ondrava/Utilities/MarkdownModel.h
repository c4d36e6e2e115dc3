#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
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
    // The fragment cmark-gfm renders, raw HTML passed through: what "复制 HTML" copies.
    Q_PROPERTY(QString html READ html NOTIFY textChanged)

public:
    // Null opens nothing.
    explicit MarkdownModel(std::shared_ptr<AddressOpener> opener, QObject *parent = nullptr);
    ~MarkdownModel() override;

    // The sample of the interface language ("en" or any other).
    static QString sample(const QString &language);
    static QString renderFragment(const QString &markdown);
    // The fragment made safe for the rich-text preview: nothing that loads or runs survives,
    // task boxes become ☐ and ☑.
    static QString previewFragment(const QString &fragment);
    static QString styleSheet(bool dark);

    QString text() const { return m_text; }
    void setText(const QString &value);
    QString html() const { return m_html; }

    // The preview page: the style sheet of the scheme around the safe fragment.
    Q_INVOKABLE QString previewPage(bool dark) const;
    Q_INVOKABLE void copyHtml() const;
    Q_INVOKABLE QString polishPrompt() const;
    Q_INVOKABLE void askAssistant();
    // Opens web and mail links with the desktop; anything else does nothing.
    Q_INVOKABLE bool openLink(const QString &link);
    // The split of editor and preview, kept per place ("page" or "panel").
    Q_INVOKABLE double split(const QString &place) const;
    Q_INVOKABLE void setSplit(const QString &place, double fraction);

    std::function<void()> showMainWindow;

signals:
    void textChanged();

private:
    std::shared_ptr<AddressOpener> m_opener;
    QString m_text;
    QString m_html;
};
