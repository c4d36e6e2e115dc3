#pragma once

#include <QString>

// A short message on the window's toast stack ("已保存"). The features hold this; the
// container owns the one the windows show.
class Toasts
{
public:
    virtual ~Toasts() = default;
    virtual void show(const QString &text) = 0;

    // Toasts that show nothing: what a feature holds until it is given the application's.
    static Toasts &none();
};

// Shows nothing (tests, previews, a feature built without windows).
class NullToasts final : public Toasts
{
public:
    void show(const QString &) override {}
};

inline Toasts &Toasts::none()
{
    static NullToasts toasts;
    return toasts;
}
