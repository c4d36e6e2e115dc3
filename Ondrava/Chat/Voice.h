#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextToSpeech>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "SpeechRecognizer.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>


// The recognition language: "zh-CN" for a Chinese interface, else the English of the locale.
QString recognitionLocale(const QString &language, const QLocale &system);

// Voice input of the composer: transcript, loudness and one result per start.
class SpeechInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(QString partial READ partial NOTIFY partialChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(QVariant error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // The application's recogniser, from the chat's model; without one nothing is recognised.
    Q_PROPERTY(std::shared_ptr<SpeechRecognizer> recognizer READ recognizer WRITE setRecognizer NOTIFY recognizerChanged)

public:
    explicit SpeechInput(QObject *parent = nullptr);
    ~SpeechInput() override;

    // A recognition under way goes on with the recogniser it started on.
    std::shared_ptr<SpeechRecognizer> recognizer() const { return m_recognizer; }
    void setRecognizer(std::shared_ptr<SpeechRecognizer> recognizer);

    bool listening() const { return m_listening; }
    QString partial() const { return m_partial; }
    double level() const { return m_level; }
    QVariant error() const { return m_error.isEmpty() ? QVariant() : QVariant(m_error); }
    void setError(const QVariant &error);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void cancel();

signals:
    void listeningChanged();
    void partialChanged();
    void levelChanged();
    void errorChanged();
    void languageChanged();
    void recognizerChanged();
    // The recognised text of a finished recognition; the chat screen sends it.
    void result(const QString &text);

private:
    void finish();
    void teardown();
    void setPartial(const QString &text);
    void setLevel(double level);

    std::shared_ptr<SpeechRecognizer> m_recognizer;
    std::shared_ptr<SpeechRecognizer> m_running; // the recogniser of the current recognition
    bool m_listening = false;
    QString m_partial;
    double m_level = 0;
    QString m_error;
    QString m_language = QStringLiteral("zh");
    int m_generation = 0;
};

// The language a text is read in: Chinese when at least 30 % of its letters are ideographs.
QString speechLanguage(const QString &text, const QLocale &locale);
// The text without the Markdown marks a synthesizer would read out.
QString speakableText(const QString &text);

// Reads replies aloud with Qt TextToSpeech.
class Speaker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

public:
    explicit Speaker(QObject *parent = nullptr);
    ~Speaker() override;

    bool speaking() const { return m_speaking; }
    Q_INVOKABLE void speak(const QString &text);
    Q_INVOKABLE void stop();

signals:
    void speakingChanged();
    // Reading could not start or broke off; the message is for the user.
    void failed(const QString &message);

private:
    void setSpeaking(bool speaking);
    void reportFailure(QTextToSpeech::ErrorReason reason, const QString &detail);
    QTextToSpeech *engine();

    QPointer<QTextToSpeech> m_engine;
    bool m_speaking = false;
};
