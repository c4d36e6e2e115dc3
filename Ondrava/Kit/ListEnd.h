#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The real end of a list, as the lists that keep to their newest row judge it: the content
// starts at originY, which rows made away from the first move from nought, and ends past the
// bottom margin, which positioning a view at its end leaves out. Works on any Flickable.
class ListEnd : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ListEnd(QObject *parent = nullptr) : QObject(parent) {}

    // The contentY that shows the end, bottom margin included.
    Q_INVOKABLE static qreal endY(const QObject *view);
    // Whether the view reaches within `slack` of that end.
    Q_INVOKABLE static bool nearEnd(const QObject *view, qreal slack);
};
