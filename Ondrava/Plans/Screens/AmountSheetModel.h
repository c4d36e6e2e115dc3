#pragma once

#include "FormSheet.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// A sheet that asks for one amount: the text read as fen, refused below 1 fen. It writes
// nothing itself: a press of "保存" hands the amount to its caller.
class AmountSheetModel : public FormSheet
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the plan screens")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // "金额看不懂" while the text cannot be read as an amount; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    AmountSheetModel(QString title, QString note, QString text, std::function<void(qint64)> onSave,
                     QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString note() const { return m_note; }
    QString text() const { return m_text; }
    void setText(const QString &text) { assign(m_text, text); }
    bool busy() const { return m_busy; }
    void setBusy(bool busy) { assign(m_busy, busy); }
    QString error() const;
    bool canSave() const override;
    // The amount in fen, when the text reads as at least 1 fen.
    std::optional<qint64> amount() const;

    Q_INVOKABLE void save();

private:
    QString m_title;
    QString m_note;
    QString m_text;
    bool m_busy = false;
    std::function<void(qint64)> m_onSave;
};
