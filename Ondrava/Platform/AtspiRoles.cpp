#include "AtspiRoles.h"

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    AtspiStateSet *set = atspi_accessible_get_state_set(accessible);
    if (!set)
        return false;
    const bool result = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return result;
}

AtspiRole atspiRoleOf(AtspiAccessible *accessible)
{
    GError *error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    if (error) {
        g_error_free(error);
        return ATSPI_ROLE_INVALID;
    }
    return role;
}

std::pair<QString, std::optional<QString>> axRole(AtspiAccessible *accessible, AtspiRole role)
{
    return axRole(role, role == ATSPI_ROLE_TEXT && hasState(accessible, ATSPI_STATE_MULTI_LINE));
}

std::pair<QString, std::optional<QString>> axRole(AtspiRole role, bool multiLine)
{
    switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON: return {QStringLiteral("AXButton"), std::nullopt};
    case ATSPI_ROLE_ENTRY: return {QStringLiteral("AXTextField"), std::nullopt};
    case ATSPI_ROLE_PASSWORD_TEXT: return {QStringLiteral("AXTextField"), QStringLiteral("AXSecureTextField")};
    case ATSPI_ROLE_TEXT:
        return {multiLine ? QStringLiteral("AXTextArea") : QStringLiteral("AXTextField"), std::nullopt};
    case ATSPI_ROLE_COMBO_BOX: return {QStringLiteral("AXComboBox"), std::nullopt};
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_PARAGRAPH: return {QStringLiteral("AXStaticText"), std::nullopt};
    case ATSPI_ROLE_HEADING: return {QStringLiteral("AXHeading"), std::nullopt};
    case ATSPI_ROLE_LINK: return {QStringLiteral("AXLink"), std::nullopt};
    case ATSPI_ROLE_DOCUMENT_WEB: return {QStringLiteral("AXWebArea"), std::nullopt};
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW: return {QStringLiteral("AXWindow"), std::nullopt};
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER: return {QStringLiteral("AXDialog"), std::nullopt};
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_SECTION: return {QStringLiteral("AXGroup"), std::nullopt};
    case ATSPI_ROLE_FORM: return {QStringLiteral("AXForm"), std::nullopt};
    case ATSPI_ROLE_CHECK_BOX: return {QStringLiteral("AXCheckBox"), std::nullopt};
    case ATSPI_ROLE_RADIO_BUTTON: return {QStringLiteral("AXRadioButton"), std::nullopt};
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM: return {QStringLiteral("AXMenuItem"), std::nullopt};
    case ATSPI_ROLE_MENU: return {QStringLiteral("AXMenu"), std::nullopt};
    case ATSPI_ROLE_MENU_BAR: return {QStringLiteral("AXMenuBar"), std::nullopt};
    case ATSPI_ROLE_SLIDER: return {QStringLiteral("AXSlider"), std::nullopt};
    case ATSPI_ROLE_SPIN_BUTTON: return {QStringLiteral("AXIncrementor"), std::nullopt};
    case ATSPI_ROLE_PAGE_TAB: return {QStringLiteral("AXTab"), std::nullopt};
    case ATSPI_ROLE_PAGE_TAB_LIST: return {QStringLiteral("AXTabGroup"), std::nullopt};
    case ATSPI_ROLE_SCROLL_PANE: return {QStringLiteral("AXScrollArea"), std::nullopt};
    case ATSPI_ROLE_TOOL_BAR: return {QStringLiteral("AXToolbar"), std::nullopt};
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX: return {QStringLiteral("AXList"), std::nullopt};
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE_TABLE: return {QStringLiteral("AXTable"), std::nullopt};
    case ATSPI_ROLE_TREE: return {QStringLiteral("AXOutline"), std::nullopt};
    case ATSPI_ROLE_TABLE_ROW: return {QStringLiteral("AXRow"), std::nullopt};
    case ATSPI_ROLE_TABLE_CELL:
    case ATSPI_ROLE_LIST_ITEM: return {QStringLiteral("AXCell"), std::nullopt};
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON: return {QStringLiteral("AXImage"), std::nullopt};
    case ATSPI_ROLE_SPLIT_PANE: return {QStringLiteral("AXSplitGroup"), std::nullopt};
    case ATSPI_ROLE_DATE_EDITOR: return {QStringLiteral("AXDateField"), std::nullopt};
    case ATSPI_ROLE_APPLICATION: return {QStringLiteral("AXApplication"), std::nullopt};
    default: break;
    }
    return {QStringLiteral("AXUnknown"), std::nullopt};
}
