#pragma once

#include "Toasts.h"

#include <QStringList>

// Notes every message a feature showed, in order.
class TestToasts final : public Toasts
{
public:
    void show(const QString &text) override { shown << text; }

    QString last() const { return shown.isEmpty() ? QString() : shown.constLast(); }

    QStringList shown;
};
