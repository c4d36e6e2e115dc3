/*
 * Goes back through the navigator; without one it does nothing.
 */
#include "SettingsPageModel.h"

#include "Navigator.h"

void SettingsPageModel::back()
{
    if (m_deps.navigator)
        m_deps.navigator->back();
}
