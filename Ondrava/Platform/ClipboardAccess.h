#pragma once

#include <QObject>

class QMimeData;

// The desktop's clipboard (not the primary selection) as the clipboard history reads it. No
// change count exists here, so the backend counts the change notifications it receives.
class ClipboardAccess : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Raised on every change of the clipboard's content, ours included.
    virtual quint64 changeCount() const = 0;
    // The current content, null when there is none; valid until the clipboard changes.
    virtual const QMimeData *content() const = 0;
    // Replaces the content; takes ownership. Null empties the clipboard.
    virtual void setContent(QMimeData *data) = 0;
    // Whether the content is this program's own copy.
    virtual bool ownsContent() const { return false; }
};

// The desktop's clipboard (`DesktopClipboard`).
class QtClipboardAccess : public ClipboardAccess
{
    Q_OBJECT
public:
    explicit QtClipboardAccess(QObject *parent = nullptr);
    quint64 changeCount() const override;
    const QMimeData *content() const override;
    void setContent(QMimeData *data) override;
    bool ownsContent() const override;
};

// No clipboard: nothing changes and nothing is kept.
class NullClipboardAccess : public ClipboardAccess
{
    Q_OBJECT
public:
    using ClipboardAccess::ClipboardAccess;
    quint64 changeCount() const override { return 0; }
    const QMimeData *content() const override { return nullptr; }
    void setContent(QMimeData *data) override;
};
