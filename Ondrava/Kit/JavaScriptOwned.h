#pragma once

#include <QQmlEngine>

// A view model made for the page that asked for it: the page's JavaScript owns it, so it goes
// with the page.
template <typename Model>
Model *javaScriptOwned(Model *model)
{
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}
