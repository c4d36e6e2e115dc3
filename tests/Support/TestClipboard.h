/*
 * Holds one owned QMimeData and a counter that rises by one with each setContent, copyText
 * included, so writing the same text twice still counts as two changes.
 */
#pragma once

#include "ClipboardAccess.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QString>

#include <memory>

// A clipboard the test owns: each write is one change, as X11 reports it.
class TestClipboard : public ClipboardAccess
{
public:
    quint64 changeCount() const override { return m_changes; }
    const QMimeData *content() const override { return m_data.get(); }
    void setContent(QMimeData *data) override
    {
        // reset takes ownership and deletes the previous data, so a pointer from an earlier
        // content() dangles.
        m_data.reset(data);
        ++m_changes;
    }
    void copyText(const QString &text) { setContent(mime({{"text/plain", text.toUtf8()}})); }
    static QMimeData *mime(const QList<QPair<QString, QByteArray>> &formats)
    {
        auto *data = new QMimeData;
        for (const auto &[type, bytes] : formats)
            data->setData(type, bytes);
        return data;
    }

private:
    std::unique_ptr<QMimeData> m_data;
    quint64 m_changes = 0;
};
