/*
 * Connects the hotkey sheet to the stored settings and the key grabs. Each edit follows the same
 * path: write the setting, call apply on the current HotkeyState, emit changed so that the
 * sections are built afresh. The recorder is a single feature id, empty when idle; starting it
 * releases that feature's grab, and stopping it applies whatever is stored by then. Code that ends
 * a recording therefore has to store its result first.
 */
#include "HotkeySettingsModel.h"

#include "AppDefaults.h"
#include "DesktopEntry.h"
#include "HotkeyFeature.h"

#include <QCoreApplication>

HotkeySettingsModel::HotkeySettingsModel(QObject *parent) : QObject(parent)
{
    // Both functions are plain members that can be replaced after construction; these defaults act
    // on the desktop entry of the running executable.
    launchesAtLogin = [] { return DesktopEntry::autostartEnabled(); };
    setLaunchAtLogin = [](bool enabled) {
        return DesktopEntry::setAutostart(enabled, QCoreApplication::applicationFilePath());
    };
    follow(state());
}

void HotkeySettingsModel::follow(HotkeyState *state)
{
    connect(state, &HotkeyState::revisionChanged, this, &HotkeySettingsModel::changed);
    connect(state, &HotkeyState::errorsChanged, this, &HotkeySettingsModel::changed);
}

void HotkeySettingsModel::setState(HotkeyState *state)
{
    if (state == m_state)
        return;
    // A recorder running on the old grabs gives its key back there first.
    stopRecording();
    // Must come before m_state changes, because state() names the old grabs only until then. A
    // connection left behind would make changed fire twice after a switch away and back.
    disconnect(this->state(), nullptr, this, nullptr);
    m_state = state;
    follow(this->state());
    emit stateChanged();
    emit changed();
}

HotkeySettingsModel::~HotkeySettingsModel()
{
    // A sheet closed while recording gives the feature its stored key back.
    stopRecording();
}

QVariantList HotkeySettingsModel::sections() const
{
    const HotkeyState &grabs = *state();
    QVariantList result;
    // The groups are listed by hand to fix the order of the sections; within one, features keep
    // their table order, and a group without features is left out.
    for (HotkeyGroup group : {HotkeyGroup::common, HotkeyGroup::toolbox, HotkeyGroup::assistant}) {
        QVariantList features;
        for (const HotkeyFeature &feature : HotkeyFeature::all()) {
            if (feature.group != group)
                continue;
            const auto combo = feature.combo();
            const bool enabled = feature.isEnabled();
            features.append(QVariantMap{
                {QStringLiteral("id"), feature.id},
                {QStringLiteral("title"), feature.title},
                {QStringLiteral("subtitle"), feature.subtitle},
                {QStringLiteral("icon"), feature.icon},
                {QStringLiteral("enabled"), enabled},
                {QStringLiteral("combo"), combo ? combo->display() : QString()},
                {QStringLiteral("customized"), feature.isCustomized()},
                // The error line hides while the feature is off.
                {QStringLiteral("error"), enabled ? grabs.error(feature.id) : QString()},
            });
        }
        if (!features.isEmpty())
            result.append(QVariantMap{{QStringLiteral("title"), hotkeyGroupTitle(group)},
                                      {QStringLiteral("features"), features}});
    }
    return result;
}

int HotkeySettingsModel::featureCount() const
{
    return int(HotkeyFeature::all().size());
}

bool HotkeySettingsModel::loginItem() const
{
    return launchesAtLogin && launchesAtLogin();
}

void HotkeySettingsModel::setEnabled(const QString &id, bool enabled)
{
    const auto feature = HotkeyFeature::byId(id);
    if (!feature)
        return;
    // Stored first, since apply reads the switch back from the settings.
    appDefaults().setValue(QStringLiteral("hotkey.") + id + QStringLiteral(".enabled"), enabled);
    feature->apply(*state());
    emit changed();
}

void HotkeySettingsModel::resetToDefault(const QString &id)
{
    const auto feature = HotkeyFeature::byId(id);
    if (!feature)
        return;
    // Ends the recorder without stopRecording, which would register the stored combination just
    // before it is reset.
    if (m_recording == id) {
        m_recording.clear();
        emit recordingChanged();
    }
    feature->resetToDefault();
    feature->apply(*state());
    emit changed();
}

void HotkeySettingsModel::resetAll()
{
    if (!m_recording.isEmpty()) {
        m_recording.clear();
        emit recordingChanged();
    }
    HotkeyFeature::resetAll(*state());
    emit changed();
}

void HotkeySettingsModel::startRecording(const QString &id)
{
    if (m_recording == id)
        return;
    // Runs before the id is checked, so an unknown id still ends the recorder in progress.
    stopRecording();
    if (!HotkeyFeature::byId(id))
        return;
    if (HotkeyRegistrar *registrar = state()->registrar())
        registrar->unregisterHotkey(id);
    m_recording = id;
    emit recordingChanged();
}

void HotkeySettingsModel::stopRecording()
{
    if (m_recording.isEmpty())
        return;
    // Looked up while m_recording still names the feature. The id is cleared before the signals,
    // so a stopRecording called from one of their handlers returns at once.
    const auto feature = HotkeyFeature::byId(m_recording);
    m_recording.clear();
    emit recordingChanged();
    if (feature)
        feature->apply(*state());
    emit changed();
}

bool HotkeySettingsModel::recordKey(int key, int modifiers, quint32 nativeKeysym)
{
    const auto feature = HotkeyFeature::byId(m_recording);
    if (!feature)
        return true;
    // Tested before any combination is built and without regard to the modifiers: Ctrl+Alt+Delete
    // clears too, and neither these keys nor Escape can be recorded.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        feature->setCombo(std::nullopt);
        stopRecording();
        return true;
    }
    if (key == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    const auto combo = KeyCombo::fromKey(key, Qt::KeyboardModifiers(modifiers), nativeKeysym);
    if (!combo)
        return false;
    // stopRecording applies the stored combination, so the new one has to be written before it.
    feature->setCombo(combo);
    stopRecording();
    return true;
}

void HotkeySettingsModel::enableLoginItem()
{
    // A returned text ends the call without a signal; loginItem is announced as changed only when
    // none comes back.
    if (!setLaunchAtLogin || setLaunchAtLogin(true))
        return;
    emit loginItemChanged();
}
