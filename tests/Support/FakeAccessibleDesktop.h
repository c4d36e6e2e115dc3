/*
 * Plays another application's text field, the accessibility interface and keyboard input, all in
 * memory. Tests set the public fields to script what is available, focused or in front, and read
 * the recorded values afterwards. Text reaches a FakeField by two routes: directly through
 * replaceSelection and setContents, or through FakeInput::typeText, which needs the field's
 * process to be the one in front. Change handlers are just stored, so a test calls them itself to
 * report a change.
 */
#pragma once

#include "DesktopAccess.h"
#include "OtherProcessId.h"

#include <QGuiApplication>
#include <QHash>

#include <functional>

// A text field of another application as the accessibility interface shows it.
class FakeField : public AccessibleElement
{
public:
    QString role = QStringLiteral("AXTextField");
    std::optional<QString> subrole;
    std::optional<QString> value = QString();
    std::optional<qint64> pid = OtherProcessId;
    bool writable = true;
    bool selectionWorks = true;
    bool contentsWork = true;
    // Inserts a space after every fourth character, as number fields do.
    bool reformats = false;
    // The application went away: nothing answers any more.
    bool dead = false;
    // Counts accepted replaceSelection and setContents calls; typed text does not raise it.
    int writes = 0;
    // Further attributes: "AXTitle", "AXPlaceholderValue", …
    QHash<QString, QString> texts;
    std::shared_ptr<AccessibleElement> title;

    std::optional<QString> stringAttribute(const QString &name) const override
    {
        if (dead)
            return std::nullopt;
        // Entries here come before the fields below, so a test can override even AXRole or
        // AXValue.
        if (texts.contains(name))
            return texts.value(name);
        if (name == QLatin1String("AXRole"))
            return role;
        if (name == QLatin1String("AXSubrole"))
            return subrole;
        if (name == QLatin1String("AXValue"))
            return value;
        return std::nullopt;
    }
    std::optional<QRect> frame() const override { return QRect(100, 200, 300, 24); }
    std::shared_ptr<AccessibleElement> titleElement() const override { return title; }
    std::optional<qint64> processId() const override { return dead ? std::nullopt : pid; }
    bool isTextWritable() const override { return writable && !dead; }
    bool replaceSelection(const QString &text) override
    {
        if (dead || !selectionWorks)
            return false;
        ++writes;
        // No selection is modelled: the text is added at the end, and a missing value counts as
        // empty.
        value = value.value_or(QString()) + shaped(text);
        return true;
    }
    bool setContents(const QString &text) override
    {
        if (dead || !contentsWork)
            return false;
        ++writes;
        value = shaped(text);
        return true;
    }

private:
    QString shaped(const QString &text) const
    {
        if (!reformats)
            return text;
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Counts positions in the text being written, not in the whole field: "123456789"
            // becomes "1234 5678 9", and four characters alone get no space.
            if (i > 0 && i % 4 == 0)
                out += u' ';
            out += text.at(i);
        }
        return out;
    }
};

class FakeAccessibility : public AccessibilityInterface
{
public:
    bool available = true;
    std::shared_ptr<AccessibleElement> focused;
    FocusHandler handler;

    bool isAvailable() const override { return available; }
    QString errorString() const override { return available ? QString() : QStringLiteral("辅助功能未开启"); }
    std::shared_ptr<AccessibleElement> focusedElement(qint64) override { return focused; }
    DesktopSubscription watchFocus(FocusHandler h) override
    {
        handler = std::move(h);
        // The token holds nothing but an int, so dropping it leaves the handler in place.
        auto token = std::make_shared<int>(0);
        return token;
    }
};

// The application in front and what keys do to it.
class FakeInput : public SyntheticInputInterface
{
public:
    std::optional<FrontApplication> front = FrontApplication{OtherProcessId, QStringLiteral("Gedit"), QStringLiteral("gedit"), 7};
    std::shared_ptr<FakeField> field;  // what typing reaches when its application is in front
    bool typingReaches = true;
    int heldPolls = 0;                 // modifier polls that report a key held
    std::function<void()> onModifierPoll;
    std::function<void()> afterTyping;
    QStringList typed;
    QStringList chords;
    QList<quint64> activated;
    std::optional<FrontApplication> activates; // what activating brings to the front
    std::function<void()> frontmostChanged;

    bool isAvailable() const override { return true; }
    QString errorString() const override { return {}; }
    std::optional<FrontApplication> frontmostApplication() override { return front; }
    bool modifiersHeld() override
    {
        if (onModifierPoll)
            onModifierPoll();
        // The hook runs first, so it can still change this poll's answer. With heldPolls at 2 the
        // answers are true, true, then false from there on, as the count goes below zero.
        return heldPolls-- > 0;
    }
    bool sendKeyChord(const QString &chord) override
    {
        chords << chord;
        return true;
    }
    bool typeText(const QString &text) override
    {
        typed << text;
        // The text is recorded in any case, but lands in the field only when the process ids
        // match. It is added as it stands, without the spacing of reformats and whatever writable
        // says.
        if (typingReaches && field && front && field->pid == front->pid)
            field->value = field->value.value_or(QString()) + text;
        if (afterTyping)
            afterTyping();
        return true;
    }
    bool activateWindow(quint64 window) override
    {
        activated << window;
        // Without a scripted target the front application stays as it was, though the call still
        // reports success.
        if (activates)
            front = activates;
        return true;
    }
    DesktopSubscription watchFrontmost(std::function<void()> changed) override
    {
        frontmostChanged = std::move(changed);
        return std::make_shared<int>(0);
    }
};
