/*
 * Loads a note into an edit buffer and writes the buffer back when asked. load fills the fields
 * together with a baseline copy, and save compares the two to decide which fields to write.
 * m_noteId names the note that save and remove act on; it starts as the requested number and
 * changes once a new note is inserted.
 */
#include "NoteEditScreenModel.h"

#include "DataStore.h"
#include "Navigator.h"
#include "Note.h"
#include "RecordNumbers.h"
#include "Uid.h"

NoteEditScreenModel::NoteEditScreenModel(RecordDeps deps, qint64 id, QObject *parent)
    : RecordScreenModel(std::move(deps), parent), m_id(id)
{
    load();
}

void NoteEditScreenModel::setTitle(const QString &title)
{
    if (m_title != title) {
        m_title = title;
        emit edited();
    }
}

void NoteEditScreenModel::setContent(const QString &content)
{
    if (m_content != content) {
        m_content = content;
        emit edited();
    }
}

void NoteEditScreenModel::setPinned(bool pinned)
{
    if (m_pinned != pinned) {
        m_pinned = pinned;
        emit edited();
    }
}

void NoteEditScreenModel::load()
{
    // Loading happens once, as a second run would overwrite what was typed. Without a store the
    // flag stays unset, so a later call can still load.
    if (m_loaded || !m_deps.store)
        return;
    m_loaded = true;
    m_noteId = m_id;
    if (const auto note = m_deps.store->first<Note>(Note::q(Note::f_id) == m_id)) {
        m_title = m_loadedTitle = note->title();
        m_content = m_loadedContent = note->content();
        m_pinned = m_loadedPinned = note->pinned();
    }
    emit edited();
    emit loadedChanged();
}

void NoteEditScreenModel::save()
{
    if (!m_loaded || m_deleted || !m_deps.store)
        return;
    // Nothing is written when both texts are empty, so opening and leaving a new note creates no
    // record.
    if (m_title.isEmpty() && m_content.isEmpty())
        return;
    const QDateTime time = now();
    // Number 0 skips the lookup. A note that no longer exists gives null too, and the text is then
    // inserted as a new note.
    if (const auto note = m_noteId != 0 ? m_deps.store->first<Note>(Note::q(Note::f_id) == m_noteId) : nullptr) {
        bool changed = false;
        if (m_title != m_loadedTitle) {
            note->setTitle(m_title);
            changed = true;
        }
        if (m_content != m_loadedContent) {
            note->setContent(m_content);
            changed = true;
        }
        if (m_pinned != m_loadedPinned) {
            note->setPinned(m_pinned);
            changed = true;
        }
        // Returning before the time is set keeps a note that was only read at its place in the
        // list sorted by last change.
        if (!changed)
            return;
        note->setUpdatedAt(time);
    } else {
        auto created = std::make_shared<Note>(nextRecordNumber<Note>(), m_title, m_content, QString(), m_pinned, time, time);
        created->setUid(newUid(quint64(time.toMSecsSinceEpoch())));
        m_deps.store->context().insert(created);
        // Leaving again updates this note instead of inserting a copy.
        m_noteId = created->id();
        emit loadedChanged();
    }
    m_loadedTitle = m_title;
    m_loadedContent = m_content;
    m_loadedPinned = m_pinned;
    // A failed save stays pending in the context and is retried by the store.
    RecordScreenModel::save();
}

void NoteEditScreenModel::remove()
{
    if (!m_deps.store)
        return;
    if (const auto note = m_deps.store->first<Note>(Note::q(Note::f_id) == m_noteId)) {
        m_deps.store->context().remove(note);
        // A failed save says so; the deletion stays pending and the store retries it.
        RecordScreenModel::save();
    }
    // Must be set before going back: save() on leaving would otherwise find no note and insert the
    // deleted text again.
    m_deleted = true;
    if (m_deps.navigator)
        m_deps.navigator->back();
}
