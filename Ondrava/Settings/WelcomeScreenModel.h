#pragma once

#include "SettingsPageModel.h"

#include <QtQml/qqmlregistration.h>

#include <chrono>

// The first launch: (1) sign in or skip, (2) the user's nickname, a sentence about them and the
// assistant's name, (3) a first destination. `finish` stores the answers and sets the onboarded
// flag, which closes the sheet.
class WelcomeScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY changed)
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY changed)
    Q_PROPERTY(QString intro READ intro WRITE setIntro NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString greetingName READ greetingName NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool choosing READ choosing WRITE setChoosing NOTIFY changed)
    Q_PROPERTY(bool loadingProfile READ loadingProfile NOTIFY changed)
    Q_PROPERTY(bool leaving READ leaving NOTIFY changed)
    // Empty while nobody is signed in.
    Q_PROPERTY(QString signedInLine READ signedInLine NOTIFY changed)
    // Empty while this device was not removed from a circle.
    Q_PROPERTY(QString removalNotice READ removalNotice NOTIFY changed)
    Q_PROPERTY(QString cloudNote READ cloudNote NOTIFY changed)
    Q_PROPERTY(QString deviceWord READ deviceWord CONSTANT)
    // No model service can answer yet and no account brings the cloud one: the start step
    // offers setting one up.
    Q_PROPERTY(bool needsModelService READ needsModelService NOTIFY changed)
public:
    enum class Destination { chat, profile, vault, account, home, model };
    Q_ENUM(Destination)

    explicit WelcomeScreenModel(const SettingsDeps &deps, QObject *parent = nullptr);

    int step() const { return m_step; }
    void setStep(int step);
    QString user() const { return m_user; }
    void setUser(const QString &value);
    QString intro() const { return m_intro; }
    void setIntro(const QString &value);
    QString name() const { return m_name; }
    void setName(const QString &value);
    // The name as typed when it holds more than blanks, else the default name.
    QString greetingName() const;
    // The nickname holds more than spaces and tabs.
    bool canContinue() const;
    bool choosing() const { return m_choosing; }
    void setChoosing(bool value);
    bool loadingProfile() const { return m_loadingProfile; }
    bool leaving() const { return m_leaving; }
    QString signedInLine() const;
    QString removalNotice() const;
    QString cloudNote() const;
    QString deviceWord() const;
    bool needsModelService() const;

    Q_INVOKABLE void prefill(bool force = false);
    // After a sign-in: waits up to 6 s for the account's profile, then goes to step 3 when a
    // nickname is known, else to step 2. One load at a time.
    Q_INVOKABLE void loadProfile();
    // A sign-in that ended the flow: the account screen opens behind the closing sheet.
    Q_INVOKABLE void signedIn();
    // The embedded sign-in form succeeded: a registration loads the profile (or opens the
    // account sheet for the sync decision); a login or reset ends the flow.
    Q_INVOKABLE void handleSignedIn(const QString &mode);
    Q_INVOKABLE void afterAccountSheet();
    Q_INVOKABLE void clearRemovalNotice();
    Q_INVOKABLE void finish(Destination destination);
    Q_INVOKABLE void finishTo(const QString &destination);

    // The waits of the profile load; a timer unless a test hands in its own clock.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;

public slots:
    void refresh() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<void> runProfileLoad();
    bool profileArrived();

    int m_step = 1;
    QString m_user;
    QString m_intro;
    QString m_name;
    bool m_choosing = false;
    bool m_prefilled = false;
    bool m_loadingProfile = false;
    bool m_leaving = false;
    QMetaObject::Connection m_chatAfterSheet;
};
