#pragma once

#include "RecordScreenModel.h"

#include <QString>

// One note or a new one (number 0). Edits stay here until the screen is left; leaving writes
// only what differs from what was loaded, so an edit that arrived meanwhile by sync survives.
class NoteEditScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY edited)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY edited)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY edited)
    Q_PROPERTY(qint64 noteId READ noteId NOTIFY loadedChanged)

public:
    NoteEditScreenModel(RecordDeps deps, qint64 id, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString content() const { return m_content; }
    void setContent(const QString &content);
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned);
    qint64 noteId() const { return m_noteId; }

    Q_INVOKABLE void load();
    // When the screen is left.
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

signals:
    void edited();
    void loadedChanged();

protected:
    void loadRecords() override {}

private:
    qint64 m_id;
    qint64 m_noteId = 0;
    QString m_title;
    QString m_content;
    bool m_pinned = false;
    // As loaded or last written: what "changed" is measured against.
    QString m_loadedTitle;
    QString m_loadedContent;
    bool m_loadedPinned = false;
    bool m_loaded = false;
    bool m_deleted = false;
};
