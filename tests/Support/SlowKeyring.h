#pragma once

#include "InMemorySecretStore.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>

// A keyring that may wait on the desktop, as one does while it asks to be unlocked: each write
// holds its caller `writeDelayMs`, and it notes how often and whether the GUI thread asked it.
// It says it may block unless `saysItBlocks` is false, as a keyring that holds its callers
// without telling them.
class SlowKeyring : public InMemorySecretStore
{
public:
    explicit SlowKeyring(int writeDelayMs = 0, bool saysItBlocks = true)
        : m_writeDelayMs(writeDelayMs), m_saysItBlocks(saysItBlocks)
    {
    }

    bool blocks() const override { return m_saysItBlocks; }
    Read read(const QString &service, const QString &account) override
    {
        note();
        return InMemorySecretStore::read(service, account);
    }
    bool store(const QString &service, const QString &account, const QString &secret) override
    {
        wait();
        return InMemorySecretStore::store(service, account, secret);
    }
    bool remove(const QString &service, const QString &account) override
    {
        wait();
        return InMemorySecretStore::remove(service, account);
    }

    std::atomic<int> asked = 0;
    std::atomic<bool> onGuiThread = false;

private:
    void note()
    {
        ++asked;
        onGuiThread = onGuiThread || QThread::currentThread() == qApp->thread();
    }
    void wait()
    {
        note();
        if (m_writeDelayMs > 0)
            QThread::msleep(m_writeDelayMs);
    }

    const int m_writeDelayMs;
    const bool m_saysItBlocks;
};
