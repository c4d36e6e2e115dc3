#include "SettingsPageModel.h"

#include "Navigator.h"

void SettingsPageModel::back()
{
    if (m_env.navigator)
        m_env.navigator->back();
}
